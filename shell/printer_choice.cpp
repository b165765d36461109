#include "shell/printer_choice.h"

#include <string>
#include <vector>

#include "model/cp950_text.h"

namespace qb {

namespace {

PrinterChoice none(PrintFailure failure, const QString& printer) {
  PrinterChoice choice;
  choice.failure = failure;
  choice.printer = printer;
  choice.error = printFailureText(failure, printer.isEmpty() ? QStringList() : QStringList{printer});
  return choice;
}

}  // namespace

PrinterChoice choosePrinter(const StoredPrinter& printer, const PrinterList& list, const QString& called) {
  if (list.fault != PrintServerFault::None) {
    const QString name = QString::fromStdString(qb::utf8FromCp950(printer.name));
    return none(failureOf(list.fault), name.isEmpty() ? called : name);
  }
  std::vector<std::string> queues;
  for (const QString& name : list.names) queues.push_back(name.toStdString());
  const PrinterFound found = findPrinter(printer, queues, list.defaultIndex);
  switch (found.kind) {
    case PrinterFound::Queue: {
      PrinterChoice choice;
      choice.queue = QString::fromStdString(found.queue);
      choice.place = found.place;
      choice.moved = !printer.name.empty() && found.place != printer.place;
      return choice;
    }
    case PrinterFound::Missing: return none(PrintFailure::Gone, QString::fromStdString(found.queue));
    case PrinterFound::NoPrinter: break;
  }
  return none(PrintFailure::NoPrinter, {});
}

PrinterChoice choosePrinter(const StoredPrinter& printer) { return choosePrinter(printer, listPrinters()); }

QString printerRoleName(PrinterRole role) {
  switch (role) {
    case PrinterRole::Kitchen: return QStringLiteral("廚房列印機");
    case PrinterRole::Bar: return QStringLiteral("水吧列印機");
    case PrinterRole::Cashier: break;
  }
  return QStringLiteral("收銀列印機");
}

bool printPageOn(const MmPage& page, const StoredPrinter& printer, const QString& called, const QString& title,
                 QString* error, QString* queue) {
  PrintRun run;  // the listing and the job: one run
  const PrinterList list = listPrinters();
  takeQueueNamesFrom(list);
  const PrinterChoice to = choosePrinter(printer, list, called);
  if (to.queue.isEmpty()) {
    if (error) *error = to.error;
    return false;
  }
  if (queue) *queue = to.queue;
  return printPage(page, to.queue, title, error);
}

bool takeQueueNamesFrom(const PrinterList& list, NamesCommit commit) {
  if (list.fault != PrintServerFault::None) return false;
  std::vector<std::string> queues;
  for (const QString& name : list.names) queues.push_back(name.toStdString());
  return takeQueueNames(queues, commit);
}

}  // namespace qb
