/*
 * Lists CUPS queues and sends print jobs. Each public call opens a PrintRun and hands the server
 * exchange to awaitServer, whose lambda fills a shared ServerAnswer. A fault from the answer, or
 * one already held by the run, ends the call: a listing returns it in PrinterList::fault, and a
 * job reports it through jobFailed. Page jobs are first painted into a PDF; raw bytes go out as
 * given.
 */
#include "platform/cups_printer_system.h"

#include <algorithm>
#include <memory>

#include "platform/ipp_client.h"
#include "platform/pdf_paint.h"

namespace qb {

namespace {

// One job of one document on `printer` within the open run; false with `error` set (a page job's
// failure recorded in the run) when it did not go out.
bool sendJob(const QString& printer, bool pageJob, const std::string& title, const char* format,
             std::shared_ptr<const std::string> bytes, const std::string& options, QString* error) {
  PrintRun run;
  PrintRun& r = PrintRun::current();
  if (printer.isEmpty()) return jobFailed(PrintFailure::NoPrinter, printer, pageJob, error);
  if (jobStoppedByRun(printer, pageJob, error)) return false;
  const ServerSettings server = ServerSettings::ofThisThread();
  const std::string queue = printer.toStdString();
  // Everything the lambda needs is captured by value, and the answer is shared. The exchange runs
  // off this thread and may still be going when the caller returns at the end of the run's time.
  const auto answer = std::make_shared<ServerAnswer>();
  const bool answered = r.awaitServer([server, queue, title, format, bytes, options, answer](ServerCall& call) {
    *answer = sendDocument(server, call, queue, title, format, *bytes, options);
  });
  // The server's fault is recorded in the run before the run's fault is tested. This way a fault
  // recorded earlier in the same run also stops this job. When the server did not answer, the
  // answer is not read.
  if (answered && answer->fault != PrintServerFault::None) r.fail(answer->fault);
  if (r.fault() != PrintServerFault::None) return jobFailed(failureOf(r.fault()), printer, pageJob, error);
  // Status 0 means the job went out; any other status becomes the failure jobFailure gives for
  // that queue.
  if (answer->status == 0) return true;
  return jobFailed(jobFailure(queue, answer->status), printer, pageJob, error);
}

}  // namespace

PrinterList CupsPrinterSystem::listPrinters() {
  PrintRun run;
  PrintRun& r = PrintRun::current();
  PrinterList list;
  const ServerSettings server = ServerSettings::ofThisThread();
  const QString userDefault = userDefaultQueue();
  const bool askDefault = userDefault.isEmpty();
  const auto answer = std::make_shared<ServerAnswer>();
  // Once the run holds a fault, awaitServer is not called at all and the fault is returned below.
  const bool answered = r.fault() == PrintServerFault::None && r.awaitServer([server, askDefault, answer](ServerCall& call) {
    *answer = askQueues(server, call, askDefault);
  });
  if (answered && answer->fault != PrintServerFault::None) r.fail(answer->fault);
  if (r.fault() != PrintServerFault::None) {
    list.fault = r.fault();
    return list;
  }
  for (const std::string& name : answer->queues) list.names << QString::fromStdString(name);
  std::sort(list.names.begin(), list.names.end(), queueSortsBefore);
  // A default queue set by the user wins, since the server was asked only without one. A default
  // missing from the sorted list gives index -1.
  const QString fallback = askDefault ? QString::fromStdString(answer->defaultQueue) : userDefault;
  list.defaultIndex = fallback.isEmpty() ? -1 : static_cast<int>(list.names.indexOf(fallback));
  return list;
}

bool CupsPrinterSystem::printPages(const PageJob& job, QString* error) {
  PrintRun run;
  if (job.printer.isEmpty()) return jobFailed(PrintFailure::NoPrinter, job.printer, true, error);
  if (jobStoppedByRun(job.printer, true, error)) return false;
  QByteArray pdf;
  // A PDF that cannot be painted fails as PrintFailure::Other before the server is contacted.
  if (!pdfOfPages(job, &pdf, nullptr)) return jobFailed(PrintFailure::Other, job.printer, true, error);
  return sendJob(job.printer, true, job.title.toStdString(), kCupsPdfFormat,
                 std::make_shared<const std::string>(pdf.constData(), static_cast<std::size_t>(pdf.size())),
                 mediaOption(job.paperMm), error);
}

bool CupsPrinterSystem::writeRawJob(const QString& printer, std::string_view bytes) {
  return sendJob(printer, false, "My Document", kCupsRawFormat, std::make_shared<const std::string>(bytes), "",
                 nullptr);
}

}  // namespace qb
