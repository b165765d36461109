#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "qt_app.h"
#include "shell/choice_form.h"
#include "shell/folder_select_form.h"
#include "shell/input_form.h"
#include "shell/num_pad_form.h"
#include "shell/shell_seam.h"
#include "shell/warning_form.h"
#include "shell/yes_no_form.h"
#include "temp_dir.h"
#include "window_keys.h"

namespace {

void showActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A key of the window, or the close box when key is 0. The window's modal result afterwards
// (0 while it stays open).
int press(qb::Form& form, int key) {
  showActive(form);
  if (key == 0)
    form.close();
  else
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key(key));
  return form.isVisible() ? 0 : form.modalResult();
}

struct KeyCase {
  const char* name;
  int key;
  int result;
};

const KeyCase kYesNoKeys[] = {{"F4", Qt::Key_F4, 1}, {"Y", Qt::Key_Y, 1}, {"Esc", Qt::Key_Escape, 7},
                              {"N", Qt::Key_N, 7},   {"close box", 0, 2}};

TEST(CommonDialogs, YesNoAndMessageKeys) {
  qbtest::qtApp();
  for (const KeyCase& c : kYesNoKeys) {
    TYesNoForm question;
    question.prepareQuestion("關閉系統?", false);
    EXPECT_EQ(press(question, c.key), c.result) << "question " << c.name;
    TYesNoForm message;
    message.prepareMessage("備份完成.");
    EXPECT_EQ(press(message, c.key), c.result) << "message " << c.name;
  }
}

TEST(CommonDialogs, WarningInputKeypadAndFolderKeys) {
  qbtest::qtApp();
  const KeyCase warning[] = {{"F4", Qt::Key_F4, 1}, {"Esc", Qt::Key_Escape, 2}, {"Y", Qt::Key_Y, 0},
                             {"N", Qt::Key_N, 0},   {"close box", 0, 2}};
  for (const KeyCase& c : warning) {
    TWarningForm form;
    form.YesButton->show();
    EXPECT_EQ(press(form, c.key), c.result) << "warning " << c.name;
  }
  const KeyCase input[] = {{"F4", Qt::Key_F4, 1}, {"Esc", Qt::Key_Escape, 2}, {"Y", Qt::Key_Y, 0},
                           {"N", Qt::Key_N, 0},   {"close box", 0, 2}};
  for (const KeyCase& c : input) {
    TInputForm form;
    form.inputText->setText("abc");
    EXPECT_EQ(press(form, c.key), c.result) << "input " << c.name;
  }
  const KeyCase keypad[] = {{"F4", Qt::Key_F4, 1},   {"F12", Qt::Key_F12, 2}, {"Esc", Qt::Key_Escape, 0},
                            {"Y", Qt::Key_Y, 0},     {"N", Qt::Key_N, 0},     {"close box", 0, 2},
                            {"Enter", Qt::Key_Return, 1}};
  for (const KeyCase& c : keypad) {
    TNumPadForm form;
    EXPECT_EQ(press(form, c.key), c.result) << "keypad " << c.name;
  }
  const KeyCase folder[] = {{"F4", Qt::Key_F4, 1}, {"Esc", Qt::Key_Escape, 2}, {"close box", 0, 2}};
  for (const KeyCase& c : folder) {
    TFolderSelectForm form;
    EXPECT_EQ(press(form, c.key), c.result) << "folder " << c.name;
  }
}

TEST(CommonDialogs, KeypadSequences) {
  struct Case {
    const char* start;
    std::vector<const char*> keys;
    const char* text;
  } cases[] = {
      {"12", {"7"}, "7"},
      {"12", {"0", "."}, "."},            // a lone point
      {"12", {"5", ".", "."}, "5."},      // the second point does nothing
      {"1.5", {"."}, "0."},               // a point over a selected text that holds one
      {"0", {"-"}, "0"},                  // minus on 0 leaves 0
      {"25", {"2", "5", "-"}, "-25"},
      {"25", {"2", "5", "-", "-"}, "25"},
      {"9", {"3", "00"}, "300"},
      {"0", {"00", "1"}, "001"},
  };
  qbtest::qtApp();
  for (const Case& c : cases) {
    TNumPadForm form;
    form.num->setText(c.start);
    showActive(form);
    for (const char* k : c.keys) QTest::mouseClick(form.keyButton(k), Qt::LeftButton);
    EXPECT_EQ(form.num->text(), c.text) << c.start;
  }
  // the rule itself, on an unselected "25"
  EXPECT_EQ(numPadKey("25", false, "-"), "-25");
  EXPECT_EQ(numPadKey("-25", false, "-"), "25");
  EXPECT_EQ(numPadKey("2.5", false, "."), "2.5");
  TNumPadForm form;
  form.num->setText("12");
  form.clearAction->trigger();
  EXPECT_EQ(form.num->text(), "0");
}

// The program's seam, with each modal window shown and worked by keys instead of a user.
class KeyDrivenSeam : public ShellSeam {
 public:
  std::function<void(QDialog&)> drive;
  int beeps = 0;
  int runModal(QDialog& window) override {
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    if (drive) drive(window);
    const int r = window.isVisible() ? 0 : window.result();
    window.hide();
    return r;
  }
  void beep() override { ++beeps; }
};

void keys(QDialog& w, std::initializer_list<int> list) {
  for (int k : list) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key(k));
}

TEST(CommonDialogs, QuestionPlacementAndFocus) {
  qbtest::qtApp();
  KeyDrivenSeam seam;
  qb::SeamScope scope(seam);
  const QString shortText = QString(24, QChar(0x8CC7)) + ".";   // 49 bytes
  const QString longText = QString(25, QChar(0x8CC7));          // 50 bytes
  int top49 = -1, top50 = -1;
  QString focused;
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TYesNoForm&>(w);
    top49 = f.msg->y();
    focused = f.focusWidget() == f.NoButton ? "No" : "Yes";
    keys(w, {Qt::Key_Escape});
  };
  EXPECT_FALSE(askYesNo(shortText));
  EXPECT_EQ(focused, "No");
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TYesNoForm&>(w);
    top50 = f.msg->y();
    focused = f.focusWidget() == f.YesButton ? "Yes" : "No";
    keys(w, {Qt::Key_F4});
  };
  EXPECT_TRUE(askYesNo(longText, nullptr, true));
  EXPECT_EQ(focused, "Yes");
  EXPECT_GT(top49, top50);

  bool shown = false;
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TYesNoForm&>(w);
    shown = true;
    EXPECT_TRUE(f.NoButton->isHidden());
    EXPECT_EQ(f.YesButton->caption(), "確定");
    EXPECT_EQ(f.YesButton->x(), 220);
    EXPECT_EQ(f.msg->text(), "備份完成.");
    keys(w, {Qt::Key_N});
  };
  showMessageBox("備份完成.");
  EXPECT_TRUE(shown);
}

TEST(CommonDialogs, WarningBeepsAndOffersCloseWithoutConfirmation) {
  qbtest::qtApp();
  KeyDrivenSeam seam;
  qb::SeamScope scope(seam);
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TWarningForm&>(w);
    EXPECT_TRUE(f.YesButton->isHidden());
    EXPECT_EQ(f.NoButton->caption(), "關閉 Esc");
    keys(w, {Qt::Key_Escape});
  };
  EXPECT_FALSE(showWarning("沒有資料."));
  EXPECT_EQ(seam.beeps, 1);
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TWarningForm&>(w);
    EXPECT_FALSE(f.YesButton->isHidden());
    // the confirming button has its own wording; its action keeps the other
    EXPECT_EQ(f.YesButton->caption(), "是, 確認 F4");
    EXPECT_EQ(f.YesAction->text(), "是, 確定 F4");
    EXPECT_EQ(f.NoButton->caption(), "不是, 取消 Esc");
    keys(w, {Qt::Key_F4});
  };
  EXPECT_TRUE(showWarning("確認?", nullptr, true));
  EXPECT_EQ(seam.beeps, 2);
}

// A question with choices: the choices' buttons in their order and 取消 after them, inside the
// window; a choice's marked letter (alone or with Alt) or button chooses it; 取消, Esc, Enter on the
// focus (取消) and the close box cancel.
TEST(CommonDialogs, QuestionWithChoices) {
  qbtest::qtApp();
  KeyDrivenSeam seam;
  qb::SeamScope scope(seam);
  struct Case {
    const char* name;
    std::function<void(TChoiceForm&)> act;
    int answer;
  } cases[] = {
      {"B", [](TChoiceForm&) { qbtest::pressKey(Qt::Key_B); }, 0},
      {"U", [](TChoiceForm&) { qbtest::pressKey(Qt::Key_U); }, 1},
      {"Alt+U", [](TChoiceForm&) { qbtest::pressKey(Qt::Key_U, Qt::AltModifier); }, 1},
      {"a click on UTF-8", [](TChoiceForm& f) { QTest::mouseClick(f.choiceButtons.at(1), Qt::LeftButton); }, 1},
      {"Esc", [](TChoiceForm&) { qbtest::pressKey(Qt::Key_Escape); }, -1},
      {"Enter", [](TChoiceForm&) { qbtest::pressKey(Qt::Key_Return); }, -1},
      {"a click on 取消", [](TChoiceForm& f) { QTest::mouseClick(f.CancelButton, Qt::LeftButton); }, -1},
      {"the close box", [](TChoiceForm& f) { f.close(); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    seam.drive = [&](QDialog& w) {
      auto& f = dynamic_cast<TChoiceForm&>(w);
      ASSERT_EQ(f.choiceButtons.size(), 2u);
      EXPECT_EQ(f.choiceButtons[0]->caption(), "Big5 (&B)");
      EXPECT_EQ(f.choiceButtons[1]->caption(), "UTF-8 (&U)");
      EXPECT_EQ(f.CancelButton->caption(), "取消 Esc");
      EXPECT_LT(f.choiceButtons[0]->geometry().right(), f.choiceButtons[1]->x());
      EXPECT_LT(f.choiceButtons[1]->geometry().right(), f.CancelButton->x());
      EXPECT_GE(f.choiceButtons[0]->x(), 0);
      EXPECT_LE(f.CancelButton->geometry().right(), f.width());
      EXPECT_EQ(f.focusWidget(), f.CancelButton);
      c.act(f);
      closed = !w.isVisible();
    };
    EXPECT_EQ(askChoice("以哪一種編碼讀取檔案?", {"Big5 (&B)", "UTF-8 (&U)"}), c.answer);
    EXPECT_TRUE(closed);
  }
  // Three choices and 取消 still fit the window.
  TChoiceForm form;
  form.prepare("?", {"A (&A)", "B (&B)", "C (&C)"});
  EXPECT_GE(form.choiceButtons[0]->x(), 0);
  EXPECT_LE(form.CancelButton->geometry().right(), form.width());
  EXPECT_LT(form.choiceButtons[2]->geometry().right(), form.CancelButton->x());
}

TEST(CommonDialogs, TextInput) {
  qbtest::qtApp();
  KeyDrivenSeam seam;
  qb::SeamScope scope(seam);

  // allowEmpty false: F4 on spaces does nothing; Esc then gives false and keeps the text
  QString text = "  ";
  seam.drive = [&](QDialog& w) {
    keys(w, {Qt::Key_F4});
    EXPECT_TRUE(w.isVisible());
    keys(w, {Qt::Key_Return});
    EXPECT_TRUE(w.isVisible());
    keys(w, {Qt::Key_Escape});
  };
  EXPECT_FALSE(askText("請輸入要清除數量: ", text));
  EXPECT_EQ(text, "  ");

  // allowEmpty: F4 takes the empty input, Enter still does not
  text = "";
  seam.drive = [&](QDialog& w) {
    keys(w, {Qt::Key_Return});
    EXPECT_TRUE(w.isVisible());
    keys(w, {Qt::Key_F4});
  };
  EXPECT_TRUE(askText("備註", text, nullptr, true));
  EXPECT_EQ(text, "");

  // "UpperCase" never shows: the input starts empty and types capitals; Enter confirms
  text = "UpperCase";
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TInputForm&>(w);
    EXPECT_EQ(f.inputText->text(), "");
    QTest::keyClicks(f.inputText, "ab1");
    keys(w, {Qt::Key_Return});
  };
  EXPECT_TRUE(askText("條碼", text));
  EXPECT_EQ(text, "AB1");

  // the incoming text is the starting text, selected so that typing replaces it
  text = "10";
  seam.drive = [&](QDialog& w) {
    QTest::keyClicks(dynamic_cast<TInputForm&>(w).inputText, "3");
    keys(w, {Qt::Key_F4});
  };
  EXPECT_TRUE(askText("數量", text));
  EXPECT_EQ(text, "3");
}

TEST(CommonDialogs, KeypadAndFolderThroughTheSeam) {
  qbtest::qtApp();
  KeyDrivenSeam seam;
  qb::SeamScope scope(seam);
  QString value = "12.50";
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TNumPadForm&>(w);
    QTest::mouseClick(f.keyButton("7"), Qt::LeftButton);
    keys(w, {Qt::Key_F12});
  };
  EXPECT_FALSE(qb::seam().keypad(value, nullptr));
  EXPECT_EQ(value, "12.50");  // closed with F12: unchanged
  seam.drive = [&](QDialog& w) {
    auto& f = dynamic_cast<TNumPadForm&>(w);
    QTest::mouseClick(f.keyButton("7"), Qt::LeftButton);
    QTest::mouseClick(f.keyButton("."), Qt::LeftButton);
    QTest::mouseClick(f.keyButton("5"), Qt::LeftButton);
    keys(w, {Qt::Key_F4});
  };
  EXPECT_TRUE(qb::seam().keypad(value, nullptr));
  EXPECT_EQ(value, "7.5");

  qbtest::TempDir dir;
  const QString start = QString::fromStdString(dir.path().string());
  QString folder = start;
  seam.drive = [&](QDialog& w) { keys(w, {Qt::Key_F4}); };
  EXPECT_TRUE(qb::seam().chooseFolder(folder, nullptr));
  EXPECT_EQ(folder, start);
  seam.drive = [&](QDialog& w) { keys(w, {Qt::Key_Escape}); };
  folder = "unchanged";
  EXPECT_FALSE(qb::seam().chooseFolder(folder, nullptr));
  EXPECT_EQ(folder, "unchanged");
}

// A key held down as a dialog appears (Esc, Return or Space on the window below, or on the first
// program when the second one says so) reaches it only as auto-repeated presses and is then let
// go: that leaves it open, so that the user sees it and answers with a press of their own.
TEST(CommonDialogs, HeldEscReturnAndSpaceLeaveEveryDialogOpenUntilAFreshPress) {
  struct Case {
    const char* name;
    std::function<bool()> ask;  // true when the dialog was confirmed
  };
  QString text;
  const Case cases[] = {
      {"question", [] { return askYesNo("刪除這個貨品?", nullptr, true); }},
      {"message", [] {
         showMessageBox("資料庫不能同時開啟.");
         return true;
       }},
      {"warning", [] { return showWarning("確認清除?", nullptr, true); }},
      {"text input", [&] { return askText("數量", text = "10"); }},
      {"keypad", [&] { return qb::seam().keypad(text = "10", nullptr); }},
      {"choice", [] { return askChoice("以 Big5 讀取?", {"Big5 (&B)"}) == -1; }},  // Return on the focused 取消
  };
  qbtest::qtApp();
  KeyDrivenSeam seam;
  qb::SeamScope scope(seam);
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", keys held as " + qbtest::heldAsName(how));
      bool openAfterEsc = false, openAfterReturn = false, openAfterSpace = false, closedByPress = false;
      seam.drive = [&](QDialog& w) {
        qbtest::holdKey(Qt::Key_Escape, {}, how);
        qbtest::letGo(Qt::Key_Escape);
        openAfterEsc = w.isVisible();
        qbtest::holdKey(Qt::Key_Return, {}, how);
        qbtest::letGo(Qt::Key_Return);
        openAfterReturn = w.isVisible();
        qbtest::holdKey(Qt::Key_Space, {}, how);  // in a text box it types spaces over the text
        qbtest::letGo(Qt::Key_Space);
        openAfterSpace = w.isVisible();
        if (!openAfterEsc || !openAfterReturn || !openAfterSpace) return;
        qbtest::pressKey(Qt::Key_1);  // so that a text box has a text to confirm
        qbtest::pressKey(Qt::Key_Return);
        closedByPress = !w.isVisible();
      };
      EXPECT_TRUE(c.ask()) << "not confirmed by the fresh Return";
      EXPECT_TRUE(openAfterEsc) << "a held Esc closed it";
      EXPECT_TRUE(openAfterReturn) << "a held Return closed it";
      EXPECT_TRUE(openAfterSpace) << "a held Space closed it";
      EXPECT_TRUE(closedByPress);
    }
  }
}

}  // namespace
