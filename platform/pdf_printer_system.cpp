/*
 * A test printer system with a printer list that can be changed, where each accepted page job is
 * written as a numbered PDF in the folder and raw jobs keep their bytes in memory. Every public
 * job or listing call opens a PrintRun, which joins any run already open. A silent server is
 * simulated by recording NotAnswering in the current run, after which jobStoppedByRun fails the
 * job as the real system would. Accepted jobs are appended to jobs in order.
 */
#include "platform/pdf_printer_system.h"

#include <QDir>

#include "platform/pdf_paint.h"

namespace qb {

PdfPrinterSystem::PdfPrinterSystem(QString folder, QStringList names, int defaultIndex)
    : folder_(std::move(folder)), names_(std::move(names)), defaultIndex_(defaultIndex) {}

void PdfPrinterSystem::setPrinters(QStringList names, int defaultIndex) {
  names_ = std::move(names);
  defaultIndex_ = defaultIndex;
}

PrinterList PdfPrinterSystem::listPrinters() {
  PrintRun run;
  ++listings;
  PrinterList list;
  if (serverSilent) PrintRun::current().fail(PrintServerFault::NotAnswering);
  if (PrintRun::current().fault() != PrintServerFault::None) {
    list.fault = PrintRun::current().fault();
    return list;
  }
  list.names = names_;
  list.defaultIndex = defaultIndex_;
  return list;
}

bool PdfPrinterSystem::stopped(const QString& printer, bool pageJob, QString* error) {
  if (serverSilent) PrintRun::current().fail(PrintServerFault::NotAnswering);
  return jobStoppedByRun(printer, pageJob, error);
}

// The checks run in this order: no printer, forced failure, run fault, printer not listed; only
// after all of them is the file written.
bool PdfPrinterSystem::printPages(const PageJob& job, QString* error) {
  PrintRun run;
  const QString printer = job.printer;
  if (printer.isEmpty()) return jobFailed(PrintFailure::NoPrinter, printer, true, error);
  if (failPrinting) return jobFailed(PrintFailure::Other, printer, true, error);
  if (stopped(printer, true, error)) return false;
  if (!names_.contains(printer)) return jobFailed(PrintFailure::Gone, printer, true, error);
  // The number counts every job held, raw ones included, so with two jobs already kept the next
  // page job is job-003.pdf.
  const QString file = QDir(folder_).filePath(QStringLiteral("job-%1.pdf").arg(jobs.size() + 1, 3, 10, QLatin1Char('0')));
  // The painting's own message is dropped; the failure is recorded as Other on this printer.
  if (!printPagesToPdf(job, file, nullptr)) return jobFailed(PrintFailure::Other, printer, true, error);
  jobs.push_back({printer, job.title, file, {}, job.paperMm});
  return true;
}

bool PdfPrinterSystem::writeRawJob(const QString& printer, std::string_view bytes) {
  PrintRun run;
  // A raw job that fails records nothing in the run and gives no message, because stopped() passes
  // pageJob as false.
  if (failRaw || printer.isEmpty() || stopped(printer, false, nullptr) || !names_.contains(printer)) return false;
  jobs.push_back({printer, QStringLiteral("My Document"), QString(), std::string(bytes), {}});
  return true;
}

QStringList PdfPrinterSystem::pdfFiles() const {
  QStringList out;
  for (const Job& j : jobs)
    if (!j.pdfFile.isEmpty()) out << j.pdfFile;
  return out;
}

}  // namespace qb
