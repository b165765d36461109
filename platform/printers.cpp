/*
 * Picks the printer system in use, which is the one a PrinterSystemScope installed or else a
 * static CUPS system. It also provides helpers that turn an MmPage into a one-page job and turn
 * failures into messages. jobFailed records the failures of page jobs in the current PrintRun,
 * while other jobs get only the text.
 */
#include "platform/printers.h"

#include <QPainter>

#include "platform/cups_printer_system.h"
#include "platform/mm_page.h"

namespace qb {

namespace {
PrinterSystem* installed = nullptr;
}  // namespace

QString PrinterList::error() const {
  switch (fault) {
    case PrintServerFault::NotAnswering: return QStringLiteral("列印伺服器沒有回應, 無法取得列印機清單.");
    case PrintServerFault::Unreachable: return QStringLiteral("無法連接列印伺服器, 無法取得列印機清單.");
    case PrintServerFault::None: break;
  }
  return {};
}

// The CUPS system is built on the first call even when another system is installed.
PrinterSystem& printers() {
  static CupsPrinterSystem system;
  return installed ? *installed : system;
}

// Scopes nest: each restores what was installed before it, so they must end in the reverse order
// of their making.
PrinterSystemScope::PrinterSystemScope(PrinterSystem& system) : previous_(installed) { installed = &system; }
PrinterSystemScope::~PrinterSystemScope() { installed = previous_; }

bool printPage(const MmPage& page, const QString& printer, const QString& title, QString* error) {
  PageJob job;
  job.printer = printer;
  job.title = title;
  job.paperMm = QSizeF(page.pageWidth(), page.pageHeight());
  job.pageCount = 1;
  // The page is captured by reference and rendered whole for whatever page number is asked.
  job.drawPage = [&page](QPainter& p, int, double dotsPerMm) { page.render(p, dotsPerMm); };
  return printers().printPages(job, error);
}

// Calls PrintRun::current() without checking, so a run must be open on this thread.
bool jobStoppedByRun(const QString& printer, bool pageJob, QString* error) {
  PrintRun& run = PrintRun::current();
  if (run.fault() == PrintServerFault::None) return false;
  jobFailed(failureOf(run.fault()), printer, pageJob, error);
  return true;
}

// For page jobs this needs an open run, because PrintRun::current() is dereferenced; the result is
// always false, so callers can return it directly.
bool jobFailed(PrintFailure failure, const QString& printer, bool pageJob, QString* error) {
  const QString message = pageJob ? PrintRun::current().failed(failure, printer)
                                  : printFailureText(failure, printer.isEmpty() ? QStringList() : QStringList{printer});
  if (error) *error = message;
  return false;
}

}  // namespace qb
