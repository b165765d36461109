#pragma once
// Where a stored printer (place and name, model/stored_printers.h) prints now, in the print
// system's list of queues (platform/printers.h).
//
// - choosePrinter() gives the queue, with `moved` when its name stands at another place now, or
//   why there is none (nothing goes to another queue): the printer's name no longer in the list
//   (PrintFailure::Gone, "列印機 <name> 已不存在, 沒有印出."), no queue at all (NoPrinter), or the
//   server's failure when the list could not be had, naming the printer by its stored name, or by
//   `called` when it is kept by its place alone (a file stored before names were kept, a queue
//   name that code page 950 cannot hold): every printer left out is named. Nothing is recorded in
//   the print run: whoever prints records what it tells (PrintRun::failed).
// - choosePrinter({}) is the default queue.
// - printerRoleName() is what the set-up window calls the cashier, kitchen and bar printers
//   ("收銀列印機", "廚房列印機", "水吧列印機"): the `called` of a stored printer.
// - printPageOn() prints one page at its own size where a stored printer prints now, the listing
//   and the job within one print run (`queue`: the queue chosen); false with `error` set when it
//   did not go out. A listing that answers gives a file stored before names were kept its names
//   (takeQueueNamesFrom).
#include <QString>

#include "model/stored_printers.h"
#include "platform/printers.h"

namespace qb {

class MmPage;

struct PrinterChoice {
  QString queue;   // empty when there is none to print on
  QString error;   // then: why
  PrintFailure failure = PrintFailure::NoPrinter;  // then: the kind
  QString printer;  // then: the printer it names (the stored name, or none)
  int place = -1;  // the queue's place in the list
  bool moved = false;  // found by its name at another place than the stored one
};
PrinterChoice choosePrinter(const StoredPrinter& printer, const PrinterList& list, const QString& called = {});
// The same in the system's list as it is now.
PrinterChoice choosePrinter(const StoredPrinter& printer);
QString printerRoleName(PrinterRole role);
bool printPageOn(const MmPage& page, const StoredPrinter& printer, const QString& called, const QString& title,
                 QString* error, QString* queue = nullptr);
// A listing that answered gives a file stored before names were kept the names of the queues at
// its places (takeQueueNames of model/stored_printers.h, committed as `commit` says); true when it
// wrote them.
bool takeQueueNamesFrom(const PrinterList& list, NamesCommit commit = NamesCommit::AtOnce);

}  // namespace qb
