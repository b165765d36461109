/*
 * Runs dialog, window, file, font, clock, random, beep, exit and shell calls against scripted
 * answers. A UiScript or ScriptedSeam holds a queue of expected interactions; the dialog
 * functions, Form::showModal and qb::seam() take entries from it in order, answer as scripted and
 * add to a transcript. A mismatched, extra or leftover interaction goes to the seam's failure
 * callback, and Collecting sends those into a vector so the script's own checking can be tested. A
 * script takes over only while it lives; without one, the tested calls fail instead of waiting for
 * a user.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/modal_result.h"
#include "platform/scripted_seam.h"
#include "platform/shell_open.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

// A scripted seam that collects its failures instead of failing the test, to test the script.
struct Collecting {
  // Every failure message the seam reports, in order; tests count them and search them for the
  // text that went wrong.
  std::vector<std::string> failures;
  // Declared after failures, so the vector already exists when the callback is built; the callback
  // appends instead of failing the test.
  qb::ScriptedSeam seam{[this](const std::string& f) { failures.push_back(f); }};
  // Declared last, so it installs the seam only after the seam exists and is destroyed before it.
  qb::SeamScope scope{seam};
};

// An entry with no text answers the next question of its kind whatever it says, as
// expectYesNo(false) does for "anything"; six entries give six transcript lines.
TEST(ScriptedSeam, AnswersInOrderThroughTheDialogFunctions) {
  qbtest::UiScript ui;
  ui.expectMessage("資料庫開啟錯誤.")
      .expectYesNo("關閉系統?", true)
      .expectYesNo(false)
      .expectWarning("警告", true)
      .expectText("請輸入要清除數量: ", QString("3"))
      .expectText(std::nullopt);
  showMessageBox("資料庫開啟錯誤.");
  EXPECT_TRUE(askYesNo("關閉系統?"));
  EXPECT_FALSE(askYesNo("anything"));
  EXPECT_TRUE(showWarning("警告", nullptr, true));
  QString text = "10";
  // The scripted answer replaces the initial "10" and askText returns true; the nullopt entry that
  // follows scripts a cancel.
  EXPECT_TRUE(askText("請輸入要清除數量: ", text));
  EXPECT_EQ(text, "3");
  EXPECT_FALSE(askText("again", text));
  EXPECT_EQ(text, "3");  // a cancelled input leaves the text alone
  EXPECT_EQ(ui.transcript().size(), 6);
}

// The check before a store: the first text with a character neither code holds is named, the
// field that holds it takes the focus, and every text stays as typed.
TEST(Dialogs, TextsAboutToBeStoredAreRefusedNamingTheFirstCharacterThatCannotBe) {
  qbtest::qtApp();
  qbtest::UiScript ui;
  QWidget window;
  auto* name = new QLineEdit(QStringLiteral("啫啫雞煲"), &window);
  auto* remark = new QPlainTextEdit(QStringLiteral("走冰😀, 鸡"), &window);
  auto* unit = new QComboBox(&window);
  unit->setEditable(true);
  unit->setEditText(QStringLiteral("鸡"));
  window.show();
  name->setFocus();
  // A single field whose text passes the check shows no message, so none is scripted.
  EXPECT_TRUE(storableFieldsOrSay({name}, &window));
  ui.expectMessage("「😀」不能儲存.");
  // The remark comes before the unit in the list, so its emoji is the first refused character:
  // only it is named, and the remark takes the focus even though the unit also holds a refused
  // character.
  EXPECT_FALSE(storableFieldsOrSay({name, remark, unit}, &window));
  EXPECT_EQ(window.focusWidget(), remark);
  ui.expectMessage("「鸡」不能儲存.");
  // With the unit listed before the remark, the unit's character is now the first found, so it is
  // named and the unit takes the focus.
  EXPECT_FALSE(storableFieldsOrSay({name, unit, remark}, &window));
  EXPECT_EQ(window.focusWidget(), unit);
  EXPECT_EQ(remark->toPlainText(), QStringLiteral("走冰😀, 鸡"));
  // Only the two refusals showed messages; the passing check at the start showed none.
  EXPECT_EQ(ui.transcript().size(), 2);
}

// Three failures are recorded: the wrong question text, the message box nobody expected, and the
// question asked after the script is empty.
TEST(ScriptedSeam, UnexpectedQuestionFailsAndAnswersNo) {
  Collecting c;
  c.seam.expectYesNo("取消此單?", true);
  EXPECT_FALSE(askYesNo("關閉系統?"));  // wrong text: failure, answered no, expectation kept
  showMessageBox("x");                 // wrong kind
  // Neither mismatch used up the entry, so the matching question still gets its scripted yes.
  EXPECT_TRUE(askYesNo("取消此單?"));
  EXPECT_FALSE(askYesNo("more"));      // script empty
  EXPECT_EQ(c.failures.size(), 3u);
  EXPECT_NE(c.failures[0].find("關閉系統?"), std::string::npos);
}

// Choices are answered by index into the offered list, and -1 scripts a cancel. Index 2 of a
// two-item list is one failure and returns -1, yet the transcript still records all three
// questions as "choice: " plus the text.
TEST(ScriptedSeam, AnswersAQuestionWithChoicesByIndex) {
  Collecting c;
  c.seam.expectChoice("編碼?", 1).expectChoice(-1).expectChoice(2);
  EXPECT_EQ(askChoice("編碼?", {"Big5 (&B)", "UTF-8 (&U)"}), 1);
  // lastChoices keeps the list the last askChoice offered, accelerator marks included.
  EXPECT_EQ(c.seam.lastChoices(), QStringList({"Big5 (&B)", "UTF-8 (&U)"}));
  EXPECT_EQ(askChoice("any", {"A"}), -1);
  EXPECT_EQ(askChoice("more", {"A", "B"}), -1) << "2 is no choice of two: a failure, cancelled";
  ASSERT_EQ(c.failures.size(), 1u);
  EXPECT_NE(c.failures[0].find("choice 2"), std::string::npos);
  EXPECT_EQ(c.seam.transcript(), QStringList({"choice: 編碼?", "choice: any", "choice: more"}));
}

// reportUnused reports the yes/no answer nobody asked for, naming its kind, and leaves nothing
// pending.
TEST(ScriptedSeam, UnusedAnswersAreReported) {
  Collecting c;
  c.seam.expectMessage("a").expectYesNo(true);
  showMessageBox("a");
  c.seam.reportUnused();
  ASSERT_EQ(c.failures.size(), 1u);
  EXPECT_NE(c.failures[0].find("yesNo"), std::string::npos);
  EXPECT_EQ(c.seam.pendingCount(), 0u);
}

// A Form subclass with a field the scripted work can fill, showing that the work runs on the very
// window being shown.
class Probe : public qb::Form {
 public:
  using Form::Form;
  QString typed;
};

TEST(ScriptedSeam, ModalWindowRunsTheScriptedWork) {
  qbtest::qtApp();
  qbtest::UiScript ui;
  // The lambda runs on the Probe being shown instead of a modal loop, then mrOk is returned; the
  // question inside it is answered by the yes/no queued right after this entry.
  ui.expectModal<Probe>(qb::mrOk, [](Probe& p) {
    p.typed = "filled";
    EXPECT_TRUE(askYesNo("inside?"));  // a question asked while the window is open
  });
  ui.expectYesNo("inside?", true);
  // expectAnyModal accepts a window of any class, here a plain Form, and answers mrNo.
  ui.expectAnyModal(qb::mrNo);
  Probe probe;
  EXPECT_EQ(probe.showModal(), qb::mrOk);
  EXPECT_EQ(probe.typed, "filled");
  // showModal also stores its result, so modalResult reads back mrOk.
  EXPECT_EQ(probe.modalResult(), qb::mrOk);
  qb::Form other;
  EXPECT_EQ(other.showModal(), qb::mrNo);
}

// A plain Form does not match an entry for Probe: one failure, and showModal returns mrCancel.
// reportUnused runs after the count is checked, so anything still pending goes into the Collecting
// vector instead of failing the test.
TEST(ScriptedSeam, WrongWindowClassFailsWithCancel) {
  qbtest::qtApp();
  Collecting c;
  c.seam.expectModal<Probe>(qb::mrOk);
  qb::Form plain;
  EXPECT_EQ(plain.showModal(), qb::mrCancel);
  EXPECT_EQ(c.failures.size(), 1u);
  c.seam.reportUnused();
}

// File entries give the chosen path and optionally a filter index; a nullopt entry cancels and
// leaves fileName as it was. lastFileChoice keeps the FileChoice as it was passed in, so its
// filter can be checked.
TEST(ScriptedSeam, FilesFoldersAndKeypad) {
  qbtest::UiScript ui;
  ui.expectFile(qb::FileChoice::Save, QString("/tmp/a.vxk"), 2)
      .expectFile(qb::FileChoice::Open, std::nullopt)
      .expectFolder(QString("/srv/backup"))
      .expectKeypad(QString("12.5"))
      .expectKeypad(std::nullopt);
  qb::FileChoice save(qb::FileChoice::Save, "請輸入備份檔案", "備份檔案|*.vxk", ".vxk", "Quillbay");
  ASSERT_TRUE(qb::seam().chooseFile(save, nullptr));
  EXPECT_EQ(save.fileName, "/tmp/a.vxk");
  EXPECT_EQ(save.filterIndex, 2);
  EXPECT_EQ(ui.lastFileChoice().filter, "備份檔案|*.vxk");
  qb::FileChoice open(qb::FileChoice::Open);
  open.fileName = "keep";
  EXPECT_FALSE(qb::seam().chooseFile(open, nullptr));
  EXPECT_EQ(open.fileName, "keep");
  QString folder;
  EXPECT_TRUE(qb::seam().chooseFolder(folder, nullptr));
  EXPECT_EQ(folder, "/srv/backup");
  QString number = "0";
  EXPECT_TRUE(qb::seam().keypad(number, nullptr));
  EXPECT_EQ(number, "12.5");
  // The second keypad entry cancels: false is returned and the earlier answer stays.
  EXPECT_FALSE(qb::seam().keypad(number, nullptr));
  EXPECT_EQ(number, "12.5");
}

// expectFont takes a lambda that edits the offered choice, nothing to accept it unchanged, or
// nullopt to cancel; lastFontChoice records the choice as it came in, before the edit.
TEST(ScriptedSeam, FontsAndDetachedProgramStarts) {
  qbtest::UiScript ui;
  ui.expectFont([](qb::FontChoice& c) {
      c.pixels = 20;
      c.color = QColor(1, 2, 3);
    })
      .expectFont()
      .expectFont(std::nullopt);
  qb::FontChoice font{"Sans", 13, true};
  ASSERT_TRUE(qb::seam().chooseFont(font, nullptr));
  EXPECT_EQ(ui.lastFontChoice(), (qb::FontChoice{"Sans", 13, true}));
  // Only pixels and colour changed; every other field keeps its offered value.
  EXPECT_EQ(font, (qb::FontChoice{"Sans", 20, true, false, false, false, QColor(1, 2, 3)}));
  EXPECT_TRUE(qb::seam().chooseFont(font, nullptr));  // accepted as opened
  EXPECT_EQ(font.pixels, 20);
  EXPECT_FALSE(qb::seam().chooseFont(font, nullptr));  // cancelled: it stays
  EXPECT_EQ(font.pixels, 20);

  EXPECT_TRUE(qb::seam().startDetached("/opt/drawer/D_COM1.exe"));
  // startSucceeds decides the result of later starts; failed starts are still recorded, so both
  // programs appear in startedPrograms.
  ui.startSucceeds = false;
  EXPECT_FALSE(qb::seam().startDetached("/opt/drawer/D_COM2.exe"));
  EXPECT_EQ(ui.startedPrograms(), (QStringList{"/opt/drawer/D_COM1.exe", "/opt/drawer/D_COM2.exe"}));
}

// The script sets and advances the clock: moving 60 seconds on from half a minute before midnight
// lands on the next day, and nowStamp is the same moment in seconds since the epoch.
TEST(ScriptedSeam, ClockRandomBeepAndExit) {
  qbtest::UiScript ui;
  ui.setNow(QDateTime(QDate(2025, 3, 4), QTime(23, 59, 30)));
  EXPECT_EQ(qb::seam().now().date(), QDate(2025, 3, 4));
  ui.advanceSeconds(60);
  EXPECT_EQ(qb::seam().now().date(), QDate(2025, 3, 5));
  EXPECT_EQ(qb::seam().nowStamp(), qb::seam().now().toSecsSinceEpoch());

  // Queued numbers come back in order; once they are used up, randomBelow stays below its bound,
  // and a bound of 0 gives 0.
  ui.queueRandom({4, 0});
  EXPECT_EQ(qb::seam().randomBelow(10), 4u);
  EXPECT_EQ(qb::seam().randomBelow(10), 0u);
  for (int i = 0; i < 100; ++i) EXPECT_LT(qb::seam().randomBelow(3), 3u);
  EXPECT_EQ(qb::seam().randomBelow(0), 0u);

  qb::seam().beep();
  qb::seam().beep();
  EXPECT_EQ(ui.beepCount(), 2);

  // exitProcess throws ProcessExit carrying the code instead of ending the process, and the script
  // records the code as well.
  try {
    qb::seam().exitProcess(0);
    ADD_FAILURE() << "exitProcess returned";
  } catch (const qb::ProcessExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(ui.exitCode(), 0);
}

// With no script installed, a question, a modal window or a message is a non-fatal failure naming
// the missing script; the question answers no and the window returns mrCancel. A script in an
// inner scope takes over, and once it is destroyed the failing default is back.
TEST(ScriptedSeam, WithoutAScriptAQuestionFailsInsteadOfWaiting) {
  qbtest::qtApp();
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(askYesNo("關閉系統?")), "without a UI script");
  qb::Form form;
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(form.showModal(), qb::mrCancel), "without a UI script");
  {
    qbtest::UiScript ui;  // a script takes over and gives the default back afterwards
    ui.expectYesNo(true);
    EXPECT_TRUE(askYesNo("關閉系統?"));
  }
  EXPECT_NONFATAL_FAILURE(showMessageBox("x"), "without a UI script");
}

// openUnderRoot takes a backslash-separated path relative to the root and opens it only if the
// file exists and the path stays below the root. A missing page, a path climbing out with .. and a
// drive-letter path are refused without opening anything; the one opening is a local-file URL with
// forward slashes under the root.
TEST(ShellOpen, HelpPagesOnlyWhenPresentAndUnderTheRoot) {
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  // Only help/login.htm is created, and it stays empty, because only its existence is checked.
  QDir(QString::fromStdString(dir.path().string())).mkpath("help");
  QFile page(QString::fromStdString(dir.file("help/login.htm")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  const QString root = QString::fromStdString(dir.path().string());

  EXPECT_TRUE(qb::openUnderRoot(root, "\\help\\login.htm"));
  EXPECT_FALSE(qb::openUnderRoot(root, "\\help\\sale.htm"));         // missing: nothing opened
  EXPECT_FALSE(qb::openUnderRoot(root, "\\help\\..\\..\\etc\\passwd"));  // leaves the root
  EXPECT_FALSE(qb::openUnderRoot(root, "C:\\help\\login.htm"));
  ASSERT_EQ(ui.shellOpens().size(), 1u);
  EXPECT_EQ(ui.shellOpens()[0].toLocalFile(), root + "/help/login.htm");
}

// openLink opens only mail, http and https links, whatever the case of the scheme, and only when
// something follows the scheme; other schemes, bare paths and an empty text are refused, so three
// of the ten cases open.
TEST(ShellOpen, LinksRestrictedToMailAndWeb) {
  qbtest::UiScript ui;
  struct Case {
    const char* link;
    bool opened;
  } cases[] = {
      {"mailto:shop@example.com", true}, {"http://example.com/a", true}, {"HTTPS://example.com", true},
      {"file:///etc/passwd", false},     {"javascript:alert(1)", false}, {"ftp://example.com", false},
      {"/usr/bin/xterm", false},         {"http://", false},             {"mailto:", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qb::openLink(c.link), c.opened) << c.link;
  EXPECT_EQ(ui.shellOpens().size(), 3u);
}

// openDocument refuses a file that does not exist without calling the shell. Once the file exists
// the shell is called; with shellSucceeds off, that call returns false but is still recorded, so
// two openings are listed.
TEST(ShellOpen, DocumentsMustExist) {
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  const QString file = QString::fromStdString(dir.file("out.xlsx"));
  EXPECT_FALSE(qb::openDocument(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(qb::openDocument(file));
  ui.shellSucceeds = false;
  EXPECT_FALSE(qb::openDocument(file));
  EXPECT_EQ(ui.shellOpens().size(), 2u);
}

}  // namespace
