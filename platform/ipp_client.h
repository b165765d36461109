#pragma once
// The client side of the print server (CUPS, through libcups): the queue list, the default queue
// and jobs of one document, each on a connection of its own.
//
// Contract:
// - Everything here blocks on the server and is meant to run off the screen's thread, inside a
//   PrintRun::awaitServer call (platform/print_run.h): every wait on the connection ends when
//   the call is over (the libcups time-out callback); a server that keeps sending a little never
//   lets a wait end, and is left to the caller's not waiting any more. No libcups call opens its
//   default connection, none asks for a password on a terminal.
// - The settings of the server (its address, the encryption the client set-up requires, the
//   user) are libcups's per thread: they are taken on the caller's thread (ServerSettings::
//   ofThisThread) and applied on the work's.
// - A job is one job of one document: create the job, start the document, write it, finish;
//   any failed step after the job was created cancels it, so none stays open (when the call was
//   given up, the cancel is given kCancelTime of its own); the IPP status of the failed step tells
//   what went wrong. The job's libcups calls go through the table CupsApi, so that the step
//   sequence, its clean-up and the messages can be tried against a fake.
#include <QSizeF>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_run.h"

namespace qb {

// The document formats a job is sent in (CUPS_FORMAT_RAW, CUPS_FORMAT_PDF).
inline constexpr const char* kCupsRawFormat = "application/vnd.cups-raw";
inline constexpr const char* kCupsPdfFormat = "application/pdf";

// What a job given up may still spend on cancelling itself.
inline constexpr std::chrono::seconds kCancelTime{10};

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
// The real libcups calls on the connection `http` (an http_t*), for `user` at the server's `port`.
CupsApi realCupsApi(void* http, const std::string& user, int port);

// One job (with `options`, see CupsApi::createJob) of one document in `format` through `api`; a
// failed step after the job was created cancels it. Gives 0 (IPP_STATUS_OK) when every byte went
// out, else the IPP status of the step that failed (IPP_STATUS_ERROR_INTERNAL when it left none).
int cupsJob(const CupsApi& api, const std::string& printer, const std::string& title, const char* format,
            std::string_view bytes, const char* options = "");
// One raw job; true when it went out.
bool cupsRawJob(const CupsApi& api, const std::string& printer, const std::string& title, std::string_view bytes);
// The failure a job's IPP status is told as (an empty printer: NoPrinter).
PrintFailure jobFailure(const std::string& printer, int status);
// The job option asking for paper `paperMm` (its PPD name, such as A4, or Custom.80x73.5mm).
std::string mediaOption(const QSizeF& paperMm);
// One PDF document of pages `paperMm` in size as a page job on `printer`, that size asked for as
// the job's media; false with `error` set (the one-printer text of printFailureText) and
// `failure` when it did not go out.
bool cupsPdfJob(const CupsApi& api, const QString& printer, const QString& title, const QSizeF& paperMm,
                std::string_view pdf, QString* error, PrintFailure* failure = nullptr);

// The server's settings as this thread's libcups has them.
struct ServerSettings {
  std::string host;  // a name, a number or a socket path
  int port = 631;
  int encryption = 0;  // http_encryption_t
  std::string user;
  static ServerSettings ofThisThread();
};

// What one call to the server came to.
struct ServerAnswer {
  PrintServerFault fault = PrintServerFault::None;
  // The IPP status of a job: 0 when it went out; until a job says so, IPP_STATUS_ERROR_INTERNAL.
  int status = 0x0500;
  std::vector<std::string> queues;  // the listing's queue names (UTF-8), in the server's order
  std::string defaultQueue;         // the listing's default queue when asked for, else empty
};

// The queues, and when `askDefault` and there are queues, the server's default queue.
ServerAnswer askQueues(const ServerSettings& server, ServerCall& call, bool askDefault);
// One job of one document (see cupsJob); `status` tells how it went.
ServerAnswer sendDocument(const ServerSettings& server, ServerCall& call, const std::string& printer,
                          const std::string& title, const char* format, const std::string& bytes,
                          const std::string& options);

// CUPS's order of queue names: byte by byte, ASCII letters case aside, bytes as signed chars.
bool queueSortsBefore(const QString& a, const QString& b);
// The default queue as the user set it (LPDEST, PRINTER, the lpoptions files, the user's over the
// system's), or empty.
QString userDefaultQueue();

}  // namespace qb
