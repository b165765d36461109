#pragma once
// The system's printers: the list, page printing and raw jobs.
//
// Contract:
// - printerNames() lists the print queues in the order the print system (CUPS) gives them;
//   defaultPrinterIndex() is the index of the default queue in that list, or -1 when there is
//   none. A stored printer index is resolved by printerNameForIndex(): -1, or any index that
//   names no printer, means the default printer; an empty name means there is no printer at
//   all.
// - printPages() prints a job of one or more pages full-page (no margins) at the exact paper
//   size given in millimetres: each page is drawn by the job's callback onto a painter with
//   the given dots per millimetre, origin at the paper's top-left corner. printPage() prints
//   one MmPage at its own page size. Both report failure (with a message naming the printer)
//   instead of throwing: "沒有列印機, 無法列印." without a printer, "列印機 <name> 不接受列印工作,
//   沒有印出." when the queue refuses jobs, "無法列印: <name>" for any other failure.
// - writeRawJob() sends bytes unchanged to a queue as one raw job. It reports nothing itself;
//   true when every byte went out.
// - Everything goes through the installed PrinterSystem (printers()); the default talks to
//   CUPS. Tests install a PdfPrinterSystem through PrinterSystemScope: a fixed printer list,
//   one PDF file per page job in a folder, raw jobs recorded.
// - Through CUPS both kinds are one job of one document: create the job, start the document,
//   write it, finish; any failed step after the job was created cancels it, so none stays open,
//   and the IPP status of the failed step tells what went wrong. A page job is painted by Qt's
//   printer into a PDF of the exact paper size (a private temporary file) and sent as
//   application/pdf with that size as its media (a queue with a driver would otherwise put the
//   page on its default paper); a raw job is sent as application/vnd.cups-raw. The libcups
//   calls go through the table CupsApi, so that the step sequence, its clean-up and the
//   messages can be tried against a fake.
#include <QString>
#include <QStringList>
#include <QSizeF>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace qb {

class MmPage;

// A print job of whole pages.
struct PageJob {
  QString printer;   // queue name; empty = the default printer
  QString title;     // document name
  QSizeF paperMm;    // width x height, as printed (orientation applied)
  int pageCount = 1;
  // Draws page `page` (1-based).
  std::function<void(QPainter& painter, int page, double dotsPerMm)> drawPage;
};

class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;
  virtual QStringList printerNames() = 0;
  virtual int defaultPrinterIndex() = 0;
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
inline QStringList printerNames() { return printers().printerNames(); }
inline int defaultPrinterIndex() { return printers().defaultPrinterIndex(); }
// The queue a stored index names: the default for -1 or an index beyond the list; empty when
// there is no printer at all.
QString printerNameForIndex(int index);
// Prints one page at its own size on the printer of `index` (see printerNameForIndex).
bool printPage(const MmPage& page, int index, const QString& title, QString* error);
inline bool writeRawJob(const QString& printer, std::string_view bytes) {
  return printers().writeRawJob(printer, bytes);
}

// ---- CUPS -------------------------------------------------------------------------------------

// The document formats a job is sent in (CUPS_FORMAT_RAW, CUPS_FORMAT_PDF).
inline constexpr const char* kCupsRawFormat = "application/vnd.cups-raw";
inline constexpr const char* kCupsPdfFormat = "application/pdf";

// The libcups calls a job makes (signatures of libcups, with opaque pointers).
struct CupsApi {
  // cupsCreateJob(CUPS_HTTP_DEFAULT, name, title, ...) with the job options written as for
  // cupsParseOptions ("media=A4", "" for none): job id, 0 on failure.
  std::function<int(const char* printer, const char* title, const char* options)> createJob;
  // cupsStartDocument(..., format, last document = 1): true when HTTP_STATUS_CONTINUE.
  std::function<bool(const char* printer, int job, const char* docName, const char* format)> startDocument;
  // cupsWriteRequestData: true when HTTP_STATUS_CONTINUE.
  std::function<bool(const char* data, std::size_t length)> writeRequestData;
  // cupsFinishDocument: true when the IPP status is a successful one.
  std::function<bool(const char* printer)> finishDocument;
  // cupsCancelJob.
  std::function<void(const char* printer, int job)> cancelJob;
  // cupsLastError: the IPP status (ipp_status_t) of the last call.
  std::function<int()> lastError;
};
// The real libcups calls.
CupsApi realCupsApi();
// One job (with `options`, see CupsApi::createJob) of one document in `format` through `api`; a
// failed step after the job was created cancels it. Gives 0 (IPP_STATUS_OK) when every byte went
// out, else the IPP status of the step that failed (IPP_STATUS_ERROR_INTERNAL when it left none).
int cupsJob(const CupsApi& api, const std::string& printer, const std::string& title, const char* format,
            std::string_view bytes, const char* options = "");
// One raw job; true when it went out.
bool cupsRawJob(const CupsApi& api, const std::string& printer, const std::string& title, std::string_view bytes);
// One PDF document of pages `paperMm` in size as a page job on `printer`, that size asked for as
// the job's media (its PPD name, such as A4, or Custom.80x73.5mm); false with `error` set (see
// printPages) when it did not go out.
bool cupsPdfJob(const CupsApi& api, const QString& printer, const QString& title, const QSizeF& paperMm,
                std::string_view pdf, QString* error);

// Paints a page job through Qt's printer into the PDF file `pdfFile`, written whole under a
// temporary name and put in place once complete.
bool printPagesWithQt(const PageJob& job, const QString& pdfFile, QString* error);

// The system's printers through CUPS.
class CupsPrinterSystem : public PrinterSystem {
 public:
  QStringList printerNames() override;
  int defaultPrinterIndex() override;
  bool printPages(const PageJob& job, QString* error) override;
  bool writeRawJob(const QString& printer, std::string_view bytes) override;
};

// ---- tests ------------------------------------------------------------------------------------

// Printers for tests: a fixed list, each page job written as the next PDF file of `folder`
// ("job-001.pdf", ...), raw jobs kept in memory.
class PdfPrinterSystem : public PrinterSystem {
 public:
  struct Job {
    QString printer;   // the resolved queue name
    QString title;
    QString pdfFile;   // empty for a raw job
    std::string raw;   // the bytes of a raw job
    QSizeF paperMm;    // the paper size asked for (the PDF holds it in whole points)
  };

  PdfPrinterSystem(QString folder, QStringList names = {QStringLiteral("Receipt")}, int defaultIndex = 0);

  QStringList printerNames() override { return names_; }
  int defaultPrinterIndex() override { return defaultIndex_; }
  bool printPages(const PageJob& job, QString* error) override;
  bool writeRawJob(const QString& printer, std::string_view bytes) override;

  std::vector<Job> jobs;
  bool failPrinting = false;  // page jobs fail with "無法列印"
  bool failRaw = false;       // raw jobs fail
  // The PDF files written, in order.
  QStringList pdfFiles() const;

 private:
  QString folder_;
  QStringList names_;
  int defaultIndex_;
};

}  // namespace qb
