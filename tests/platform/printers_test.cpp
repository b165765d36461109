#include "platform/printers.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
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

// What the cashier is told when a stored printer has no queue to print on; a queue found by its
// name elsewhere is taken and said to have moved.
TEST(PrintersTest, AStoredPrinterIsChosenByItsNameAndAGoneOneIsToldByName) {
  const qb::PrinterList list{{"Aaa", "Cashier", "Kitchen"}, 1, qb::PrintServerFault::None};
  const qb::PrinterList none{{}, -1, qb::PrintServerFault::None};
  const qb::PrinterList silent{{}, -1, qb::PrintServerFault::NotAnswering};
  const struct {
    StoredPrinter stored;
    const qb::PrinterList& list;
    QString queue, error;
    bool moved;
  } cases[] = {
      {{1, "Kitchen"}, list, "Kitchen", "", true},
      {{2, "Kitchen"}, list, "Kitchen", "", false},
      {{0, ""}, list, "Aaa", "", false},      // stored before names were kept: by its place
      {{-1, ""}, list, "Cashier", "", false},  // none chosen: the default
      {{2, "Bar"}, list, "", QStringLiteral("列印機 Bar 已不存在, 沒有印出."), false},
      {{-1, ""}, none, "", QStringLiteral("沒有列印機, 無法列印."), false},
      {{2, "Bar"}, silent, "", QStringLiteral("列印伺服器沒有回應, 列印機 Bar 沒有印出."), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.name + " " + std::to_string(c.stored.place));
    const qb::PrinterChoice choice = qb::choosePrinter(c.stored, c.list);
    EXPECT_EQ(choice.queue, c.queue);
    EXPECT_EQ(choice.error, c.error);
    EXPECT_EQ(choice.moved, c.moved);
  }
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

// A print server that takes every connection and never answers: a socket on 127.0.0.1 that
// accepts and holds each connection, reading nothing. One that falls silent at the document
// answers every request of a known length (the listing, Create-Job) with success and job 7, and
// holds the connection unanswered from the first request sent in chunks (the document) on. One
// that trickles answers every request with a header line every 50 ms, never ending it (for 8 s).
class SilentServer {
 public:
  enum Silence { Always, AtDocument, Trickling };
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
        {
          std::lock_guard<std::mutex> lock(mutex_);
          held_.push_back(c);
        }
        if (silence == AtDocument) answerUntilTheDocument(c);
        if (silence == Trickling) trickle(c);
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

  // Answers the requests of connection `c` until one comes in chunks, which stays unanswered.
  static void answerUntilTheDocument(int c) {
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
      if (head.find("chunked") != std::string::npos) return;  // the document: silence
      const std::size_t at = head.find("Content-Length: ");
      const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
      while (in.size() < length)
        if (!more()) return;
      const std::string requestId = in.size() >= 8 ? in.substr(4, 4) : std::string(4, '\0');
      in.erase(0, length);
      const auto attribute = [](char tag, const std::string& name, const std::string& value) {
        return std::string(1, tag) + '\0' + static_cast<char>(name.size()) + name + '\0' +
               static_cast<char>(value.size()) + value;
      };
      const std::string ipp = std::string("\x02\x00\x00\x00", 4) + requestId + '\x01' +
                              attribute('\x47', "attributes-charset", "utf-8") +
                              attribute('\x48', "attributes-natural-language", "en") + '\x02' +
                              attribute('\x21', "job-id", std::string("\0\0\0\x07", 4)) + '\x03';
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                                 std::to_string(ipp.size()) + "\r\n\r\n" + ipp;
      if (::send(c, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
    }
  }

  int listener_ = -1;
  std::string address_;
  std::thread accepting_;
  std::mutex mutex_;
  std::vector<int> held_;
};

// Seconds since `start`.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Against a server that never answers, listing the queues and printing a page each give up once
// the print server's time is over (10 s; the bound here is generous, hanging is the fault) and
// say so, naming the printer; within one run the next job fails at once, without asking again,
// with the same message. A server that cannot be reached fails at once.
TEST(SilentServerTest, ListingAndPrintingGiveUpWithinTheTimeAndSaySo) {
  qbtest::qtApp();
  qb::CupsPrinterSystem cups;
  {
    SilentServer server;
    ServerAddress pointed(server.address());
    auto start = std::chrono::steady_clock::now();
    const qb::PrinterList list = cups.listPrinters();
    EXPECT_LT(secondsSince(start), 20);
    EXPECT_EQ(list.fault, qb::PrintServerFault::NotAnswering);
    EXPECT_TRUE(list.names.isEmpty());
    EXPECT_EQ(list.error(), QStringLiteral("列印伺服器沒有回應, 無法取得列印機清單."));
    EXPECT_GE(server.connections(), 1);

    qb::PrintRun sale;
    qb::MmPage page;
    page.setPageSize(80, 40);
    page.textOut(5, 5, "TOTAL");
    QString error;
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(qb::printPage(page, "Cashier", "Receipt", &error));
    EXPECT_LT(secondsSince(start), 20);
    const QString told = QStringLiteral("列印伺服器沒有回應, 列印機 Cashier 沒有印出.");
    EXPECT_EQ(error, told);
    EXPECT_TRUE(sale.firstTelling(error));
    const int asked = server.connections();
    EXPECT_FALSE(qb::printPage(page, "Kitchen", "Ticket", &error));
    EXPECT_EQ(error, told);
    EXPECT_FALSE(sale.firstTelling(error));  // told once
    EXPECT_FALSE(cups.writeRawJob("Cashier", "\x1B\x70"));
    EXPECT_EQ(cups.listPrinters().fault, qb::PrintServerFault::NotAnswering);
    EXPECT_EQ(server.connections(), asked);
  }
  ServerAddress nowhere("127.0.0.1:9");  // the discard port, where nothing listens
  const qb::PrinterList unreachable = cups.listPrinters();
  EXPECT_EQ(unreachable.fault, qb::PrintServerFault::Unreachable);
  EXPECT_EQ(unreachable.error(), QStringLiteral("無法連接列印伺服器, 無法取得列印機清單."));
}

// A server that lists its queues and takes the job, then falls silent once the document is sent:
// the page is not said to be printed but told as the server's failure, within the time left.
TEST(SilentServerTest, AServerSilentAfterTheDocumentIsToldAsNotAnswering) {
  qbtest::qtApp();
  SilentServer server(SilentServer::AtDocument);
  ServerAddress pointed(server.address());
  qb::CupsPrinterSystem cups;
  qb::PrintRun sale;
  EXPECT_EQ(cups.listPrinters().fault, qb::PrintServerFault::None);
  sale.spendServerTime(qb::PrintRun::kServerTime - std::chrono::seconds(1));  // one second left
  qb::MmPage page;
  page.setPageSize(80, 40);
  page.textOut(5, 5, "TOTAL");
  QString error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(qb::printPage(page, "Cashier", "Receipt", &error));
  EXPECT_LT(secondsSince(start), 20);
  EXPECT_EQ(error, QStringLiteral("列印伺服器沒有回應, 列印機 Cashier 沒有印出."));
  EXPECT_EQ(sale.fault(), qb::PrintServerFault::NotAnswering);
}

// An answer that never ends is given no more than the time left either, however it fails to end:
// a server that trickles a header line at a time, or one silent to the request to encrypt that
// the client set-up requires. With one second left, listing gives up within it.
TEST(SilentServerTest, AnAnswerThatNeverEndsGivesUpWhenTheTimeIsOver) {
  qbtest::qtApp();
  const http_encryption_t before = cupsEncryption();
  const struct {
    SilentServer::Silence silence;
    http_encryption_t encryption;
  } cases[] = {
      {SilentServer::Trickling, before},                // trickles for 8 s
      {SilentServer::Always, HTTP_ENCRYPTION_REQUIRED},  // as "Encryption Required" in client.conf
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.silence));
    SilentServer server(c.silence);
    ServerAddress pointed(server.address());
    cupsSetEncryption(c.encryption);
    qb::PrintRun sale;
    sale.spendServerTime(qb::PrintRun::kServerTime - std::chrono::seconds(1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(qb::CupsPrinterSystem().listPrinters().fault, qb::PrintServerFault::NotAnswering);
    EXPECT_LT(secondsSince(start), 5);
  }
  cupsSetEncryption(before);
}

// The print server's name is looked up within the time left too: a resolver that hangs is given
// up at the deadline (and its late answer dropped), one that answers gives its addresses.
TEST(SilentServerTest, AServerNameIsLookedUpWithinTheTimeLeft) {
  struct Resolver {  // shared with the lookup's thread, which outlives the call
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
  };
  const auto resolver = std::make_shared<Resolver>();
  const auto hanging = [resolver](const std::string&, int) -> void* {
    std::unique_lock<std::mutex> lock(resolver->mutex);
    resolver->released.wait(lock, [&] { return resolver->release; });
    return nullptr;
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(qb::lookUpServerWithin("printserver.example", 631, start + std::chrono::milliseconds(300), hanging),
            nullptr);
  EXPECT_LT(secondsSince(start), 5);
  {
    std::lock_guard<std::mutex> lock(resolver->mutex);
    resolver->release = true;
  }
  resolver->released.notify_all();

  void* found = qb::lookUpServerWithin("127.0.0.1", 631, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  ASSERT_NE(found, nullptr);
  httpAddrFreeList(static_cast<http_addrlist_t*>(found));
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
