/*
 * Picks the print queue for a stored printer from a listing of the print system's queues, and
 * prints a page there. choosePrinter() turns the listing into a PrinterChoice: either a queue with
 * its place, or a failure kind with its text and the printer it names. printPageOn() takes one
 * listing and uses it twice: first to give stored printers their queue names through
 * takeQueueNamesFrom(), then to choose the queue, and only then prints. Writes that printing
 * triggers go through storeWhilePrinting(), which turns a caught exception into text so the job
 * still goes out.
 */
#include "shell/printer_choice.h"

#include <string>
#include <vector>

#include "engine286/database.h"
#include "model/receipt_printers.h"
#include "platform/application.h"
#include "platform/dialogs.h"

namespace qb {

namespace {

// Builds a choice with no queue. The failure text names the printer only when there is a name; an
// empty name passes an empty list, so the text names nobody.
PrinterChoice none(PrintFailure failure, const QString& printer) {
  PrinterChoice choice;
  choice.failure = failure;
  choice.printer = printer;
  choice.error = printFailureText(failure, printer.isEmpty() ? QStringList() : QStringList{printer});
  return choice;
}

// The queues' names as the stored printers' rules take them (UTF-8, in the list's order).
std::vector<std::string> utf8Names(const PrinterList& list) {
  std::vector<std::string> queues;
  for (const QString& name : list.names) queues.push_back(name.toStdString());
  return queues;
}

}  // namespace

PrinterChoice choosePrinter(const StoredPrinter& printer, const PrinterList& list, const QString& called) {
  if (list.fault != PrintServerFault::None) {
    // The listing could not be had. The printer is named by its stored queue name, or by `called`
    // when that name is empty, as it is for a printer kept only by its place.
    const QString name = QString::fromStdString(queueNameOf(printer.name));
    return none(failureOf(list.fault), name.isEmpty() ? called : name);
  }
  const PrinterFound found = findPrinter(printer, utf8Names(list), list.defaultIndex);
  switch (found.kind) {
    case PrinterFound::Queue: {
      PrinterChoice choice;
      choice.queue = QString::fromStdString(found.queue);
      choice.place = found.place;
      // Only a printer stored with a name can have moved. For example, a printer stored at place 2
      // and found by name at place 0 gives moved = true; a printer kept by place alone never does.
      choice.moved = !printer.name.empty() && found.place != printer.place;
      return choice;
    }
    // The stored name is not in the listing; found.queue carries that name so the text can say
    // which printer is gone.
    case PrinterFound::Missing: return none(PrintFailure::Gone, QString::fromStdString(found.queue));
    case PrinterFound::NoPrinter: break;
  }
  // Reached both for NoPrinter and for any kind the switch does not return on; no printer is
  // named.
  return none(PrintFailure::NoPrinter, {});
}

// Uses the listing as it is now, with `called` left empty.
PrinterChoice choosePrinter(const StoredPrinter& printer) { return choosePrinter(printer, listPrinters()); }

QString printerRoleName(PrinterRole role) {
  switch (role) {
    case PrinterRole::Kitchen: return QStringLiteral("廚房列印機");
    case PrinterRole::Bar: return QStringLiteral("水吧列印機");
    case PrinterRole::Cashier: break;
  }
  // Cashier, and any role value not matched above, gets the cashier's name.
  return QStringLiteral("收銀列印機");
}

bool printPageOn(const MmPage& page, const StoredPrinter& printer, const QString& called, const QString& title,
                 QString* error, QString* queue) {
  PrintRun run;  // the listing and the job: one run
  const PrinterList list = listPrinters();
  QString namesFailure;
  // Names are written before the choice is made, and committed at once. Any failure text is held
  // and shown only after the job, so a failed write never keeps the page from printing.
  takeQueueNamesFrom(list, NamesCommit::AtOnce, &namesFailure);
  const PrinterChoice to = choosePrinter(printer, list, called);
  // Both exits of the lambda lead on to the message box below, so the stored-names failure is told
  // whether or not the page printed.
  const bool printed = [&] {
    if (to.queue.isEmpty()) {
      if (error) *error = to.error;
      return false;
    }
    if (queue) *queue = to.queue;
    return printPage(page, to.queue, title, error);
  }();
  if (!namesFailure.isEmpty()) showMessageBox(namesFailure);
  return printed;
}

QString storeWhilePrinting(const std::function<void()>& store, NamesCommit commit) {
  try {
    store();
    return {};
  } catch (const std::exception&) {
    const dbDatabase* db = ReceiptPrinters::dbDescriptor.boundDatabase();
    // With ByCaller, a transaction already marked failed is left for the caller's commit to
    // report, so nothing is told here and the failure is not reported twice.
    if (commit == NamesCommit::ByCaller && db && db->transactionFailed()) return {};  // its commit tells it
    return QStringLiteral("無法儲存列印機名稱: ") + Application::exceptionText(std::current_exception());
  }
}

bool takeQueueNamesFrom(const PrinterList& list, NamesCommit commit, QString* failure) {
  // No names are taken from a listing that failed, and `failure` is left as it was. `failure` must
  // not be null, since it is written below.
  if (list.fault != PrintServerFault::None) return false;
  const std::vector<std::string> queues = utf8Names(list);
  bool wrote = false;
  // `wrote` stays false when takeQueueNames throws, because the assignment never runs.
  const QString told = storeWhilePrinting([&] { wrote = takeQueueNames(queues, commit); }, commit);
  *failure = told;
  return wrote;
}

}  // namespace qb
