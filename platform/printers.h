#pragma once
// The system's printers: the list, page printing and raw jobs, each within a time limit.
//
// Contract:
// - listPrinters() lists the print queues sorted as the print system (CUPS) sorts them (by name,
//   case aside), with the place of the default queue (-1 when there is none). When the print
//   server could not be asked the list is empty and `fault` says why; error() is what a window
//   says then: "列印伺服器沒有回應, 無法取得列印機清單." or "無法連接列印伺服器, 無法取得列印機清單.".
// - choosePrinter() finds where a stored printer (place and name, model/stored_printers.h) prints
//   now in such a list: the queue, with `moved` when its name stands at another place now, or why
//   there is none: "列印機 <name> 已不存在, 沒有印出." (nothing goes to another queue), "沒有列印機,
//   無法列印." without any queue, or the server's failure (below).
// - printPages() prints a job of one or more pages full-page (no margins) at the exact paper size
//   given in millimetres on the queue job.printer: each page is drawn by the job's callback onto
//   a painter with the given dots per millimetre, origin at the paper's top-left corner.
//   printPage() prints one MmPage at its own page size. Both report failure (with a message
//   naming the printer) instead of throwing: "沒有列印機, 無法列印." without a queue name, "列印機
//   <name> 不接受列印工作, 沒有印出." when the queue refuses jobs, "列印機 <name> 已不存在, 沒有印出."
//   when there is no such queue, the server's failure, "無法列印: <name>" for any other failure.
// - writeRawJob() sends bytes unchanged to a queue as one raw job. It reports nothing itself;
//   true when every byte went out.
// - Time: every call to the print server belongs to a PrintRun, which gives the server
//   PrintRun::kServerTime in all to answer (the time spent waiting on it is counted; painting
//   and the cashier's reading of a message are not). A call made while no run is open opens one
//   for itself. When the server does not answer within what is left, or cannot be reached, the
//   call gives up, and every later call of the same run fails at once without asking the server
//   again; each failure of a job says "列印伺服器沒有回應, 列印機 <name> 沒有印出." (or "無法連接列印
//   伺服器, 列印機 <name> 沒有印出."), always the run's first such message, naming the printer of
//   the first failed job, so that the cashier is told it once (PrintRun::firstTelling()).
// - Everything goes through the installed PrinterSystem (printers()); the default talks to
//   CUPS. Tests install a PdfPrinterSystem through PrinterSystemScope: a printer list that a test
//   may change between calls, one PDF file per page job in a folder, raw jobs recorded, and a
//   server that does not answer simulated without a wait.
// - Through CUPS every call opens a connection of its own to the server libcups is set up for
//   (CUPS_SERVER, client.conf; the connection, each wait on it and a password asked for are
//   bounded: no libcups call opens its default connection, none asks on a terminal; the socket is
//   shut when the run's time is over, so that a server answering a little at a time stops too;
//   the server's name is looked up within the time as well, see lookUpServerWithin). The queues
//   come from one CUPS-Get-Printers request, the default from LPDEST or PRINTER, the lpoptions
//   files, or else a CUPS-Get-Default request. A job is one job of one document: create the job,
//   start the document, write it, finish; any failed step after the job was created cancels it,
//   so none stays open, and the IPP status of the failed step tells what went wrong. A page job
//   is painted into a PDF of the exact paper size (QPdfWriter, which asks no print server; a
//   private temporary file) and sent as application/pdf with that size as its media (a queue
//   with a driver would otherwise put the page on its default paper); a raw job is sent as
//   application/vnd.cups-raw. The job's libcups calls go through the table CupsApi, so that the
//   step sequence, its clean-up and the messages can be tried against a fake.
#include <QSizeF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/stored_printers.h"

class QPainter;

namespace qb {

class MmPage;

enum class PrintServerFault { None, NotAnswering, Unreachable };

// The print queues, or why there are none to be had.
struct PrinterList {
  QStringList names;
  int defaultIndex = -1;
  PrintServerFault fault = PrintServerFault::None;
  // What a window says when the list could not be had (empty when it could).
  QString error() const;
};

// Print work that the cashier sees as one, such as the receipts and tickets of one sale (see the
// contract above). A run made while another is open on the same thread joins it.
class PrintRun {
 public:
  static constexpr std::chrono::milliseconds kServerTime{10000};

  PrintRun();
  ~PrintRun();
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  // The run open on this thread (the outermost of the joined ones); only while one is open.
  static PrintRun& current();

  std::chrono::milliseconds serverTimeLeft() const;
  void spendServerTime(std::chrono::steady_clock::duration time);
  PrintServerFault fault() const { return fault_; }
  // Records that the server failed (the first fault stays).
  void fail(PrintServerFault fault);
  // What is said of a job on `printer` (may be empty) that did not go out because of the run's
  // fault: the run's first such message ever after.
  QString serverFailure(const QString& printer);
  // Whether `message` is yet to be told in this run: true the first time, false ever after, so
  // that a failure met by several jobs of one sale (the server's, a gone printer, paper too
  // narrow) is told once.
  bool firstTelling(const QString& message);

 private:
  PrintRun* outer_;
  std::chrono::steady_clock::duration left_ = kServerTime;
  PrintServerFault fault_ = PrintServerFault::None;
  QString failure_;
  QSet<QString> told_;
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

// Where a stored printer prints now (see the contract).
struct PrinterChoice {
  QString queue;   // empty when there is none to print on
  QString error;   // then: why
  int place = -1;  // the queue's place in the list
  bool moved = false;  // found by its name at another place than the stored one
};
PrinterChoice choosePrinter(const StoredPrinter& printer, const PrinterList& list);
// The same in the system's list as it is now; choosePrinter({}) is the default queue.
PrinterChoice choosePrinter(const StoredPrinter& printer);
// Prints one page at its own size where a stored printer prints now; false with `error` set (the
// choice's or the job's) when it did not go out.
bool printPageOn(const MmPage& page, const StoredPrinter& printer, const QString& title, QString* error);

// Prints one page at its own size on queue `printer`.
bool printPage(const MmPage& page, const QString& printer, const QString& title, QString* error);
inline bool writeRawJob(const QString& printer, std::string_view bytes) {
  return printers().writeRawJob(printer, bytes);
}

// ---- CUPS -------------------------------------------------------------------------------------

// The document formats a job is sent in (CUPS_FORMAT_RAW, CUPS_FORMAT_PDF).
inline constexpr const char* kCupsRawFormat = "application/vnd.cups-raw";
inline constexpr const char* kCupsPdfFormat = "application/pdf";

// The libcups calls a job makes (signatures of libcups, with opaque pointers), all on one
// connection.
struct CupsApi {
  // A Create-Job request as cupsCreateJob(connection, name, title, ...) makes it, with the job
  // options written as for cupsParseOptions ("media=A4", "" for none): job id, 0 on failure.
  std::function<int(const char* printer, const char* title, const char* options)> createJob;
  // cupsStartDocument(..., format, last document = 1): true when HTTP_STATUS_CONTINUE.
  std::function<bool(const char* printer, int job, const char* docName, const char* format)> startDocument;
  // cupsWriteRequestData: true when HTTP_STATUS_CONTINUE.
  std::function<bool(const char* data, std::size_t length)> writeRequestData;
  // The document's response as cupsFinishDocument reads it: true when one came with a successful status.
  std::function<bool(const char* printer)> finishDocument;
  // cupsCancelJob2.
  std::function<void(const char* printer, int job)> cancelJob;
  // cupsLastError: the IPP status (ipp_status_t) of the last call.
  std::function<int()> lastError;
};
// The real libcups calls on the connection `http` (an http_t*).
CupsApi realCupsApi(void* http);
// The addresses of the print server `host` (a name, a number or a socket path) at `port`, looked up
// by `lookUp` (libcups's httpAddrGetList when empty), given up at `until`: an http_addrlist_t*
// for the caller to free, or null when the lookup found nothing or had not answered in time (a
// resolver that hangs is left to end on its own, and what it finds then is freed).
using ServerLookUp = std::function<void*(const std::string& host, int port)>;
void* lookUpServerWithin(const std::string& host, int port, std::chrono::steady_clock::time_point until,
                         const ServerLookUp& lookUp = {});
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

// Paints a page job into the PDF file `pdfFile`, written whole under a temporary name and put
// in place once complete.
bool printPagesToPdf(const PageJob& job, const QString& pdfFile, QString* error);

// The system's printers through CUPS.
class CupsPrinterSystem : public PrinterSystem {
 public:
  PrinterList listPrinters() override;
  bool printPages(const PageJob& job, QString* error) override;
  bool writeRawJob(const QString& printer, std::string_view bytes) override;
};

// ---- tests ------------------------------------------------------------------------------------

// Printers for tests: a list that setPrinters() changes between calls, each page job written as
// the next PDF file of `folder` ("job-001.pdf", ...), raw jobs kept in memory.
class PdfPrinterSystem : public PrinterSystem {
 public:
  struct Job {
    QString printer;   // the queue name
    QString title;
    QString pdfFile;   // empty for a raw job
    std::string raw;   // the bytes of a raw job
    QSizeF paperMm;    // the paper size asked for (the PDF holds it in whole points)
  };

  PdfPrinterSystem(QString folder, QStringList names = {QStringLiteral("Receipt")}, int defaultIndex = 0);

  PrinterList listPrinters() override;
  bool printPages(const PageJob& job, QString* error) override;
  bool writeRawJob(const QString& printer, std::string_view bytes) override;
  void setPrinters(QStringList names, int defaultIndex);

  std::vector<Job> jobs;
  bool failPrinting = false;  // page jobs fail with "無法列印"
  bool failRaw = false;       // raw jobs fail
  // The server does not answer: the list and every job fail as they would once its time is
  // over (at once), recorded in the open run.
  bool serverSilent = false;
  int listings = 0;  // how often the list was asked for
  // The PDF files written, in order.
  QStringList pdfFiles() const;

 private:
  bool serverAnswers(const QString& printer, QString* error);

  QString folder_;
  QStringList names_;
  int defaultIndex_;
};

}  // namespace qb
