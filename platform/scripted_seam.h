#pragma once
// A seam that answers from a script, for tests. Install it with qb::SeamScope (or use
// qbtest::UiScript of tests/support/ui_script.h, which also reports to GoogleTest).
//
// Questions (message, yes/no, warning, choice, text input, keypad, folder, file, exception box, modal
// window) are answered strictly in the order they were scripted. Each expectation may name the
// exact text it expects; without one any text matches. A question that does not match the next
// expectation, or comes when none is left, is a failure: it is reported to the failure handler
// and answered no/cancel (modal result 2). Expectations never used are reported by
// reportUnused(), which UiScript calls at teardown.
//
// Observed without scripting: shell opens (recorded), beeps (counted), every question asked
// (transcript), the clock (fixed, settable; starts at 2024-01-02 08:00 local time), random draws
// (queued values first, then a fixed-seed generator), process exit (recorded, then ProcessExit
// is thrown so the caller stops).

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include <QDialog>

#include "platform/seam.h"

namespace qb {

class ScriptedSeam : public Seam {
 public:
  using FailureHandler = std::function<void(const std::string&)>;

  // Without a handler a failure throws std::logic_error.
  explicit ScriptedSeam(FailureHandler onFailure = {});
  ~ScriptedSeam() override;

  // ---- the script --------------------------------------------------------------------------
  ScriptedSeam& expectMessage();
  ScriptedSeam& expectMessage(const QString& text);
  ScriptedSeam& expectYesNo(bool answer);
  ScriptedSeam& expectYesNo(const QString& text, bool answer);
  ScriptedSeam& expectWarning(bool answer);
  ScriptedSeam& expectWarning(const QString& text, bool answer);
  // Answers the next question with choices with the index `choice`, or cancels it (-1).
  ScriptedSeam& expectChoice(int choice);
  ScriptedSeam& expectChoice(const QString& text, int choice);
  // Answers the input box with `input`, or cancels it when `input` is empty (std::nullopt).
  ScriptedSeam& expectText(std::optional<QString> input);
  ScriptedSeam& expectText(const QString& prompt, std::optional<QString> input);
  ScriptedSeam& expectKeypad(std::optional<QString> typed);
  ScriptedSeam& expectFolder(std::optional<QString> folder);
  // Answers the next file dialog of the given mode with `path` (std::nullopt cancels).
  ScriptedSeam& expectFile(FileChoice::Mode mode, std::optional<QString> path, int filterIndex = 1);
  // Answers the next font dialog with 確定 after `change` (optional) ran on the choice as the
  // dialog opened with it, as the owner's changes; or cancels it (std::nullopt).
  ScriptedSeam& expectFont(std::function<void(FontChoice&)> change = {});
  ScriptedSeam& expectFont(std::nullopt_t);
  ScriptedSeam& expectException();
  ScriptedSeam& expectException(const QString& text);

  // The next modal window must be a W; `act` (optional) runs on it as if the user worked in it
  // (it may ask further scripted questions), then the window answers `result`.
  template <class W>
  ScriptedSeam& expectModal(int result, std::function<void(W&)> act = {}) {
    Expectation e;
    e.kind = Kind::Modal;
    e.text = demangledName(typeid(W));
    e.result = result;
    e.isWindow = [](QDialog& d) { return dynamic_cast<W*>(&d) != nullptr; };
    if (act) e.act = [act](QDialog& d) { act(dynamic_cast<W&>(d)); };
    push(std::move(e));
    return *this;
  }
  // Any modal window; `act` as above.
  ScriptedSeam& expectAnyModal(int result, std::function<void(QDialog&)> act = {});

  // ---- observation -------------------------------------------------------------------------
  const std::vector<QUrl>& shellOpens() const { return shellOpens_; }
  // The programs started detached, in order (also when the start was made to fail).
  const QStringList& startedPrograms() const { return started_; }
  int beepCount() const { return beeps_; }
  std::optional<int> exitCode() const { return exitCode_; }
  // One line per question asked: "yesNo: 關閉系統?", "modal: TBackupForm", ...
  const QStringList& transcript() const { return transcript_; }
  // The last file dialog asked (title, filter, default extension and starting name as given).
  const FileChoice& lastFileChoice() const { return lastFile_; }
  // The font the last font dialog opened with.
  const FontChoice& lastFontChoice() const { return lastFont_; }
  // The captions of the last question with choices asked, in order.
  const QStringList& lastChoices() const { return lastChoices_; }
  std::size_t pendingCount() const { return script_.size(); }

  // ---- controls ----------------------------------------------------------------------------
  void setNow(const QDateTime& t) { now_ = t; }
  void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }
  void queueRandom(std::vector<std::uint32_t> values);
  bool shellSucceeds = true;  // what shellOpen answers
  bool startSucceeds = true;  // what startDetached answers
  // Reports every expectation not used yet and drops them.
  void reportUnused();

  // ---- Seam --------------------------------------------------------------------------------
  void message(const QString& text, QWidget* owner) override;
  bool yesNo(const QString& text, QWidget* owner, bool focusYes) override;
  bool warning(const QString& text, QWidget* owner, bool withConfirm) override;
  int choose(const QString& text, const QStringList& choices, QWidget* owner) override;
  bool inputText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) override;
  bool keypad(QString& text, QWidget* owner) override;
  bool chooseFolder(QString& folder, QWidget* owner) override;
  bool chooseFile(FileChoice& choice, QWidget* owner) override;
  bool chooseFont(FontChoice& choice, QWidget* owner) override;
  void showException(const QString& text) override;
  int runModal(QDialog& window) override;
  bool shellOpen(const QUrl& target, QWidget* parent) override;
  bool startDetached(const QString& program) override;
  void beep() override;
  QDateTime now() override;
  void seedRandom(std::uint64_t seed) override;
  std::uint32_t randomBelow(std::uint32_t bound) override;
  void exitProcess(int code) override;

 private:
  enum class Kind { Message, YesNo, Warning, Choice, Text, Keypad, Folder, FileOpen, FileSave, Font, Exception, Modal };
  struct Expectation {
    Kind kind = Kind::Message;
    std::optional<QString> text;  // expected text (window class for Modal)
    bool answer = false;
    std::optional<QString> value;
    int result = 0;
    std::function<bool(QDialog&)> isWindow;
    std::function<void(QDialog&)> act;
    std::function<void(FontChoice&)> changeFont;
  };

  static Expectation make(Kind kind, std::optional<QString> text, bool answer = false,
                          std::optional<QString> value = std::nullopt);
  void push(Expectation e) { script_.push_back(std::move(e)); }
  // Takes the next expectation when it matches; reports a failure and gives nullopt otherwise.
  std::optional<Expectation> take(Kind kind, const QString& text, QDialog* window = nullptr);
  void fail(const QString& what);
  static const char* kindName(Kind k);
  static QString demangledName(const std::type_info& type);

  FailureHandler onFailure_;
  std::deque<Expectation> script_;
  std::vector<QUrl> shellOpens_;
  QStringList started_;
  QStringList transcript_;
  FileChoice lastFile_;
  FontChoice lastFont_;
  QStringList lastChoices_;
  int beeps_ = 0;
  std::optional<int> exitCode_;
  QDateTime now_;
  std::deque<std::uint32_t> randoms_;
  std::mt19937_64 random_{20240102};
};

}  // namespace qb
