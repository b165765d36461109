#pragma once
// The system's printers: the list, page printing and raw jobs, each within its print run's time.
//
// Contract:
// - listPrinters() lists the print queues sorted as the print system (CUPS) sorts them (by name,
//   case aside), with the place of the default queue (-1 when there is none). When the print
//   server could not be asked the list is empty and `fault` says why; error() is what a window
//   says then: "列印伺服器沒有回應, 無法取得列印機清單." or "無法連接列印伺服器, 無法取得列印機清單.".
// - printPages() prints a job of one or more pages full-page (no margins) at the exact paper size
//   given in millimetres on the queue job.printer: each page is drawn by the job's callback onto
//   a painter with the given dots per millimetre, origin at the paper's top-left corner.
//   printPage() prints one MmPage at its own page size. Both report failure (with a message
//   naming the printer, printFailureText of platform/print_run.h) instead of throwing: no queue
//   name, a queue that refuses jobs, no such queue, the server's failure, any other failure.
//   A page job that fails is recorded in the open run (PrintRun::failed), for the run to tell.
// - writeRawJob() sends bytes unchanged to a queue as one raw job. It reports nothing itself and
//   records nothing; true when every byte went out.
// - Time: every call belongs to a PrintRun (platform/print_run.h), which gives the server
//   PrintRun::kServerTime in all; a call made while no run is open opens one for itself. When the
//   run has a server fault, every call fails at once (jobStoppedByRun).
// - Everything goes through the installed PrinterSystem (printers()); the default talks to CUPS
//   (platform/cups_printer_system.h). Tests install a PdfPrinterSystem
//   (platform/pdf_printer_system.h) through PrinterSystemScope.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

#include "platform/print_run.h"

class QPainter;

namespace qb {

class MmPage;

// The print queues, or why there are none to be had.
struct PrinterList {
  QStringList names;
  int defaultIndex = -1;
  PrintServerFault fault = PrintServerFault::None;
  // What a window says when the list could not be had (empty when it could).
  QString error() const;
};

// A print job of whole pages.
struct PageJob {
  QString printer;   // queue name; empty = none
  QString title;     // document name
  QSizeF paperMm;    // width x height, as printed (orientation applied)
  int pageCount = 1;
  // Draws page `page` (1-based).
  std::function<void(QPainter& painter, int page, double dotsPerMm)> drawPage;
};

class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;
  virtual PrinterList listPrinters() = 0;
  // False with `error` set when nothing could be printed.
  virtual bool printPages(const PageJob& job, QString* error) = 0;
  virtual bool writeRawJob(const QString& printer, std::string_view bytes) = 0;
};

// The installed printer system (the CUPS one when none is installed).
PrinterSystem& printers();

class PrinterSystemScope {
 public:
  explicit PrinterSystemScope(PrinterSystem& system);
  ~PrinterSystemScope();
  PrinterSystemScope(const PrinterSystemScope&) = delete;
  PrinterSystemScope& operator=(const PrinterSystemScope&) = delete;

 private:
  PrinterSystem* previous_;
};

// Shorthands over printers().
inline PrinterList listPrinters() { return printers().listPrinters(); }

// Prints one page at its own size on queue `printer`.
bool printPage(const MmPage& page, const QString& printer, const QString& title, QString* error);
inline bool writeRawJob(const QString& printer, std::string_view bytes) {
  return printers().writeRawJob(printer, bytes);
}

// The rule every printer system follows for a job on `printer`: when the open run has a server
// fault, the job fails at once with the server's failure (a page job's recorded, see
// PrintRun::failed): true then, with `error` set.
bool jobStoppedByRun(const QString& printer, bool pageJob, QString* error);
// A job on `printer` that failed with `failure`: a page job's failure is recorded in the open run;
// `error` gets its message. Gives false.
bool jobFailed(PrintFailure failure, const QString& printer, bool pageJob, QString* error);

}  // namespace qb
