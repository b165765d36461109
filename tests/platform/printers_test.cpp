#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "platform/cups_printer_system.h"
#include "platform/ipp_client.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "pdf_tools.h"
#include "platform/mm_page.h"
#include "platform/fonts.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace {

// A CUPS stand-in that records the calls and fails at one chosen step, leaving `failStatus` as
// the last IPP status as libcups does (a cancel leaves its own).
struct FakeCups {
  enum Step { None, Create, Start, Write, Finish };
  Step failAt = None;
  int failStatus = IPP_STATUS_ERROR_INTERNAL;
  QStringList calls;
  std::string written;
  int openJobs = 0;
  int lastError = IPP_STATUS_OK;

  // Whether the step goes through, with the status it leaves.
  bool step(Step s) {
    lastError = failAt == s ? failStatus : IPP_STATUS_OK;
    return failAt != s;
  }

  qb::CupsApi api() {
    qb::CupsApi a;
    a.createJob = [this](const char* printer, const char*, const char* options) {
      calls << QString("create %1 %2").arg(printer, options).trimmed();
      if (!step(Create)) return 0;
      ++openJobs;
      return 42;
    };
    a.startDocument = [this](const char*, int job, const char*, const char* format) {
      calls << QString("start %1 %2").arg(job).arg(format);
      return step(Start);
    };
    a.writeRequestData = [this](const char* data, std::size_t n) {
      calls << QString("write %1").arg(n);
      if (!step(Write)) return false;
      written.append(data, n);
      return true;
    };
    a.finishDocument = [this](const char*) {
      calls << "finish";
      if (!step(Finish)) return false;
      --openJobs;
      return true;
    };
    a.cancelJob = [this](const char*, int job) {
      calls << QString("cancel %1").arg(job);
      lastError = IPP_STATUS_OK;
      --openJobs;
    };
    a.lastError = [this] { return lastError; };
    return a;
  }
};

TEST(RawJobTest, EveryFailedStepCancelsTheJobSoNoneStaysOpen) {
  const std::string kick("\x1B\x70\x00\x19\xFA\x00", 6);
  struct Case {
    FakeCups::Step failAt;
    bool ok;
    QStringList calls;
  } cases[] = {
      {FakeCups::None, true, {"create Bar", "start 42 application/vnd.cups-raw", "write 6", "finish"}},
      {FakeCups::Create, false, {"create Bar"}},
      {FakeCups::Start, false, {"create Bar", "start 42 application/vnd.cups-raw", "cancel 42"}},
      {FakeCups::Write, false, {"create Bar", "start 42 application/vnd.cups-raw", "write 6", "cancel 42"}},
      {FakeCups::Finish, false, {"create Bar", "start 42 application/vnd.cups-raw", "write 6", "finish", "cancel 42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failAt));
    FakeCups cups;
    cups.failAt = c.failAt;
    EXPECT_EQ(qb::cupsRawJob(cups.api(), "Bar", "My Document", kick), c.ok);
    EXPECT_EQ(cups.calls, c.calls);
    EXPECT_EQ(cups.openJobs, 0);
    if (c.ok) {
      EXPECT_EQ(cups.written, kick);
    }
  }
  FakeCups cups;
  EXPECT_FALSE(qb::cupsRawJob(cups.api(), "", "My Document", kick));
  EXPECT_TRUE(cups.calls.isEmpty());
}

// A page job goes to CUPS as one PDF document; the step that fails and its IPP status decide what
// the cashier is told, always naming the printer, and a created job is cancelled.
TEST(PdfJobTest, AJobTheQueueRefusesIsToldByNameAndCancelled) {
  const std::string pdf = "%PDF-1.4 page";
  const QString refused = QStringLiteral("列印機 Bar 不接受列印工作, 沒有印出.");
  const QString failed = QStringLiteral("無法列印: Bar");
  const struct {
    FakeCups::Step failAt;
    int status;
    QString error;  // empty: the job went out
  } cases[] = {
      {FakeCups::None, IPP_STATUS_OK, ""},
      {FakeCups::Create, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, refused},
      {FakeCups::Create, IPP_STATUS_ERROR_NOT_FOUND, QStringLiteral("列印機 Bar 已不存在, 沒有印出.")},  // removed since listed
      {FakeCups::Create, IPP_STATUS_ERROR_INTERNAL, failed},   // no scheduler to ask
      {FakeCups::Start, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, failed},
      {FakeCups::Write, IPP_STATUS_OK, failed},  // a broken connection leaves no IPP status
      {FakeCups::Finish, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("step %1 status %2").arg(c.failAt).arg(c.status, 0, 16).toStdString());
    FakeCups cups;
    cups.failAt = c.failAt;
    cups.failStatus = c.status;
    QString error;
    EXPECT_EQ(qb::cupsPdfJob(cups.api(), "Bar", QStringLiteral("收據"), QSizeF(80, 73.5), pdf, &error),
              c.error.isEmpty());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(cups.openJobs, 0);
    EXPECT_EQ(cups.calls.value(0), "create Bar media=Custom.80x73.5mm");
    EXPECT_EQ(cups.calls.contains("start 42 application/pdf"), c.failAt != FakeCups::Create);
    EXPECT_EQ(cups.calls.contains("cancel 42"), c.failAt != FakeCups::None && c.failAt != FakeCups::Create);
    if (c.error.isEmpty()) {
      EXPECT_EQ(cups.written, pdf);
    }
  }
  FakeCups a4;
  EXPECT_TRUE(qb::cupsPdfJob(a4.api(), "Bar", "Report", QSizeF(210, 297), pdf, nullptr));
  EXPECT_EQ(a4.calls.value(0), "create Bar media=A4");  // a named size by its name

  FakeCups cups;
  QString error;
  EXPECT_FALSE(qb::cupsPdfJob(cups.api(), "", "x", QSizeF(210, 297), pdf, &error));
  EXPECT_EQ(error, QStringLiteral("沒有列印機, 無法列印."));
  EXPECT_TRUE(cups.calls.isEmpty());
}

TEST(PrintersTest, APageIsPrintedFullPageAtItsExactSizeWithTextWhereItWasPut) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  qb::PdfPrinterSystem sys(QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen"}, 0);
  qb::PrinterSystemScope scope(sys);

  qb::MmPage page;
  QFont f(qb::mingFamily());
  f.setPointSizeF(10);
  page.setFont(f);
  page.textOut(20, 10, QStringLiteral("漢堡 12.00X3"));
  page.setFontSize(20);
  page.textOut(5, 30, "TOTAL");
  page.line(2, 50, 70, 50);
  page.textBox(QRectF(40, 60, 30, 6), "36.00", Qt::AlignRight | Qt::AlignVCenter);
  page.setPageSize(80, 73.5);  // fixed at the end
  QString error;
  ASSERT_TRUE(qb::printPage(page, "Kitchen", "Receipt", &error)) << error.toStdString();
  ASSERT_EQ(sys.jobs.size(), 1u);
  EXPECT_EQ(sys.jobs[0].printer, "Kitchen");
  const QString pdf = sys.jobs[0].pdfFile;
  const QSizeF size = qbtest::pdfPageSizeMm(pdf);
  EXPECT_NEAR(size.width(), 80, 0.2);
  EXPECT_NEAR(size.height(), 73.5, 0.2);

  const auto words = qbtest::pdfWords(pdf);
  const qbtest::PdfWord* burger = qbtest::findWord(words, QStringLiteral("漢堡"));
  ASSERT_NE(burger, nullptr) << qbtest::pdfText(pdf).toStdString();
  EXPECT_NEAR(burger->xMin, 20, 0.5);
  EXPECT_NEAR(burger->yMin, 10, 1.0);
  const qbtest::PdfWord* total = qbtest::findWord(words, "TOTAL");
  ASSERT_NE(total, nullptr);
  EXPECT_NEAR(total->xMin, 5, 0.6);
  // 20 points are about 7 mm high; the box is measured like the page measured it.
  page.setFont(f);
  page.setFontSize(20);
  EXPECT_NEAR(total->xMax - total->xMin, page.textWidth("TOTAL"), 0.8);
  const qbtest::PdfWord* amount = qbtest::findWord(words, "36.00");
  ASSERT_NE(amount, nullptr);
  EXPECT_NEAR(amount->xMax, 70, 0.6);  // right-aligned in its box

  sys.failPrinting = true;
  EXPECT_FALSE(qb::printPage(page, "Cashier", "Receipt", &error));
  EXPECT_EQ(error, QStringLiteral("無法列印: Cashier"));
  EXPECT_EQ(sys.jobs.size(), 1u);
}

// Runs a CUPS command line tool in the C locale; false when it could not run or failed, with what
// it said. Only its exit status tells what happened: its words are not read.
bool runCups(const QString& program, const QStringList& args, QString* said = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  p.setProcessEnvironment(env);
  p.start(program, args);
  const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (said) *said = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
  return ok;
}

// Removes the queues of earlier runs that were killed before their clean-up (at a time limit):
// "qbtest_<pid>" of a process that no longer exists.
void removeLeftTestQueues(const QStringList& queues) {
  static const QRegularExpression testQueue(QStringLiteral("^qbtest_(\\d+)$"));
  for (const QString& queue : queues) {
    const QRegularExpressionMatch m = testQueue.match(queue);
    if (m.hasMatch() && ::kill(static_cast<pid_t>(m.captured(1).toInt()), 0) == -1 && errno == ESRCH)
      runCups("lpadmin", {"-x", queue});
  }
}

// A queue of the system's CUPS scheduler printing to /dev/null, made for this test and removed at
// the end even when it fails (and by the next run when this one is killed): its page job goes out,
// and once it refuses jobs, or is gone, the cashier is told by its name.
TEST(CupsQueueTest, ARealQueueTakesAPageJobAndOnceItRefusesJobsItIsToldByName) {
  qbtest::qtApp();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a CUPS queue";
  QString said;
  if (!runCups("lpstat", {"-o"}, &said))  // a request only a running scheduler answers
    GTEST_SKIP() << "no CUPS scheduler runs: " << said.toStdString();
  removeLeftTestQueues(qb::CupsPrinterSystem().listPrinters().names);
  const QString name = QStringLiteral("qbtest_%1").arg(::getpid());
  struct Removed {
    QString name;
    ~Removed() { runCups("lpadmin", {"-x", name}); }
  } removed{name};
  if (!runCups("lpadmin", {"-p", name, "-v", "file:///dev/null", "-E"}, &said))
    GTEST_SKIP() << "no CUPS queue could be made: " << said.toStdString();

  qb::CupsPrinterSystem cups;
  const qb::PrinterList list = cups.listPrinters();
  EXPECT_EQ(list.fault, qb::PrintServerFault::None);
  EXPECT_TRUE(list.names.contains(name));
  qb::PageJob job;
  job.printer = name;
  job.title = QStringLiteral("收據");
  job.paperMm = QSizeF(80, 60);
  job.drawPage = [](QPainter& p, int, double dotsPerMm) { p.drawText(QPointF(5, 10) * dotsPerMm, "TOTAL"); };
  QString error;
  EXPECT_TRUE(cups.printPages(job, &error)) << error.toStdString();

  ASSERT_TRUE(runCups("cupsreject", {"-r", "closed", name}, &said)) << said.toStdString();
  EXPECT_FALSE(cups.printPages(job, &error));
  EXPECT_EQ(error, QStringLiteral("列印機 %1 不接受列印工作, 沒有印出.").arg(name));

  ASSERT_TRUE(runCups("lpadmin", {"-x", name}, &said)) << said.toStdString();
  EXPECT_FALSE(cups.printPages(job, &error));
  EXPECT_EQ(error, QStringLiteral("列印機 %1 已不存在, 沒有印出.").arg(name));
  EXPECT_FALSE(cups.listPrinters().names.contains(name));
}

// libcups pointed at another print server while the object lives: CUPS_SERVER, as libcups reads it.
class ServerAddress {
 public:
  explicit ServerAddress(const std::string& address) {
    if (const char* before = std::getenv("CUPS_SERVER")) before_ = before;
    ::setenv("CUPS_SERVER", address.c_str(), 1);
    cupsSetServer(nullptr);  // libcups reads the address again
  }
  ~ServerAddress() {
    if (before_)
      ::setenv("CUPS_SERVER", before_->c_str(), 1);
    else
      ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }

 private:
  std::optional<std::string> before_;
};

// Print servers that fail in the ways a shop meets, on a socket on 127.0.0.1:
// - Always: takes every connection and never answers (reads nothing);
// - HostGoneAtDocument: answers every request of a known length (the listing, Create-Job) with
//   success and job 7, until a request comes in chunks (the document); from then on, as a host
//   switched off, nothing answers, neither that connection nor any new one;
// - CloseThenTrickle: answers the first connection's request with "Connection: close", and every
//   later connection a header line every 50 ms, never ending it (for 8 s);
// - Trickling: answers every connection a header line at a time (as an encryption upgrade
//   answered a little at a time, with the client set-up requiring encryption);
// - SlowAnswers: answers every request as HostGoneAtDocument does, each 1.5 s late, and keeps the
//   IPP operation of every request (operations()).
class SilentServer {
 public:
  enum Silence { Always, HostGoneAtDocument, CloseThenTrickle, Trickling, SlowAnswers };
  explicit SilentServer(Silence silence = Always) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "no listening socket";
    address_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    accepting_ = std::thread([this, silence] {
      for (int c; (c = ::accept(listener_, nullptr, nullptr)) >= 0;) {
        int count;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          held_.push_back(c);
          count = static_cast<int>(held_.size());
        }
        if (silence == HostGoneAtDocument && !gone_) answerUntilTheDocument(c, false);
        if (silence == SlowAnswers) answerUntilTheDocument(c, false, std::chrono::milliseconds(1500));
        if (silence == CloseThenTrickle && count == 1) answerUntilTheDocument(c, true);
        if ((silence == CloseThenTrickle && count > 1) || silence == Trickling) trickle(c);
      }
    });
  }
  ~SilentServer() {
    ::shutdown(listener_, SHUT_RDWR);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int c : held_) ::shutdown(c, SHUT_RDWR);
    }
    accepting_.join();
    ::close(listener_);
    for (int c : held_) ::close(c);
  }
  const std::string& address() const { return address_; }
  int connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(held_.size());
  }
  std::vector<int> operations() {
    std::lock_guard<std::mutex> lock(mutex_);
    return operations_;
  }

 private:
  static void trickle(int c) {
    char buffer[4096];
    if (::recv(c, buffer, sizeof buffer, 0) <= 0) return;
    std::string line = "HTTP/1.1 200 OK\r\n";
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8) &&
           ::send(c, line.data(), line.size(), MSG_NOSIGNAL) > 0) {
      line = "X-Wait: 1\r\n";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // Answers the requests of connection `c` until one comes in chunks, which stays unanswered (and
  // the host is gone); with `closing`, answers one request saying that the connection closes.
  void answerUntilTheDocument(int c, bool closing, std::chrono::milliseconds late = {}) {
    std::string in;
    const auto more = [&] {
      char buffer[4096];
      const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
      return n > 0;
    };
    for (;;) {
      std::size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos)
        if (!more()) return;
      const std::string head = in.substr(0, end);
      in.erase(0, end + 4);
      if (head.find("chunked") != std::string::npos) {  // the document: the host goes
        {
          std::lock_guard<std::mutex> lock(mutex_);
          operations_.push_back(0x0006);  // Send-Document
        }
        gone_ = true;
        return;
      }
      const std::size_t at = head.find("Content-Length: ");
      const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
      while (in.size() < length)
        if (!more()) return;
      const std::string requestId = in.size() >= 8 ? in.substr(4, 4) : std::string(4, '\0');
      if (in.size() >= 4) {
        std::lock_guard<std::mutex> lock(mutex_);
        operations_.push_back(static_cast<unsigned char>(in[2]) << 8 | static_cast<unsigned char>(in[3]));
      }
      in.erase(0, length);
      std::this_thread::sleep_for(late);
      const auto attribute = [](char tag, const std::string& name, const std::string& value) {
        return std::string(1, tag) + '\0' + static_cast<char>(name.size()) + name + '\0' +
               static_cast<char>(value.size()) + value;
      };
      const std::string ipp = std::string("\x02\x00\x00\x00", 4) + requestId + '\x01' +
                              attribute('\x47', "attributes-charset", "utf-8") +
                              attribute('\x48', "attributes-natural-language", "en") + '\x02' +
                              attribute('\x21', "job-id", std::string("\0\0\0\x07", 4)) + '\x03';
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n" +
                                 std::string(closing ? "Connection: close\r\n" : "") +
                                 "Content-Length: " + std::to_string(ipp.size()) + "\r\n\r\n" + ipp;
      if (::send(c, answer.data(), answer.size(), MSG_NOSIGNAL) < 0 || closing) return;
    }
  }

  int listener_ = -1;
  std::string address_;
  std::thread accepting_;
  std::mutex mutex_;
  std::vector<int> held_;
  std::vector<int> operations_;
  std::atomic<bool> gone_{false};
};

// Seconds since `start`.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A sale's printing, the list, a receipt and a kitchen ticket in one run, against every server
// that fails: the run is back within its time (two seconds are left to it here; the bound is
// generous, hanging is the fault), every job false with its message naming its printer, and the
// run tells one message naming both. Once the server failed, nothing asks it again.
TEST(SilentServerTest, ASalesPrintingIsBackWithinItsTimeWhateverTheServerDoes) {
  qbtest::qtApp();
  const http_encryption_t before = cupsEncryption();
  const QString silent = QStringLiteral("列印伺服器沒有回應");
  const QString unreachable = QStringLiteral("無法連接列印伺服器");
  const struct {
    const char* name;
    std::optional<SilentServer::Silence> server;  // none: a closed port
    http_encryption_t encryption;
    const QString& told;
  } cases[] = {
      {"accepts and never answers", SilentServer::Always, before, silent},
      {"host gone once a document starts", SilentServer::HostGoneAtDocument, before, silent},
      {"close, then trickle", SilentServer::CloseThenTrickle, before, silent},
      {"a trickled encryption upgrade", SilentServer::Trickling, HTTP_ENCRYPTION_REQUIRED, silent},
      {"a closed port", std::nullopt, before, unreachable},
  };
  qb::MmPage page;
  page.setPageSize(80, 40);
  page.textOut(5, 5, "TOTAL");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<SilentServer> server;
    if (c.server) server.emplace(*c.server);
    ServerAddress pointed(server ? server->address() : "127.0.0.1:9");  // the discard port: nothing listens
    cupsSetEncryption(c.encryption);
    qb::CupsPrinterSystem cups;
    qb::PrinterSystemScope installed(cups);
    qb::PrintRun sale;
    sale.spendServerTime(qb::PrintRun::kServerTime - std::chrono::seconds(2));
    const auto start = std::chrono::steady_clock::now();
    const qb::PrinterList list = qb::listPrinters();
    QString receipt, ticket;
    EXPECT_FALSE(qb::printPage(page, "Cashier", "Receipt", &receipt));
    EXPECT_FALSE(qb::printPage(page, "Kitchen", "Ticket", &ticket));
    EXPECT_LT(secondsSince(start), 6);
    EXPECT_EQ(receipt, c.told + QStringLiteral(", 列印機 Cashier 沒有印出."));
    EXPECT_EQ(ticket, c.told + QStringLiteral(", 列印機 Kitchen 沒有印出."));
    EXPECT_EQ(sale.untold(), QStringList{c.told + QStringLiteral(", 列印機 Cashier, Kitchen 沒有印出.")});
    EXPECT_TRUE(sale.untold().isEmpty());  // told once
    if (list.fault != qb::PrintServerFault::None) {
      EXPECT_EQ(list.error(), c.told + QStringLiteral(", 無法取得列印機清單."));
    }
    if (server) {
      const int asked = server->connections();
      EXPECT_FALSE(cups.writeRawJob("Cashier", "\x1B\x70"));
      EXPECT_EQ(cups.listPrinters().fault, sale.fault());
      EXPECT_EQ(server->connections(), asked);  // a failed server is not asked again in the run
    }
  }
  cupsSetEncryption(before);
}

// A job whose answer comes after the caller stopped waiting goes no further: no document is sent,
// the job is cancelled, so the queue holds no job open and nothing prints after the cashier was told
// that it did not.
TEST(SilentServerTest, AJobGivenUpIsCancelledNotSent) {
  qbtest::qtApp();
  SilentServer server(SilentServer::SlowAnswers);
  ServerAddress pointed(server.address());
  qb::CupsPrinterSystem cups;
  qb::PrinterSystemScope installed(cups);
  qb::MmPage page;
  page.setPageSize(80, 40);
  page.textOut(5, 5, "TOTAL");
  {
    qb::PrintRun sale;
    sale.spendServerTime(qb::PrintRun::kServerTime - std::chrono::seconds(1));
    QString error;
    EXPECT_FALSE(qb::printPage(page, "Cashier", "Receipt", &error));
    EXPECT_EQ(error, QStringLiteral("列印伺服器沒有回應, 列印機 Cashier 沒有印出."));
  }
  const auto start = std::chrono::steady_clock::now();
  while (server.operations().size() < 2 && secondsSince(start) < 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.operations(), (std::vector<int>{IPP_OP_CREATE_JOB, IPP_OP_CANCEL_JOB}));
}

// Work given up is left to end on its own: the caller is back at the deadline with the run's
// fault, the work's late result goes nowhere, and the next call of the run runs nothing.
TEST(PrintRunTest, WorkGivenUpEndsOnItsOwnAndItsLateResultIsIgnored) {
  struct Hold {  // shared with the work's thread, which outlives the call
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false, ended = false;
  };
  const auto hold = std::make_shared<Hold>();
  const auto result = std::make_shared<int>(0);
  const auto start = std::chrono::steady_clock::now();
  {
    qb::PrintRun run;
    run.spendServerTime(qb::PrintRun::kServerTime - std::chrono::milliseconds(300));
    EXPECT_FALSE(run.awaitServer([hold, result](qb::ServerCall& call) {
      std::unique_lock<std::mutex> lock(hold->mutex);
      hold->changed.wait(lock, [&] { return hold->release; });
      EXPECT_TRUE(call.givenUp());
      *result = 1;
      hold->ended = true;
      hold->changed.notify_all();
    }));
    EXPECT_LT(secondsSince(start), 5);
    EXPECT_EQ(run.fault(), qb::PrintServerFault::NotAnswering);
    EXPECT_EQ(run.serverTimeLeft(), std::chrono::milliseconds(0));
    bool ran = false;
    EXPECT_FALSE(run.awaitServer([&ran](qb::ServerCall&) { ran = true; }));
    EXPECT_FALSE(ran);
  }
  std::unique_lock<std::mutex> lock(hold->mutex);
  hold->release = true;
  hold->changed.notify_all();
  hold->changed.wait(lock, [&] { return hold->ended; });
  EXPECT_EQ(*result, 1);  // written where the work's owner left it, after the run was gone

  qb::PrintRun next;  // work that ends in time gives its result
  int answer = 0;
  EXPECT_TRUE(next.awaitServer([&answer](qb::ServerCall& call) { answer = call.givenUp() ? -1 : 42; }));
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(next.fault(), qb::PrintServerFault::None);
}

// A run held beyond one call (a sale's) is in use while a run joins it or puts it aside; a run of
// its own in the middle of it keeps its own failures, and the held one is current again after.
TEST(PrintRunTest, ARunAloneInTheMiddleOfAnotherKeepsItsOwnAndGivesItBack) {
  auto sale = std::make_unique<qb::PrintRun>();
  EXPECT_FALSE(sale->inUse());
  {
    qb::PrintRun copy;
    EXPECT_TRUE(sale->inUse());
    copy.failed(qb::PrintFailure::Gone, "KITCHEN");
  }
  {
    qb::PrintRun f11(qb::PrintRun::kAlone);
    EXPECT_TRUE(sale->inUse());
    EXPECT_EQ(&qb::PrintRun::current(), &f11);
    qb::PrintRun ticket;  // joins the one of its own
    ticket.failed(qb::PrintFailure::Refused, "BAR");
    ticket.note(QStringLiteral("收據圖案無法讀取, 列印時略去."));
    EXPECT_EQ(f11.untold(), (QStringList{QStringLiteral("列印機 BAR 不接受列印工作, 沒有印出."),
                                         QStringLiteral("收據圖案無法讀取, 列印時略去.")}));
  }
  EXPECT_FALSE(sale->inUse());
  EXPECT_EQ(&qb::PrintRun::current(), sale.get());
  EXPECT_EQ(sale->untold(), QStringList{QStringLiteral("列印機 KITCHEN 已不存在, 沒有印出.")});
  sale.reset();
  EXPECT_FALSE(qb::PrintRun::isOpen());
}

// What a run tells: one message a kind of failure, naming each printer of it once in the order met,
// and a kind told is not told again in the run.
TEST(PrintRunTest, EachKindIsToldOnceNamingEveryPrinterOfIt) {
  qb::PrintRun sale;
  {
    qb::PrintRun copy;  // joins the sale's run
    EXPECT_TRUE(copy.joined());
    EXPECT_EQ(copy.failed(qb::PrintFailure::Gone, "KITCHEN"), QStringLiteral("列印機 KITCHEN 已不存在, 沒有印出."));
    copy.failed(qb::PrintFailure::Cut, "PDF");
    copy.failed(qb::PrintFailure::Gone, "BAR");
    copy.failed(qb::PrintFailure::Gone, "KITCHEN");
  }
  EXPECT_FALSE(sale.joined());
  EXPECT_EQ(sale.untold(), (QStringList{QStringLiteral("列印機 KITCHEN, BAR 已不存在, 沒有印出."),
                                        QStringLiteral("紙張太窄, 列印機 PDF 的收據印不全.")}));
  sale.failed(qb::PrintFailure::Gone, "OTHER");
  sale.failed(qb::PrintFailure::Refused, "PDF");
  EXPECT_EQ(sale.untold(), QStringList{QStringLiteral("列印機 PDF 不接受列印工作, 沒有印出.")});
  sale.failed(qb::PrintFailure::NoPrinter, "");
  sale.failed(qb::PrintFailure::NotAnswering, "");
  EXPECT_EQ(sale.untold(), (QStringList{QStringLiteral("沒有列印機, 無法列印."),
                                        QStringLiteral("列印伺服器沒有回應, 沒有印出.")}));
}

TEST(MmPageTest, MeasuresInMillimetresIndependentOfTheDeviceAndClearKeepsTheSize) {
  qbtest::qtApp();
  qb::MmPage page;
  QFont f(qb::mingFamily());
  f.setPointSizeF(10);
  page.setFont(f);
  const double w10 = page.textWidth(QStringLiteral("漢堡"));
  const double h10 = page.textHeight("x");
  page.setFontSize(20);
  EXPECT_NEAR(page.textWidth(QStringLiteral("漢堡")), 2 * w10, 0.1);
  // Two Chinese characters of a 10-point Ming face are about 2 x 10 points wide.
  EXPECT_NEAR(w10, 2 * 10 * qb::MmPage::kMmPerPoint, 0.4);
  EXPECT_GT(h10, 10 * qb::MmPage::kMmPerPoint * 0.9);
  page.textOut(1, 1, "a");
  page.setPageSize(58, 100);
  page.clear();
  EXPECT_TRUE(page.items().empty());
  EXPECT_EQ(page.pageWidth(), 58);
}

}  // namespace
