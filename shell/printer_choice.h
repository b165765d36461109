#pragma once
// Where a stored printer (place and name, model/stored_printers.h) prints now, in the print
// system's list of queues (platform/printers.h).
//
// - choosePrinter() gives the queue, with `moved` when its name stands at another place now, or
//   why there is none (nothing goes to another queue): the printer's name not in the list, whatever
//   else the list holds (PrintFailure::Gone, "列印機 <name> 已不存在, 沒有印出."), no queue at all
//   (NoPrinter), or the server's failure when the list could not be had, naming the printer by its
//   queue's name, or by `called` when it is kept by its place alone (a file stored before names
//   were kept): every printer left out is named. Nothing is recorded in the print run: whoever
//   prints records what it tells (PrintRun::failed).
// - choosePrinter({}) is the default queue.
// - printerRoleName() is what the set-up window calls the cashier, kitchen and bar printers
//   ("收銀列印機", "廚房列印機", "水吧列印機"): the `called` of a stored printer.
// - storeWhilePrinting() runs a write that printing makes of the printers (the names a file stored
//   before names were kept takes from a listing, a place that follows its queue, written as
//   `commit` says: model/stored_printers.h) so that it never stops a job: it throws nothing but
//   what ends the process, and gives what to tell of a failure ("無法儲存列印機名稱: " and the
//   error's text), the printing going on by what was stored before. With NamesCommit::ByCaller a
//   failure that left the transaction failed is the caller's to tell, whose commit then fails (the
//   text is empty). Empty when it stored.
// - takeQueueNamesFrom(): a listing that answered gives a file stored before names were kept the
//   names of the queues at its places (takeQueueNames of model/stored_printers.h, committed as
//   `commit` says), through storeWhilePrinting(); true when it wrote them, `failure` set to what to
//   tell when they could not be stored (empty otherwise).
// - printPageOn() prints one page at its own size where a stored printer prints now, the listing
//   and the job within one print run (`queue`: the queue chosen); false with `error` set when it
//   did not go out. A listing that answers gives a file stored before names were kept its names,
//   committed at once; a failure to store them is told after the job, which goes out all the same.
#include <QString>
#include <functional>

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
QString storeWhilePrinting(const std::function<void()>& store, NamesCommit commit);
bool takeQueueNamesFrom(const PrinterList& list, NamesCommit commit, QString* failure);

}  // namespace qb
