#include "platform/printers.h"

#include <cups/cups.h>

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>

#include "platform/mm_page.h"
#include "platform/safe_file_write.h"

namespace qb {

namespace {

PrinterSystem* installed = nullptr;

static_assert(std::string_view(CUPS_FORMAT_RAW) == kCupsRawFormat);
static_assert(std::string_view(CUPS_FORMAT_PDF) == kCupsPdfFormat);

// What the cashier is told of a page job that did not go out; `status` is the IPP status of the
// failed step, when the print system answered one.
QString printFailure(const QString& printer, int status = IPP_STATUS_ERROR_INTERNAL) {
  if (printer.isEmpty()) return QStringLiteral("沒有列印機, 無法列印.");
  if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
    return QStringLiteral("列印機 %1 不接受列印工作, 沒有印出.").arg(printer);
  return QStringLiteral("無法列印: ") + printer;
}

bool successful(int status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

}  // namespace

PrinterSystem& printers() {
  static CupsPrinterSystem system;
  return installed ? *installed : system;
}

PrinterSystemScope::PrinterSystemScope(PrinterSystem& system) : previous_(installed) { installed = &system; }
PrinterSystemScope::~PrinterSystemScope() { installed = previous_; }

QString printerNameForIndex(int index) {
  PrinterSystem& sys = printers();
  const QStringList names = sys.printerNames();
  if (index >= 0 && index < names.size()) return names.at(index);
  const int def = sys.defaultPrinterIndex();
  if (def >= 0 && def < names.size()) return names.at(def);
  return {};
}

bool printPage(const MmPage& page, int index, const QString& title, QString* error) {
  PageJob job;
  job.printer = printerNameForIndex(index);
  job.title = title;
  job.paperMm = QSizeF(page.pageWidth(), page.pageHeight());
  job.pageCount = 1;
  job.drawPage = [&page](QPainter& p, int, double dotsPerMm) { page.render(p, dotsPerMm); };
  return printers().printPages(job, error);
}

// ---- CUPS -------------------------------------------------------------------------------------

CupsApi realCupsApi() {
  CupsApi api;
  api.createJob = [](const char* printer, const char* title, const char* options) {
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(options, 0, &parsed);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer, title, count, parsed);
    cupsFreeOptions(count, parsed);
    return job;
  };
  api.startDocument = [](const char* printer, int job, const char* docName, const char* format) {
    return cupsStartDocument(CUPS_HTTP_DEFAULT, printer, job, docName, format, 1) == HTTP_STATUS_CONTINUE;
  };
  api.writeRequestData = [](const char* data, std::size_t length) {
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, length) == HTTP_STATUS_CONTINUE;
  };
  api.finishDocument = [](const char* printer) { return successful(cupsFinishDocument(CUPS_HTTP_DEFAULT, printer)); };
  api.cancelJob = [](const char* printer, int job) { cupsCancelJob(printer, job); };
  api.lastError = [] { return static_cast<int>(cupsLastError()); };
  return api;
}

int cupsJob(const CupsApi& api, const std::string& printer, const std::string& title, const char* format,
            std::string_view bytes, const char* options) {
  // The status of the step that failed, read before a cancel overwrites it.
  const auto failedStatus = [&api] {
    const int status = api.lastError();
    return successful(status) ? static_cast<int>(IPP_STATUS_ERROR_INTERNAL) : status;
  };
  if (printer.empty()) return IPP_STATUS_ERROR_NOT_FOUND;
  const int job = api.createJob(printer.c_str(), title.c_str(), options);
  if (job <= 0) return failedStatus();
  bool ok = api.startDocument(printer.c_str(), job, title.c_str(), format);
  if (ok) ok = api.writeRequestData(bytes.data(), bytes.size());
  if (ok) ok = api.finishDocument(printer.c_str());
  if (ok) return IPP_STATUS_OK;
  const int status = failedStatus();
  api.cancelJob(printer.c_str(), job);
  return status;
}

bool cupsRawJob(const CupsApi& api, const std::string& printer, const std::string& title, std::string_view bytes) {
  return cupsJob(api, printer, title, kCupsRawFormat, bytes) == IPP_STATUS_OK;
}

bool cupsPdfJob(const CupsApi& api, const QString& printer, const QString& title, const QSizeF& paperMm,
                std::string_view pdf, QString* error) {
  const QByteArray media =
      "media=" + QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch).key().toUtf8();
  const int status = cupsJob(api, printer.toLocal8Bit().toStdString(), title.toUtf8().toStdString(),
                             kCupsPdfFormat, pdf, media.constData());
  if (status == IPP_STATUS_OK) return true;
  if (error) *error = printFailure(printer, status);
  return false;
}

QStringList CupsPrinterSystem::printerNames() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  QStringList names;
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) names << QString::fromLocal8Bit(dests[i].name);
  cupsFreeDests(n, dests);
  return names;
}

int CupsPrinterSystem::defaultPrinterIndex() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  int index = -1, k = 0;
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance) continue;
    if (dests[i].is_default) index = k;
    ++k;
  }
  cupsFreeDests(n, dests);
  return index;
}

bool CupsPrinterSystem::writeRawJob(const QString& printer, std::string_view bytes) {
  return cupsRawJob(realCupsApi(), printer.toLocal8Bit().toStdString(), "My Document", bytes);
}

namespace {

bool paintPages(const PageJob& job, const QString& pdfFile, QString* error) {
  auto fail = [&] {
    if (error) *error = printFailure(job.printer);
    return false;
  };
  if (job.pageCount < 1 || job.paperMm.width() <= 0 || job.paperMm.height() <= 0) return fail();
  QPrinter out(QPrinter::HighResolution);
  out.setOutputFormat(QPrinter::PdfFormat);
  out.setOutputFileName(pdfFile);
  out.setFullPage(true);
  const QPageSize size(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  out.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  out.setDocName(job.title);
  QPainter p;
  if (!p.begin(&out)) return fail();
  const double dotsPerMm = out.resolution() / 25.4;
  for (int page = 1; page <= job.pageCount; ++page) {
    if (page > 1) out.newPage();
    if (job.drawPage) job.drawPage(p, page, dotsPerMm);
  }
  if (!p.end()) return fail();
  return true;
}

// The page job as a PDF document, painted into a private temporary file that is removed after.
bool pdfOfPages(const PageJob& job, QByteArray* pdf, QString* error) {
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("qb-print-XXXXXX.pdf")));
  if (!file.open()) {
    if (error) *error = printFailure(job.printer);
    return false;
  }
  if (!paintPages(job, file.fileName(), error)) return false;
  *pdf = file.readAll();  // the painted file, read through the handle that keeps it private
  if (!pdf->isEmpty()) return true;
  if (error) *error = printFailure(job.printer);
  return false;
}

}  // namespace

bool CupsPrinterSystem::printPages(const PageJob& job, QString* error) {
  QByteArray pdf;
  if (!job.printer.isEmpty() && !pdfOfPages(job, &pdf, error)) return false;
  return cupsPdfJob(realCupsApi(), job.printer, job.title, job.paperMm,
                    std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), error);
}

bool printPagesWithQt(const PageJob& job, const QString& pdfFile, QString* error) {
  // A PDF file is written whole under a temporary name and put in place once complete.
  return replaceFileSafely(
      pdfFile, [&](const QString& temp, QString* err) { return paintPages(job, temp, err); }, error);
}

// ---- tests ------------------------------------------------------------------------------------

PdfPrinterSystem::PdfPrinterSystem(QString folder, QStringList names, int defaultIndex)
    : folder_(std::move(folder)), names_(std::move(names)), defaultIndex_(defaultIndex) {}

bool PdfPrinterSystem::printPages(const PageJob& job, QString* error) {
  const QString printer = job.printer;
  if (failPrinting || printer.isEmpty() || !names_.contains(printer)) {
    if (error) *error = printFailure(printer);
    return false;
  }
  const QString file = QDir(folder_).filePath(QStringLiteral("job-%1.pdf").arg(jobs.size() + 1, 3, 10, QLatin1Char('0')));
  if (!printPagesWithQt(job, file, error)) return false;
  jobs.push_back({printer, job.title, file, {}, job.paperMm});
  return true;
}

bool PdfPrinterSystem::writeRawJob(const QString& printer, std::string_view bytes) {
  if (failRaw || printer.isEmpty() || !names_.contains(printer)) return false;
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
