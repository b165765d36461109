#include "platform/ipp_client.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <algorithm>
#include <cstdlib>

namespace qb {

namespace {

static_assert(std::string_view(CUPS_FORMAT_RAW) == kCupsRawFormat);
static_assert(std::string_view(CUPS_FORMAT_PDF) == kCupsPdfFormat);
static_assert(ServerAnswer{}.status == IPP_STATUS_ERROR_INTERNAL);

bool successful(int status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// How often a wait on the server looks whether the call is over, seconds.
constexpr double kWaitStep = 0.2;

int keepWaiting(http_t*, void* call) { return static_cast<const ServerCall*>(call)->over() ? 0 : 1; }

// A password the server asks for is not asked on a terminal: the request fails.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// A connection of its own to the print server, every wait on it bounded by `call`, made with the
// caller's settings on this (the work's) thread.
class ServerConnection {
 public:
  ServerConnection(const ServerSettings& server, ServerCall& call) {
    cupsSetPasswordCB2(noPassword, nullptr);
    cupsSetServer(server.host.c_str());
    cupsSetEncryption(static_cast<http_encryption_t>(server.encryption));
    cupsSetUser(server.user.c_str());
    http_addrlist_t* addresses = httpAddrGetList(server.host.c_str(), AF_UNSPEC, std::to_string(server.port).c_str());
    if (!addresses || call.over()) {
      httpAddrFreeList(addresses);
      return;
    }
    // Made without connecting (a time of 0), so that the connection and the encryption the
    // set-up asks for (an upgrade waits on the server) are made with every wait bounded.
    http_ = httpConnect2(server.host.c_str(), server.port, addresses, AF_UNSPEC,
                         static_cast<http_encryption_t>(server.encryption), 1, 0, nullptr);
    httpAddrFreeList(addresses);
    if (!http_) return;
    httpSetTimeout(http_, kWaitStep, keepWaiting, &call);
    if (call.over() || httpReconnect2(http_, call.msLeft(), nullptr) != 0) {
      httpClose(http_);
      http_ = nullptr;
    }
  }
  ~ServerConnection() {
    if (http_) httpClose(http_);
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  http_t* get() const { return http_; }

 private:
  http_t* http_ = nullptr;
};

// One request on `http`; its response (null when none came), with `status` its IPP status.
ipp_t* ask(http_t* http, ipp_op_t operation, const std::string& user, int* status) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  *status = response ? static_cast<int>(ippGetStatusCode(response)) : static_cast<int>(cupsLastError());
  return response;
}

// The queue names of a response, in order.
std::vector<std::string> printerNamesOf(ipp_t* response) {
  std::vector<std::string> names;
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    if (name && std::string_view(name) == "printer-name" && ippGetValueTag(a) == IPP_TAG_NAME)
      names.emplace_back(ippGetString(a, 0, nullptr));
  }
  return names;
}

// A connection that could not be made: the server did not answer in time, or cannot be reached.
PrintServerFault connectionFault(const ServerCall& call) {
  return call.over() ? PrintServerFault::NotAnswering : PrintServerFault::Unreachable;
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

}  // namespace

CupsApi realCupsApi(void* connection, const std::string& user, int port) {
  http_t* http = static_cast<http_t*>(connection);
  CupsApi api;
  api.createJob = [http, user, port](const char* printer, const char* title, const char* options) {
    // The Create-Job request itself: cupsCreateJob would look the queue up first, and on no
    // answer look for it again through the default connection, without a time limit.
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port, "/printers/%s", printer);
    const std::string resource = std::string("/printers/") + printer;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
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

PrintFailure jobFailure(const std::string& printer, int status) {
  if (printer.empty()) return PrintFailure::NoPrinter;
  if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return PrintFailure::Refused;
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return PrintFailure::Gone;
  return PrintFailure::Other;
}

std::string mediaOption(const QSizeF& paperMm) {
  return "media=" + QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch).key().toStdString();
}

bool cupsPdfJob(const CupsApi& api, const QString& printer, const QString& title, const QSizeF& paperMm,
                std::string_view pdf, QString* error, PrintFailure* failure) {
  const std::string queue = printer.toStdString();
  const int status = cupsJob(api, queue, title.toStdString(), kCupsPdfFormat, pdf, mediaOption(paperMm).c_str());
  if (status == IPP_STATUS_OK) return true;
  const PrintFailure why = jobFailure(queue, status);
  if (failure) *failure = why;
  if (error) *error = printFailureText(why, printer.isEmpty() ? QStringList() : QStringList{printer});
  return false;
}

ServerSettings ServerSettings::ofThisThread() {
  ServerSettings s;
  s.host = cupsServer();
  s.port = ippPort();
  s.encryption = static_cast<int>(cupsEncryption());
  s.user = cupsUser();
  return s;
}

ServerAnswer askQueues(const ServerSettings& server, ServerCall& call, bool askDefault) {
  ServerAnswer answer;
  ServerConnection connection(server, call);
  if (!connection.get()) {
    answer.fault = connectionFault(call);
    return answer;
  }
  const auto failed = [&](ipp_t* response) {
    ippDelete(response);
    answer.queues.clear();
    answer.defaultQueue.clear();
    answer.fault = connectionFault(call);
    return answer;
  };
  int status = 0;
  ipp_t* response = ask(connection.get(), IPP_OP_CUPS_GET_PRINTERS, server.user, &status);
  // A server without queues answers "not found".
  if (!successful(status) && status != IPP_STATUS_ERROR_NOT_FOUND) return failed(response);
  answer.queues = printerNamesOf(response);
  ippDelete(response);
  if (!askDefault || answer.queues.empty()) return answer;
  ipp_t* found = ask(connection.get(), IPP_OP_CUPS_GET_DEFAULT, server.user, &status);
  if (!successful(status) && status != IPP_STATUS_ERROR_NOT_FOUND) return failed(found);
  if (ipp_attribute_t* a = ippFindAttribute(found, "printer-name", IPP_TAG_NAME))
    answer.defaultQueue = ippGetString(a, 0, nullptr);
  ippDelete(found);
  return answer;
}

ServerAnswer sendDocument(const ServerSettings& server, ServerCall& call, const std::string& printer,
                          const std::string& title, const char* format, const std::string& bytes,
                          const std::string& options) {
  ServerAnswer answer;
  ServerConnection connection(server, call);
  if (!connection.get()) {
    answer.fault = connectionFault(call);
    return answer;
  }
  CupsApi api = realCupsApi(connection.get(), server.user, server.port);
  // A job given up (or stalled past its time) is still cancelled, within a time of its own.
  bool stalled = false;
  api.cancelJob = [cancel = api.cancelJob, &call, &stalled](const char* queue, int job) {
    if (call.over()) {
      stalled = true;
      call.giveMore(kCancelTime);
    }
    cancel(queue, job);
  };
  // Once the caller no longer waits, no further step goes out: the job is cancelled instead.
  api.createJob = [create = api.createJob, &call](const char* queue, const char* name, const char* opts) {
    if (call.givenUp()) return 0;
    // A job the server creates must be known to be cancelled: its answer is awaited past the
    // caller's time when need be.
    call.givePastTheCaller(kCancelTime);
    const int job = create(queue, name, opts);
    if (!call.givenUp()) call.keepToTheCaller();
    return job;
  };
  api.startDocument = [start = api.startDocument, &call](const char* queue, int job, const char* name,
                                                        const char* kind) {
    return !call.givenUp() && start(queue, job, name, kind);
  };
  api.writeRequestData = [write = api.writeRequestData, &call](const char* data, std::size_t length) {
    return !call.givenUp() && write(data, length);
  };
  api.finishDocument = [finish = api.finishDocument, &call](const char* queue) {
    return !call.givenUp() && finish(queue);
  };
  answer.status = cupsJob(api, printer, title, format, bytes, options.c_str());
  if (answer.status != IPP_STATUS_OK && (stalled || call.over() || call.givenUp()))
    answer.fault = PrintServerFault::NotAnswering;
  return answer;
}

bool queueSortsBefore(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<signed char>(c - 'A' + 'a') : static_cast<signed char>(c);
  };
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                      [&](char p, char q) { return lower(p) < lower(q); });
}

QString userDefaultQueue() {
  if (const char* dest = std::getenv("LPDEST"); dest && *dest) return QString::fromUtf8(dest);
  if (const char* printer = std::getenv("PRINTER"); printer && *printer && std::string_view(printer) != "lp")
    return QString::fromUtf8(printer);
  const char* root = std::getenv("CUPS_SERVERROOT");
  const char* home = std::getenv("HOME");
  return lpoptionsDefault(QString::fromUtf8(root && *root ? root : "/etc/cups"), QString::fromUtf8(home ? home : ""));
}

}  // namespace qb
