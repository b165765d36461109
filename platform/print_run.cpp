/*
 * Implements print runs with a thread-local pointer to the run open on the thread. A later run
 * either joins it, forwarding every call to the outer run, or, when made alone, puts it aside
 * until it ends. Only the outermost run holds the remaining server time, the first fault and the
 * recorded failures. awaitServer() runs server work on a detached thread and waits on a condition
 * variable for at most the time left, spending only the time waited. Failures are merged by kind
 * as they are recorded, and untold() turns them into messages, each distinct text told once a run.
 */
#include "platform/print_run.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

// Kept per thread, so runs on different threads never see each other.
thread_local PrintRun* openRun = nullptr;

}  // namespace

QString printFailureText(PrintFailure failure, const QStringList& printers) {
  const QString names = printers.join(QStringLiteral(", "));
  // Used for the server faults: with no names, only the lead and ", 沒有印出." remain.
  const auto onPrinters = [&](const QString& lead, const QString& tail) {
    return names.isEmpty() ? lead + QStringLiteral(", 沒有印出.")
                           : QStringLiteral("%1, 列印機 %2 %3").arg(lead, names, tail);
  };
  switch (failure) {
    case PrintFailure::NoPrinter: return QStringLiteral("沒有列印機, 無法列印.");
    case PrintFailure::Gone: return QStringLiteral("列印機 %1 已不存在, 沒有印出.").arg(names);
    case PrintFailure::Refused: return QStringLiteral("列印機 %1 不接受列印工作, 沒有印出.").arg(names);
    case PrintFailure::NotAnswering:
      return onPrinters(QStringLiteral("列印伺服器沒有回應"), QStringLiteral("沒有印出."));
    case PrintFailure::Unreachable: return onPrinters(QStringLiteral("無法連接列印伺服器"), QStringLiteral("沒有印出."));
    case PrintFailure::Cut: return QStringLiteral("紙張太窄, 列印機 %1 的收據印不全.").arg(names);
    case PrintFailure::Other: break;
  }
  // Other ends here, as does any value the switch does not return for.
  return QStringLiteral("無法列印: ") + names;
}

// Every fault other than Unreachable, None included, maps to NotAnswering.
PrintFailure failureOf(PrintServerFault fault) {
  return fault == PrintServerFault::Unreachable ? PrintFailure::Unreachable : PrintFailure::NotAnswering;
}

// Measured against the work's own deadline, so time given past the caller counts; the result is
// clamped at 0 once that deadline has passed.
int ServerCall::msLeft() const {
  return static_cast<int>(std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(workUntil() - Clock::now()).count()));
}

// When joining, only the outer run's user count changes, and openRun keeps pointing at the
// outermost run.
PrintRun::PrintRun() : outer_(openRun) {
  if (outer_)
    ++outer_->users_;
  else
    openRun = this;
}

// The run put aside counts this one as a user, so it must outlast it; outer_ is null, so this run
// keeps its own time, fault and failures.
PrintRun::PrintRun(Alone) : outer_(nullptr), aside_(openRun) {
  if (aside_) ++aside_->users_;
  openRun = this;
}

// The run put aside is restored only when this run is the current one; a joined run never became
// current, so it leaves openRun alone.
PrintRun::~PrintRun() {
  if (outer_) --outer_->users_;
  if (aside_) --aside_->users_;
  if (openRun == this) openRun = aside_;
}

// Dereferences openRun, so a run must be open (isOpen()).
PrintRun& PrintRun::current() { return *openRun; }

bool PrintRun::isOpen() { return openRun != nullptr; }

std::chrono::milliseconds PrintRun::serverTimeLeft() const {
  if (outer_) return outer_->serverTimeLeft();
  return std::chrono::duration_cast<std::chrono::milliseconds>(left_);
}

void PrintRun::spendServerTime(Clock::duration time) {
  if (outer_) return outer_->spendServerTime(time);
  // Clamped at zero, so a wait that overran leaves no time rather than a negative one.
  left_ = std::max(left_ - time, Clock::duration::zero());
}

bool PrintRun::awaitServer(std::function<void(ServerCall& call)> work) {
  if (outer_) return outer_->awaitServer(std::move(work));
  if (fault_ != PrintServerFault::None) return false;
  if (left_ <= Clock::duration::zero()) {
    fail(PrintServerFault::NotAnswering);
    return false;
  }
  // What the caller and the work share; the work's thread keeps it for as long as it runs.
  struct Shared {
    explicit Shared(Clock::time_point until) : call(until) {}
    ServerCall call;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool threw = false;  // the work ended by an exception: it gave nothing
  };
  const Clock::time_point start = Clock::now();
  // The deadline is fixed at the start plus the time left; the shared state is held by the thread
  // too, so it lives on if the work is given up.
  const auto shared = std::make_shared<Shared>(start + left_);
  try {
    // The thread owns a copy of the shared_ptr and the moved work, so once it is detached nothing
    // in this frame is touched.
    std::thread([shared, work = std::move(work)] {
      bool threw = false;
      try {
        work(shared->call);
      } catch (...) {
        threw = true;
      }
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->threw = threw;
      shared->finished = true;
      shared->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {  // no thread to be had: the server is not asked
    fail(PrintServerFault::Unreachable);
    return false;
  }
  bool inTime, threw;
  {
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The result is false only if finished is still false at the deadline; giveUp() is called
    // under the same lock, so the work's late result cannot change what the caller decided.
    inTime = shared->done.wait_until(lock, shared->call.until(), [&] { return shared->finished; });
    threw = shared->threw;
    if (!inTime) shared->call.giveUp();
  }
  // Only the time actually waited is spent: a call that waited 3 s of 10 s leaves 7 s for the rest
  // of the run.
  spendServerTime(Clock::now() - start);
  if (!inTime) fail(PrintServerFault::NotAnswering);
  if (threw) fail(PrintServerFault::Unreachable);  // whatever went wrong, the server was not asked
  return inTime && !threw;
}

void PrintRun::fail(PrintServerFault fault) {
  if (outer_) return outer_->fail(fault);
  if (fault_ == PrintServerFault::None) fault_ = fault;
}

// Only plain failures are merged, never notes. A later failure of a kind already recorded adds its
// printer once, but only while that kind is still untold; after that the printer is dropped. The
// message returned names only this printer.
QString PrintRun::failed(PrintFailure failure, const QString& printer) {
  if (outer_) return outer_->failed(failure, printer);
  const QStringList named = printer.isEmpty() ? QStringList() : QStringList{printer};
  auto kind = std::find_if(failed_.begin(), failed_.end(),
                           [&](const Failed& f) { return f.note.isEmpty() && f.failure == failure; });
  if (kind == failed_.end()) {
    failed_.push_back({failure, named, false, {}});
  } else if (!printer.isEmpty() && !kind->printers.contains(printer) && !kind->told) {
    kind->printers << printer;
  }
  return printFailureText(failure, named);
}

void PrintRun::note(const QString& message) {
  if (outer_) return outer_->note(message);
  failed_.push_back({PrintFailure::Other, {}, false, message});
}

// Each untold record is marked told even when its text was told before, so identical texts from
// different records come out once.
QStringList PrintRun::untold() {
  if (outer_) return outer_->untold();
  QStringList messages;
  for (Failed& f : failed_) {
    if (f.told) continue;
    f.told = true;
    const QString message = f.note.isEmpty() ? printFailureText(f.failure, f.printers) : f.note;
    if (firstTelling(message)) messages << message;
  }
  return messages;
}

// told_ lasts for the whole outermost run, so equality of the text alone decides.
bool PrintRun::firstTelling(const QString& message) {
  if (outer_) return outer_->firstTelling(message);
  if (told_.contains(message)) return false;
  told_.insert(message);
  return true;
}

}  // namespace qb
