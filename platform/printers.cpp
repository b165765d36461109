#include "platform/printers.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "model/cp950_text.h"
#include "platform/mm_page.h"
#include "platform/safe_file_write.h"

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

PrinterSystem* installed = nullptr;
thread_local PrintRun* openRun = nullptr;

static_assert(std::string_view(CUPS_FORMAT_RAW) == kCupsRawFormat);
static_assert(std::string_view(CUPS_FORMAT_PDF) == kCupsPdfFormat);

// What the cashier is told of a page job that did not go out; `status` is the IPP status of the
// failed step, when the print system answered one.
QString printFailure(const QString& printer, int status = IPP_STATUS_ERROR_INTERNAL) {
  if (printer.isEmpty()) return QStringLiteral("沒有列印機, 無法列印.");
  if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
    return QStringLiteral("列印機 %1 不接受列印工作, 沒有印出.").arg(printer);
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return QStringLiteral("列印機 %1 已不存在, 沒有印出.").arg(printer);
  return QStringLiteral("無法列印: ") + printer;
}

bool successful(int status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

}  // namespace

// ---- the list and the run ---------------------------------------------------------------------

QString PrinterList::error() const {
  switch (fault) {
    case PrintServerFault::NotAnswering: return QStringLiteral("列印伺服器沒有回應, 無法取得列印機清單.");
    case PrintServerFault::Unreachable: return QStringLiteral("無法連接列印伺服器, 無法取得列印機清單.");
    case PrintServerFault::None: break;
  }
  return {};
}

PrintRun::PrintRun() : outer_(openRun) {
  if (!outer_) openRun = this;
}

PrintRun::~PrintRun() {
  if (openRun == this) openRun = nullptr;
}

PrintRun& PrintRun::current() { return *openRun; }

std::chrono::milliseconds PrintRun::serverTimeLeft() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(left_);
}

void PrintRun::spendServerTime(Clock::duration time) { left_ = std::max(left_ - time, Clock::duration::zero()); }

void PrintRun::fail(PrintServerFault fault) {
  if (fault_ == PrintServerFault::None) fault_ = fault;
}

QString PrintRun::serverFailure(const QString& printer) {
  if (failure_.isEmpty()) {
    const QString server = fault_ == PrintServerFault::Unreachable ? QStringLiteral("無法連接列印伺服器")
                                                                  : QStringLiteral("列印伺服器沒有回應");
    failure_ = printer.isEmpty() ? server + QStringLiteral(", 沒有印出.")
                                 : QStringLiteral("%1, 列印機 %2 沒有印出.").arg(server, printer);
  }
  return failure_;
}

bool PrintRun::firstTelling(const QString& message) {
  if (told_.contains(message)) return false;
  told_.insert(message);
  return true;
}

PrinterSystem& printers() {
  static CupsPrinterSystem system;
  return installed ? *installed : system;
}

PrinterSystemScope::PrinterSystemScope(PrinterSystem& system) : previous_(installed) { installed = &system; }
PrinterSystemScope::~PrinterSystemScope() { installed = previous_; }

PrinterChoice choosePrinter(const StoredPrinter& printer, const PrinterList& list) {
  PrinterChoice choice;
  if (list.fault != PrintServerFault::None) {
    PrintRun run;
    PrintRun::current().fail(list.fault);
    choice.error = PrintRun::current().serverFailure(QString::fromStdString(qb::utf8FromCp950(printer.name)));
    return choice;
  }
  std::vector<std::string> queues;
  for (const QString& name : list.names) queues.push_back(name.toStdString());
  const PrinterFound found = findPrinter(printer, queues, list.defaultIndex);
  switch (found.kind) {
    case PrinterFound::Queue:
      choice.queue = QString::fromStdString(found.queue);
      choice.place = found.place;
      choice.moved = !printer.name.empty() && found.place != printer.place;
      break;
    case PrinterFound::Missing:
      choice.error = printFailure(QString::fromStdString(found.queue), IPP_STATUS_ERROR_NOT_FOUND);
      break;
    case PrinterFound::NoPrinter:
      choice.error = printFailure({});
      break;
  }
  return choice;
}

PrinterChoice choosePrinter(const StoredPrinter& printer) { return choosePrinter(printer, listPrinters()); }

bool printPageOn(const MmPage& page, const StoredPrinter& printer, const QString& title, QString* error) {
  const PrinterChoice to = choosePrinter(printer);
  if (to.queue.isEmpty()) {
    if (error) *error = to.error;
    return false;
  }
  return printPage(page, to.queue, title, error);
}

bool printPage(const MmPage& page, const QString& printer, const QString& title, QString* error) {
  PageJob job;
  job.printer = printer;
  job.title = title;
  job.paperMm = QSizeF(page.pageWidth(), page.pageHeight());
  job.pageCount = 1;
  job.drawPage = [&page](QPainter& p, int, double dotsPerMm) { page.render(p, dotsPerMm); };
  return printers().printPages(job, error);
}

// ---- painting ---------------------------------------------------------------------------------

namespace {

// The resolution pages are painted at, dots per inch.
constexpr int kPaintDpi = 1200;

bool paintPages(const PageJob& job, const QString& pdfFile, QString* error) {
  auto fail = [&] {
    if (error) *error = printFailure(job.printer);
    return false;
  };
  if (job.pageCount < 1 || job.paperMm.width() <= 0 || job.paperMm.height() <= 0) return fail();
  QPdfWriter out(pdfFile);
  out.setResolution(kPaintDpi);
  const QPageSize size(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  if (!out.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter)))
    return fail();
  out.setTitle(job.title);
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

bool printPagesToPdf(const PageJob& job, const QString& pdfFile, QString* error) {
  // A PDF file is written whole under a temporary name and put in place once complete.
  return replaceFileSafely(
      pdfFile, [&](const QString& temp, QString* err) { return paintPages(job, temp, err); }, error);
}

// ---- CUPS -------------------------------------------------------------------------------------

CupsApi realCupsApi(void* connection) {
  http_t* http = static_cast<http_t*>(connection);
  CupsApi api;
  api.createJob = [http](const char* printer, const char* title, const char* options) {
    // The Create-Job request itself: cupsCreateJob would look the queue up first, and on no
    // answer look for it again through the default connection, without a time limit.
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     printer);
    const std::string resource = std::string("/printers/") + printer;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(options, 0, &parsed);
    cupsEncodeOptions2(request, count, parsed, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, parsed, IPP_TAG_JOB);
    cupsFreeOptions(count, parsed);
    ipp_t* response = cupsDoRequest(http, request, resource.c_str());
    ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    const int job = id && successful(ippGetStatusCode(response)) ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    return job;
  };
  api.startDocument = [http](const char* printer, int job, const char* docName, const char* format) {
    return cupsStartDocument(http, printer, job, docName, format, 1) == HTTP_STATUS_CONTINUE;
  };
  api.writeRequestData = [http](const char* data, std::size_t length) {
    return cupsWriteRequestData(http, data, length) == HTTP_STATUS_CONTINUE;
  };
  api.finishDocument = [http](const char* printer) {
    // The response itself: cupsFinishDocument gives the connection's last status, which a
    // response that never came leaves as the Create-Job's success.
    const std::string resource = std::string("/printers/") + printer;
    ipp_t* response = cupsGetResponse(http, resource.c_str());
    const bool ok = response && successful(ippGetStatusCode(response));
    ippDelete(response);
    return ok;
  };
  api.cancelJob = [http](const char* printer, int job) { cupsCancelJob2(http, printer, job, 0); };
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
  const int status =
      cupsJob(api, printer.toStdString(), title.toStdString(), kCupsPdfFormat, pdf, media.constData());
  if (status == IPP_STATUS_OK) return true;
  if (error) *error = printFailure(printer, status);
  return false;
}

void* lookUpServerWithin(const std::string& host, int port, std::chrono::steady_clock::time_point until,
                         const ServerLookUp& lookUp) {
  // The lookup runs on a thread of its own, which outlives this call when the resolver hangs.
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false, abandoned = false;
    void* addresses = nullptr;
  };
  const auto state = std::make_shared<Lookup>();
  const ServerLookUp find = lookUp ? lookUp : [](const std::string& h, int p) -> void* {
    return httpAddrGetList(h.c_str(), AF_UNSPEC, std::to_string(p).c_str());
  };
  std::thread([state, find, host, port] {
    void* found = find(host, port);
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->abandoned) {
      httpAddrFreeList(static_cast<http_addrlist_t*>(found));
      return;
    }
    state->addresses = found;
    state->answered = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(state->mutex);
  if (state->done.wait_until(lock, until, [&] { return state->answered; })) return state->addresses;
  state->abandoned = true;
  return nullptr;
}

namespace {

// A stretch of waiting on the print server within what the run has left; the time it takes is
// spent from the run.
class ServerWait {
 public:
  explicit ServerWait(PrintRun& run) : run_(run), start_(Clock::now()), until_(start_ + run.serverTimeLeft()) {}
  ~ServerWait() { run_.spendServerTime(Clock::now() - start_); }
  ServerWait(const ServerWait&) = delete;
  ServerWait& operator=(const ServerWait&) = delete;

  bool over() const { return Clock::now() >= until_; }
  Clock::time_point until() const { return until_; }
  int msLeft() const {
    return static_cast<int>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until_ - Clock::now()).count()));
  }

 private:
  PrintRun& run_;
  Clock::time_point start_, until_;
};

// How often a wait on the server looks at the time left, seconds.
constexpr double kWaitStep = 0.2;

int keepWaiting(http_t*, void* wait) { return static_cast<const ServerWait*>(wait)->over() ? 0 : 1; }

// A password the server asks for is not asked on a terminal: the request fails.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// A connection of its own to the print server, every wait on it bounded by `wait`. A server that
// keeps sending a little never lets a wait run out, so the connection is also shut once the time
// is over, which ends whatever call is on it.
class ServerConnection {
 public:
  explicit ServerConnection(ServerWait& wait) {
    cupsSetPasswordCB2(noPassword, nullptr);
    if (wait.over()) return;
    // The server's name is looked up within the time too (a resolver may hang), then the
    // connection is made without connecting (a time of 0), so that the connection and the
    // encryption the set-up asks for (an upgrade waits on the server) are made with every wait
    // bounded.
    const std::string server = cupsServer();
    auto* addresses = static_cast<http_addrlist_t*>(lookUpServerWithin(server, ippPort(), wait.until()));
    if (!addresses) return;
    http_ = httpConnect2(server.c_str(), ippPort(), addresses, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr);
    httpAddrFreeList(addresses);
    if (!http_) return;
    httpSetTimeout(http_, kWaitStep, keepWaiting, &wait);
    if (wait.over() || httpReconnect2(http_, wait.msLeft(), nullptr) != 0) {
      httpClose(http_);
      http_ = nullptr;
      return;
    }
    socket_ = ::dup(httpGetFd(http_));  // a handle of our own on the socket, whatever libcups does with its
    if (socket_ >= 0)
      watch_ = std::thread([this, until = wait.until()] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!closing_.wait_until(lock, until, [this] { return closed_; })) ::shutdown(socket_, SHUT_RDWR);
      });
  }
  ~ServerConnection() {
    if (watch_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
      }
      closing_.notify_all();
      watch_.join();
    }
    if (socket_ >= 0) ::close(socket_);
    if (http_) httpClose(http_);
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  http_t* get() const { return http_; }

 private:
  http_t* http_ = nullptr;
  int socket_ = -1;
  std::thread watch_;
  std::mutex mutex_;
  std::condition_variable closing_;
  bool closed_ = false;
};

// One request on `http`; its response (null when none came), with `status` its IPP status.
ipp_t* ask(http_t* http, ipp_op_t operation, int* status) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  *status = response ? static_cast<int>(ippGetStatusCode(response)) : static_cast<int>(cupsLastError());
  return response;
}

// The queue names of a response, in order.
QStringList printerNamesOf(ipp_t* response) {
  QStringList names;
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    if (name && std::string_view(name) == "printer-name" && ippGetValueTag(a) == IPP_TAG_NAME)
      names << QString::fromUtf8(ippGetString(a, 0, nullptr));
  }
  return names;
}

// CUPS's order of queue names: byte by byte, ASCII letters case aside, bytes as signed chars.
bool sortsBefore(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<signed char>(c - 'A' + 'a') : static_cast<signed char>(c);
  };
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                      [&](char p, char q) { return lower(p) < lower(q); });
}

// The default queue the lpoptions files name ("Default <name>"; the user's file over the
// system's), or empty; `serverRoot` holds the system's file, `home` the user's .cups/lpoptions.
QString lpoptionsDefault(const QString& serverRoot, const QString& home) {
  QString found;
  const QStringList files = {QDir(serverRoot).filePath(QStringLiteral("lpoptions")),
                             home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral(".cups/lpoptions"))};
  for (const QString& path : files) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) continue;
    while (!file.atEnd()) {
      const QList<QByteArray> words = file.readLine().simplified().split(' ');
      if (words.size() < 2 || words[0].toLower() != "default") continue;
      found = QString::fromUtf8(words[1].split('/').value(0));  // a queue's instance prints on the queue
    }
  }
  return found;
}

// The default queue as the user set it (LPDEST, PRINTER, the lpoptions files), or empty.
QString userDefault() {
  if (const char* dest = std::getenv("LPDEST"); dest && *dest) return QString::fromUtf8(dest);
  if (const char* printer = std::getenv("PRINTER"); printer && *printer && std::string_view(printer) != "lp")
    return QString::fromUtf8(printer);
  const char* root = std::getenv("CUPS_SERVERROOT");
  const char* home = std::getenv("HOME");
  return lpoptionsDefault(QString::fromUtf8(root && *root ? root : "/etc/cups"), QString::fromUtf8(home ? home : ""));
}

// One job on `printer` within the open run, sent by `job` through the libcups calls on a
// connection of its own (false with the job's message when it did not go out); false with `error`
// set when it did not go out.
using CupsJob = std::function<bool(const CupsApi& api, QString* error)>;
bool sendJob(const QString& printer, const CupsJob& job, QString* error) {
  PrintRun run;
  PrintRun& r = PrintRun::current();
  auto fail = [&](const QString& message) {
    if (error) *error = message;
    return false;
  };
  if (printer.isEmpty()) return fail(printFailure(printer));
  const auto serverFailed = [&](PrintServerFault fault) {
    r.fail(fault);
    return fail(r.serverFailure(printer));
  };
  if (r.fault() != PrintServerFault::None) return serverFailed(r.fault());
  ServerWait wait(r);
  ServerConnection connection(wait);
  if (!connection.get())
    return serverFailed(wait.over() ? PrintServerFault::NotAnswering : PrintServerFault::Unreachable);
  QString jobError;
  if (job(realCupsApi(connection.get()), &jobError)) return true;
  if (wait.over()) return serverFailed(PrintServerFault::NotAnswering);
  return fail(jobError);
}

}  // namespace

PrinterList CupsPrinterSystem::listPrinters() {
  PrintRun run;
  PrintRun& r = PrintRun::current();
  PrinterList list;
  if (r.fault() != PrintServerFault::None) {
    list.fault = r.fault();
    return list;
  }
  ServerWait wait(r);
  ServerConnection connection(wait);
  const auto fault = [&] {
    list.names.clear();
    list.fault = wait.over() ? PrintServerFault::NotAnswering : PrintServerFault::Unreachable;
    r.fail(list.fault);
    return list;
  };
  if (!connection.get()) return fault();
  int status = 0;
  ipp_t* response = ask(connection.get(), IPP_OP_CUPS_GET_PRINTERS, &status);
  // A server without queues answers "not found".
  if (!successful(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {
    ippDelete(response);
    return fault();
  }
  list.names = printerNamesOf(response);
  ippDelete(response);
  std::sort(list.names.begin(), list.names.end(), sortsBefore);
  QString fallback = userDefault();
  if (fallback.isEmpty() && !list.names.isEmpty()) {
    ipp_t* answer = ask(connection.get(), IPP_OP_CUPS_GET_DEFAULT, &status);
    if (!successful(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {
      ippDelete(answer);
      return fault();
    }
    if (ipp_attribute_t* a = ippFindAttribute(answer, "printer-name", IPP_TAG_NAME))
      fallback = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(answer);
  }
  list.defaultIndex = fallback.isEmpty() ? -1 : static_cast<int>(list.names.indexOf(fallback));
  return list;
}

bool CupsPrinterSystem::printPages(const PageJob& job, QString* error) {
  QByteArray pdf;
  if (!job.printer.isEmpty() && !pdfOfPages(job, &pdf, error)) return false;
  const std::string_view document(pdf.constData(), static_cast<std::size_t>(pdf.size()));
  return sendJob(
      job.printer,
      [&](const CupsApi& api, QString* err) {
        return cupsPdfJob(api, job.printer, job.title, job.paperMm, document, err);
      },
      error);
}

bool CupsPrinterSystem::writeRawJob(const QString& printer, std::string_view bytes) {
  return sendJob(
      printer,
      [&](const CupsApi& api, QString* err) {
        if (cupsRawJob(api, printer.toStdString(), "My Document", bytes)) return true;
        *err = printFailure(printer);
        return false;
      },
      nullptr);
}

// ---- tests ------------------------------------------------------------------------------------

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

bool PdfPrinterSystem::serverAnswers(const QString& printer, QString* error) {
  PrintRun& r = PrintRun::current();
  if (serverSilent) r.fail(PrintServerFault::NotAnswering);
  if (r.fault() == PrintServerFault::None) return true;
  const QString failure = r.serverFailure(printer);
  if (error) *error = failure;
  return false;
}

bool PdfPrinterSystem::printPages(const PageJob& job, QString* error) {
  PrintRun run;
  const QString printer = job.printer;
  if (printer.isEmpty() || failPrinting) {
    if (error) *error = printFailure(printer);
    return false;
  }
  if (!serverAnswers(printer, error)) return false;
  if (!names_.contains(printer)) {
    if (error) *error = printFailure(printer, IPP_STATUS_ERROR_NOT_FOUND);
    return false;
  }
  const QString file = QDir(folder_).filePath(QStringLiteral("job-%1.pdf").arg(jobs.size() + 1, 3, 10, QLatin1Char('0')));
  if (!printPagesToPdf(job, file, error)) return false;
  jobs.push_back({printer, job.title, file, {}, job.paperMm});
  return true;
}

bool PdfPrinterSystem::writeRawJob(const QString& printer, std::string_view bytes) {
  PrintRun run;
  if (failRaw || printer.isEmpty() || !serverAnswers(printer, nullptr) || !names_.contains(printer)) return false;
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
