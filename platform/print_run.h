#pragma once
// PrintRun: print work that the user sees as one action (a sale's receipts, tickets, copies and
// drawer kick; a sample; a preview's print; a sales summary), the time the print server is given
// for it, and what is told of it.
//
// Contract:
// - Time: the server is given kServerTime in all a run. Every talk with it (the list, the
//   default, each step of a job, a cancel) runs off the caller's thread (awaitServer); the caller
//   waits at most the time the run has left, and only that waiting is spent from the run
//   (painting and the reading of a message are not). Work given up goes on by itself on its own
//   thread, owning what it uses, and its late result is ignored; it ends on its own.
// - Faults: when the server did not answer in time, or could not be reached, the run keeps that
//   fault, and every later call of the run fails at once without asking the server again.
// - Failures: each job that printed nothing, or printed cut, is recorded (failed()) with its
//   kind and printer; untold() gives what is to be told of them: one message a kind, naming every
//   printer of that kind once, in the order first met (e.g. "列印伺服器沒有回應, 列印機 PDF,
//   KITCHEN 沒有印出."). A kind told is not told again in the same run.
// - Runs nest: a run made while another is open on the same thread joins it (the outermost one is
//   current()); joined() tells a joined one, so that only the outermost tells. A run made alone
//   (kAlone) puts the open one aside while it lasts. A run must outlast every run that joined it
//   or put it aside (inUse()).
// - Threads: a run belongs to its thread (the screen's); nothing of it is touched by the work
//   it waits for.
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace qb {

enum class PrintServerFault { None, NotAnswering, Unreachable };

// Why a job printed nothing, or printed cut.
enum class PrintFailure {
  NoPrinter,     // "沒有列印機, 無法列印."
  Gone,          // "列印機 <names> 已不存在, 沒有印出."
  Refused,       // "列印機 <names> 不接受列印工作, 沒有印出."
  NotAnswering,  // "列印伺服器沒有回應, 列印機 <names> 沒有印出."
  Unreachable,   // "無法連接列印伺服器, 列印機 <names> 沒有印出."
  Cut,           // "紙張太窄, 列印機 <names> 的收據印不全."
  Other,         // "無法列印: <names>"
};

// What is said of `failure` on the printers `printers` (joined by ", "; none: without the names).
QString printFailureText(PrintFailure failure, const QStringList& printers);
// The failure a server fault is told as.
PrintFailure failureOf(PrintServerFault fault);

// One call to the print server, as the work on its own thread sees it.
class ServerCall {
 public:
  explicit ServerCall(std::chrono::steady_clock::time_point until)
      : until_(until), workUntil_(until.time_since_epoch().count()) {}
  // When the caller stops waiting.
  std::chrono::steady_clock::time_point until() const { return until_; }
  // Whether the work's own time is over (the caller's, unless the work was given more).
  bool over() const { return std::chrono::steady_clock::now() >= workUntil(); }
  int msLeft() const;
  // The caller no longer waits: whatever the work gives is ignored.
  bool givenUp() const { return givenUp_.load(); }
  void giveUp() { givenUp_.store(true); }
  // Lets the work go on for `more` past the caller's time (a step whose outcome must be known to
  // clean up after it, such as the creation of a job to cancel), or back to the caller's time.
  void givePastTheCaller(std::chrono::steady_clock::duration more) { setWorkUntil(until_ + more); }
  void keepToTheCaller() { setWorkUntil(until_); }
  // Lets work that was given up clean up after itself (cancel a job it created) within `more` from now.
  void giveMore(std::chrono::steady_clock::duration more) {
    setWorkUntil(std::max(workUntil(), std::chrono::steady_clock::now() + more));
  }

 private:
  std::chrono::steady_clock::time_point workUntil() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(workUntil_.load()));
  }
  void setWorkUntil(std::chrono::steady_clock::time_point t) { workUntil_.store(t.time_since_epoch().count()); }

  const std::chrono::steady_clock::time_point until_;
  std::atomic<std::chrono::steady_clock::rep> workUntil_;
  std::atomic<bool> givenUp_{false};
};

class PrintRun {
 public:
  static constexpr std::chrono::milliseconds kServerTime{10000};

  PrintRun();
  // A run of its own even while another is open (a print asked for in the middle of a sale): it
  // is current() until it ends, and the other one is current() again after.
  enum Alone { kAlone };
  explicit PrintRun(Alone);
  ~PrintRun();
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  // The run open on this thread (the outermost of the joined ones); only while one is open.
  static PrintRun& current();
  static bool isOpen();
  // Whether this object joined a run that was open already.
  bool joined() const { return outer_ != nullptr; }
  // Whether a run on this thread joined this one or put it aside and still lasts: a run held
  // beyond one call (a sale's) is ended only when it is not in use.
  bool inUse() const { return users_ > 0; }

  std::chrono::milliseconds serverTimeLeft() const;
  void spendServerTime(std::chrono::steady_clock::duration time);

  // Runs `work` on a thread of its own and waits for it at most the time left (see the contract):
  // true when it ended within it. When not, the run's fault becomes NotAnswering, the call is
  // given up (work.givenUp()) and false is given at once; `work` must own, by value or shared,
  // everything it touches, and hand its result back through something it shares with the caller.
  // With a fault already, or no time left, nothing runs. Work that throws gives nothing: false,
  // with the run's fault Unreachable.
  bool awaitServer(std::function<void(ServerCall& call)> work);

  PrintServerFault fault() const { return fault_; }
  // Records that the server failed (the first fault stays).
  void fail(PrintServerFault fault);
  // Records that a job on `printer` printed nothing, or printed cut; gives its own message.
  QString failed(PrintFailure failure, const QString& printer);
  // Records a message of the printing that is not a job's failure, to be told with them.
  void note(const QString& message);
  // The messages of the failures recorded and not told yet (see the contract); they count as told.
  QStringList untold();
 private:
  // Whether `message` is yet to be told in this run: true the first time, false ever after.
  bool firstTelling(const QString& message);

  struct Failed {
    PrintFailure failure;
    QStringList printers;
    bool told = false;
    QString note;  // a message of its own (note()), told as it is
  };

  PrintRun* outer_;
  PrintRun* aside_ = nullptr;  // the run put aside by one of its own
  int users_ = 0;              // runs that joined this one or put it aside, still lasting
  std::chrono::steady_clock::duration left_ = kServerTime;
  PrintServerFault fault_ = PrintServerFault::None;
  std::vector<Failed> failed_;
  QSet<QString> told_;
};

}  // namespace qb
