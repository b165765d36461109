#pragma once
// The one seam between the program's windows and everything a test must answer or observe.
//
// No window calls QDialog::exec(), a message box, a file dialog, the desktop shell, the clock,
// the random generator or exit() directly. It goes through qb::seam() instead:
//
//   if (!askYesNo("關閉系統?", this)) return;               // platform/dialogs.h, forwards here
//   qb::seam().message("備份完成.", this);
//   TCategoryForm form(this);
//   if (form.showModal() == qb::mrOk) ...                   // Form::showModal -> seam().runModal
//   qb::FileChoice save{qb::FileChoice::Save, "請輸入備份檔案", "備份檔案|*.vxk", ".vxk"};
//   if (!qb::seam().chooseFile(save, this)) return;         // save.fileName holds the choice
//   qb::openUnderRoot(rootPath, "\\help\\login.htm", this); // help pages, see shell_open.h
//   QDateTime t = qb::seam().now();
//   qb::seam().exitProcess(0);
//
// Production: the program installs the desktop seam (platform/desktop_seam.h; the shell's own
// subclass shows the program's dialog windows). Until something is installed, qb::seam() is a
// plain desktop seam with Qt's standard boxes.
//
// Tests install a scripted answerer (platform/scripted_seam.h; in a GoogleTest use
// qbtest::UiScript from tests/support/ui_script.h, which reports through ADD_FAILURE):
//
//   qbtest::UiScript ui;                        // installed for the lifetime of the object
//   ui.expectYesNo("關閉系統?", true);           // answered in order
//   ui.expectModal<TBackupForm>(qb::mrOk, [](TBackupForm& f) { ... });
//   ui.setNow(QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
//   window.exitActionExecute();
//   EXPECT_EQ(ui.shellOpens().size(), 1u);
//
// A question the script did not expect fails the test (and is answered no/cancel); an expected
// answer that was never asked for fails it when the script is destroyed.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <utility>

class QDialog;
class QWidget;

namespace qb {

// A file to open or save. The filter uses the classic "Name|*.ext|Name|*.ext" form; the index
// of the chosen filter is 1-based. `fileName` is the starting name on the way in and the
// chosen path on the way out. A typed name without an extension gets `defaultExt`.
struct FileChoice {
  enum Mode { Open, Save };
  FileChoice() = default;
  explicit FileChoice(Mode m, QString title_ = {}, QString filter_ = {}, QString defaultExt_ = {},
                      QString fileName_ = {})
      : mode(m), title(std::move(title_)), filter(std::move(filter_)), defaultExt(std::move(defaultExt_)),
        fileName(std::move(fileName_)) {}
  Mode mode = Open;
  QString title;
  QString filter;
  QString defaultExt;  // with or without the leading "."
  QString fileName;
  QString initialDir;
  int filterIndex = 1;
};

// A font as the font dialog shows it and the owner chooses it: the face by name, the size as
// the stored character height in pixels (at 96 per inch), the four styles and the colour. The
// dialog gives back exactly what it was given for whatever the owner did not change.
struct FontChoice {
  QString face;
  int pixels = 16;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  QColor color = Qt::black;
  bool operator==(const FontChoice&) const = default;
};

// Thrown by a scripted seam's exitProcess so that the code after the call never runs in a
// test; the production seam ends the process instead.
struct ProcessExit {
  int code;
};

class Seam {
 public:
  virtual ~Seam() = default;

  // The common dialogs. Results as their windows give them: true for a modal result of 1.
  virtual void message(const QString& text, QWidget* owner) = 0;
  virtual bool yesNo(const QString& text, QWidget* owner, bool focusYes) = 0;
  virtual bool warning(const QString& text, QWidget* owner, bool withConfirm) = 0;
  // A question answered by one of `choices` (the captions of its buttons, in order; "&" marks the
  // letter that answers each) or cancelled: the index of the choice, -1 when cancelled.
  virtual int choose(const QString& text, const QStringList& choices, QWidget* owner) = 0;
  // `text` is in and out: it receives the input only when the answer is true.
  virtual bool inputText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) = 0;
  // The numeric keypad: starts from `text`; on confirmation `text` receives the typed text.
  virtual bool keypad(QString& text, QWidget* owner) = 0;
  // The folder chooser: on confirmation `folder` receives the chosen folder.
  virtual bool chooseFolder(QString& folder, QWidget* owner) = 0;
  // An open or save dialog; on confirmation `choice.fileName` holds the path.
  virtual bool chooseFile(FileChoice& choice, QWidget* owner) = 0;
  // The font dialog: starts from `choice`; on confirmation it receives the owner's choice.
  virtual bool chooseFont(FontChoice& choice, QWidget* owner) = 0;
  // The box an exception that escaped an event handler is shown in.
  virtual void showException(const QString& text) = 0;

  // Shows a window modally and gives its modal result (qb::mrOk, mrCancel, mrNo, ...).
  virtual int runModal(QDialog& window) = 0;

  // The desktop shell's "open" of a file or link. Callers use the checked helpers of
  // platform/shell_open.h, which refuse anything but existing files and mailto/http/https.
  virtual bool shellOpen(const QUrl& target, QWidget* parent) = 0;

  // Starts a program (a drawer program) without waiting for it and without a window of its
  // own; false when it could not be started.
  virtual bool startDetached(const QString& program) = 0;

  virtual void beep() = 0;
  virtual QDateTime now() = 0;  // local date and time
  virtual void seedRandom(std::uint64_t seed) = 0;
  virtual std::uint32_t randomBelow(std::uint32_t bound) = 0;  // uniform in [0, bound); 0 when bound is 0
  // Ends the process at once with `code` (no close handlers run). A scripted seam records the
  // code and throws ProcessExit instead.
  virtual void exitProcess(int code) = 0;

  // Seconds since 1970-01-01 00:00 UTC of now().
  std::int64_t nowStamp() { return now().toSecsSinceEpoch(); }
};

// The installed seam (a default desktop seam when none is installed).
Seam& seam();

// Installs `s` for the lifetime of the object and puts back the previous one afterwards.
class SeamScope {
 public:
  explicit SeamScope(Seam& s);
  ~SeamScope();
  SeamScope(const SeamScope&) = delete;
  SeamScope& operator=(const SeamScope&) = delete;

 private:
  Seam* previous_;
};

// Installs `s` for good (the program's entry); nullptr goes back to the default.
void installSeam(Seam* s);

// Replaces the default, the seam used while none is installed (a plain desktop seam unless
// set); nullptr restores that. Test support uses it for a seam that refuses every question.
void setDefaultSeam(Seam* s);

}  // namespace qb
