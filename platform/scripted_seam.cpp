/*
 * Answers every dialog call from a queue of expectations that the expect methods build and take
 * consumes from the front, logging each question to the transcript and reporting mismatches
 * through fail. The calls that are not dialogs are recorded or served from settable state: a fixed
 * clock, queued random values before a seeded generator, and flags for shell opens and program
 * starts. Tests build the script before running the code under test and call reportUnused
 * afterwards to flag answers never asked for.
 */
#include "platform/scripted_seam.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/modal_result.h"

namespace qb {

ScriptedSeam::ScriptedSeam(FailureHandler onFailure)
    : onFailure_(std::move(onFailure)), now_(QDate(2024, 1, 2), QTime(8, 0)) {}

ScriptedSeam::~ScriptedSeam() = default;

const char* ScriptedSeam::kindName(Kind k) {
  switch (k) {
    case Kind::Message: return "message";
    case Kind::YesNo: return "yesNo";
    case Kind::Warning: return "warning";
    case Kind::Choice: return "choice";
    case Kind::Text: return "text";
    case Kind::Keypad: return "keypad";
    case Kind::Folder: return "folder";
    case Kind::FileOpen: return "fileOpen";
    case Kind::FileSave: return "fileSave";
    case Kind::Font: return "font";
    case Kind::Exception: return "exception";
    case Kind::Modal: return "modal";
  }
  return "?";
}

QString ScriptedSeam::demangledName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free; when demangling fails
  // (nonzero status or null) the raw name is used, and freeing null does nothing.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
  std::free(name);
  return result;
}

void ScriptedSeam::fail(const QString& what) {
  const std::string text = what.toStdString();
  // With a handler the failure is only reported and execution goes on, so every caller still
  // returns a no/cancel answer after fail; without one it throws.
  if (onFailure_)
    onFailure_(text);
  else
    throw std::logic_error(text);
}

std::optional<ScriptedSeam::Expectation> ScriptedSeam::take(Kind kind, const QString& text, QDialog* window) {
  // Logged before matching, so a question that fails still appears in the transcript.
  transcript_ << QString::fromLatin1(kindName(kind)) + ": " + text;
  if (script_.empty()) {
    fail(QStringLiteral("unexpected %1: \"%2\" (the script is empty)").arg(kindName(kind), text));
    return std::nullopt;
  }
  Expectation& next = script_.front();
  bool matches = next.kind == kind;
  // A modal expectation matches by its window test, not by text, and expectAnyModal leaves
  // isWindow empty so that any window matches; the other kinds compare text only when the
  // expectation names one.
  if (matches && kind == Kind::Modal)
    matches = next.isWindow ? next.isWindow(*window) : true;
  else if (matches && next.text)
    matches = *next.text == text;
  // A mismatch leaves the expectation at the front, so the next question is compared with it
  // again.
  if (!matches) {
    fail(QStringLiteral("unexpected %1: \"%2\"; the script expected %3%4")
             .arg(kindName(kind), text, kindName(next.kind),
                  next.text ? QStringLiteral(": \"%1\"").arg(*next.text) : QString()));
    return std::nullopt;
  }
  Expectation e = std::move(next);
  script_.pop_front();
  return e;
}

void ScriptedSeam::reportUnused() {
  // Each leftover is popped before fail: a throwing fail leaves only the later ones queued, and a
  // reporting handler sees each one in turn.
  while (!script_.empty()) {
    Expectation e = std::move(script_.front());
    script_.pop_front();
    fail(QStringLiteral("scripted %1%2 was never asked")
             .arg(kindName(e.kind), e.text ? QStringLiteral(" \"%1\"").arg(*e.text) : QString()));
  }
}

// answer doubles as "given" for the kinds that take a value, where false means cancel; value
// carries the text to answer with.
ScriptedSeam::Expectation ScriptedSeam::make(Kind kind, std::optional<QString> text, bool answer,
                                             std::optional<QString> value) {
  Expectation e;
  e.kind = kind;
  e.text = std::move(text);
  e.answer = answer;
  e.value = std::move(value);
  return e;
}

// ---- the script ----------------------------------------------------------------------------

ScriptedSeam& ScriptedSeam::expectMessage() {
  push(make(Kind::Message, std::nullopt));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectMessage(const QString& text) {
  push(make(Kind::Message, text));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectYesNo(bool answer) {
  push(make(Kind::YesNo, std::nullopt, answer));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectYesNo(const QString& text, bool answer) {
  push(make(Kind::YesNo, text, answer));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectWarning(bool answer) {
  push(make(Kind::Warning, std::nullopt, answer));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectWarning(const QString& text, bool answer) {
  push(make(Kind::Warning, text, answer));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectChoice(int choice) {
  Expectation e = make(Kind::Choice, std::nullopt);
  e.result = choice;
  push(std::move(e));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectChoice(const QString& text, int choice) {
  Expectation e = make(Kind::Choice, text);
  e.result = choice;
  push(std::move(e));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectText(std::optional<QString> input) {
  // An empty input cancels: answer false makes inputText return false without touching text, so
  // value is read only when it is present.
  const bool given = input.has_value();
  push(make(Kind::Text, std::nullopt, given, std::move(input)));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectText(const QString& prompt, std::optional<QString> input) {
  const bool given = input.has_value();
  push(make(Kind::Text, prompt, given, std::move(input)));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectKeypad(std::optional<QString> typed) {
  const bool given = typed.has_value();
  push(make(Kind::Keypad, std::nullopt, given, std::move(typed)));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectFolder(std::optional<QString> folder) {
  const bool given = folder.has_value();
  push(make(Kind::Folder, std::nullopt, given, std::move(folder)));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectFile(FileChoice::Mode mode, std::optional<QString> path, int filterIndex) {
  const bool given = path.has_value();
  // Save and open dialogs are distinct kinds, so a save expectation fails against an open dialog.
  Expectation e = make(mode == FileChoice::Save ? Kind::FileSave : Kind::FileOpen, std::nullopt, given, std::move(path));
  // The filter index rides in result; chooseFile copies it to choice.filterIndex along with the
  // path.
  e.result = filterIndex;
  push(std::move(e));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectFont(std::function<void(FontChoice&)> change) {
  Expectation e = make(Kind::Font, std::nullopt, true);
  e.changeFont = std::move(change);
  push(std::move(e));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectFont(std::nullopt_t) {
  push(make(Kind::Font, std::nullopt, false));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectException() {
  push(make(Kind::Exception, std::nullopt));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectException(const QString& text) {
  push(make(Kind::Exception, text));
  return *this;
}

ScriptedSeam& ScriptedSeam::expectAnyModal(int result, std::function<void(QDialog&)> act) {
  Expectation e = make(Kind::Modal, std::nullopt);
  e.result = result;
  e.act = std::move(act);
  push(std::move(e));
  return *this;
}

void ScriptedSeam::queueRandom(std::vector<std::uint32_t> values) {
  randoms_.insert(randoms_.end(), values.begin(), values.end());
}

// ---- Seam ----------------------------------------------------------------------------------

void ScriptedSeam::message(const QString& text, QWidget*) { take(Kind::Message, text); }

bool ScriptedSeam::yesNo(const QString& text, QWidget*, bool) {
  auto e = take(Kind::YesNo, text);
  return e && e->answer;
}

bool ScriptedSeam::warning(const QString& text, QWidget*, bool) {
  auto e = take(Kind::Warning, text);
  return e && e->answer;
}

int ScriptedSeam::choose(const QString& text, const QStringList& choices, QWidget*) {
  // Captions are recorded before take, so lastChoices shows them even when the question fails.
  lastChoices_ = choices;
  auto e = take(Kind::Choice, text);
  if (!e) return -1;
  // -1 means cancel, so valid results run from -1 to choices.size() - 1. With 3 captions, for
  // example, a scripted 3 fails and gives -1.
  if (e->result < -1 || e->result >= choices.size()) {
    fail(QStringLiteral("scripted choice %1 of a question with %2 choices").arg(e->result).arg(choices.size()));
    return -1;
  }
  return e->result;
}

bool ScriptedSeam::inputText(const QString& prompt, QString& text, QWidget*, bool) {
  auto e = take(Kind::Text, prompt);
  if (!e || !e->answer) return false;
  text = *e->value;
  return true;
}

bool ScriptedSeam::keypad(QString& text, QWidget*) {
  auto e = take(Kind::Keypad, text);
  if (!e || !e->answer) return false;
  text = *e->value;
  return true;
}

bool ScriptedSeam::chooseFolder(QString& folder, QWidget*) {
  auto e = take(Kind::Folder, folder);
  if (!e || !e->answer) return false;
  folder = *e->value;
  return true;
}

bool ScriptedSeam::chooseFile(FileChoice& choice, QWidget*) {
  // Copied before take, so lastFileChoice keeps the dialog as it was asked, before the answer
  // overwrites fileName.
  lastFile_ = choice;
  auto e = take(choice.mode == FileChoice::Save ? Kind::FileSave : Kind::FileOpen, choice.title);
  if (!e || !e->answer) return false;
  choice.fileName = *e->value;
  choice.filterIndex = e->result;
  return true;
}

bool ScriptedSeam::chooseFont(FontChoice& choice, QWidget*) {
  // Saved before changeFont runs, so lastFontChoice shows the font the dialog opened with.
  lastFont_ = choice;
  auto e = take(Kind::Font, choice.face);
  if (!e || !e->answer) return false;
  if (e->changeFont) e->changeFont(choice);
  return true;
}

void ScriptedSeam::showException(const QString& text) { take(Kind::Exception, text); }

int ScriptedSeam::runModal(QDialog& window) {
  const QString name = demangledName(typeid(window));
  auto e = take(Kind::Modal, name, &window);
  if (!e) {
    // A failed match still sets the window's result, so code that reads result() afterwards sees
    // cancel.
    window.setResult(mrCancel);
    return mrCancel;
  }
  // act runs before the result is set and may ask further scripted questions, which are consumed
  // after this one.
  if (e->act) e->act(window);
  window.setResult(e->result);
  return e->result;
}

bool ScriptedSeam::shellOpen(const QUrl& target, QWidget*) {
  shellOpens_.push_back(target);
  return shellSucceeds;
}

bool ScriptedSeam::startDetached(const QString& program) {
  started_ << program;
  transcript_ << QStringLiteral("start: ") + program;
  return startSucceeds;
}

void ScriptedSeam::beep() { ++beeps_; }

QDateTime ScriptedSeam::now() { return now_; }

void ScriptedSeam::seedRandom(std::uint64_t seed) { random_.seed(seed); }

std::uint32_t ScriptedSeam::randomBelow(std::uint32_t bound) {
  // A zero bound returns 0 before the queue is touched, so no queued value is consumed.
  if (bound == 0) return 0;
  if (!randoms_.empty()) {
    std::uint32_t v = randoms_.front();
    randoms_.pop_front();
    // An out-of-range queued value is reported, and if fail returns it is reduced modulo bound: 7
    // with bound 5 gives 2.
    if (v >= bound) fail(QStringLiteral("queued random value %1 is not below %2").arg(v).arg(bound));
    return v % bound;
  }
  return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random_);
}

void ScriptedSeam::exitProcess(int code) {
  exitCode_ = code;
  transcript_ << QStringLiteral("exit: %1").arg(code);
  // The throw keeps the code after exitProcess from running; the code remains readable through
  // exitCode.
  throw ProcessExit{code};
}

}  // namespace qb
