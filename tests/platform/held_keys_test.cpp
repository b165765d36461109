// A held key never runs a window's key action, clicks a button or closes a dialog: only a fresh
// press does. Keys go the way the window system sends them (window_keys.h), shortcuts included,
// and a held key comes both as Qt marks it and as X11 repeats it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "platform/form.h"
#include "qt_app.h"
#include "window_keys.h"

namespace {

// Counts the presses of one key that reach the widgets it watches.
struct KeyCount : QObject {
  explicit KeyCount(int k) : key(k) {}
  int key;
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key) ++presses;
    return false;
  }
};

void showActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A window like the main one: key actions on F-keys, a letter, Ctrl+E and Esc, and the focus on
// a push button (which a dialog clicks on Enter). Each counts what it did.
struct MainLike {
  qb::Form form;
  QPushButton* button;
  int acted = 0;
  MainLike() {
    form.resize(400, 300);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Y),
                                    QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::Key_Escape)})
      form.addKeyAction(key.toString(), key, [this] { ++acted; });
    button = new QPushButton(QStringLiteral("銷售貨品"), &form);
    QObject::connect(button, &QPushButton::clicked, &form, [this] { ++acted; });
    form.setFirstFocus(button);
  }
};

TEST(HeldKeys, WindowKeyActionsAndButtonsActOnlyOnAFreshPress) {
  qbtest::qtApp();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"F2", Qt::Key_F2, {}},
              {"Y", Qt::Key_Y, {}},
              {"Ctrl+E", Qt::Key_E, Qt::ControlModifier},
              {"Esc", Qt::Key_Escape, {}},
              {"Return", Qt::Key_Return, {}},
              {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
              {"Space", Qt::Key_Space, {}},
              {"Select", Qt::Key_Select, {}}};
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(k.name) + " held as " + qbtest::heldAsName(how));
      MainLike w;
      showActive(w.form);
      ASSERT_EQ(QApplication::focusWidget(), w.button);
      qbtest::holdKey(k.key, k.modifiers, how);
      qbtest::letGo(k.key, k.modifiers);
      EXPECT_EQ(w.acted, 0) << "a held key acted";
      EXPECT_TRUE(w.form.isVisible());
      qbtest::pressKey(k.key, k.modifiers);
      EXPECT_EQ(w.acted, 1) << "a fresh press did not act";
    }
  }
}

// A held Alt+letter runs its button once, on the fresh press, and its repeats (which carry the
// letter as text under X11) type nothing into the text box that has the focus.
TEST(HeldKeys, AHeldShortcutNeitherClicksAgainNorTypes) {
  qbtest::qtApp();
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    SCOPED_TRACE(qbtest::heldAsName(how));
    qb::Form form;
    auto* column = new QVBoxLayout(&form);
    auto* line = new QLineEdit(QStringLiteral("Tea"), &form);
    auto* save = new QPushButton(QStringLiteral("存檔(&S)"), &form);
    column->addWidget(line);
    column->addWidget(save);
    int clicks = 0;
    QObject::connect(save, &QPushButton::clicked, &form, [&] { ++clicks; });
    form.setFirstFocus(line);
    showActive(form);
    ASSERT_EQ(QApplication::focusWidget(), line);
    line->end(false);  // the cursor after "Tea", nothing selected

    qbtest::pressDown(Qt::Key_S, Qt::AltModifier);
    qbtest::holdKey(Qt::Key_S, Qt::AltModifier, how, 5);
    qbtest::letGo(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }));  // a mnemonic clicks as a button animates
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(line->text(), "Tea");
    qbtest::holdKey(Qt::Key_S, {}, how);  // a held letter without Alt still types
    EXPECT_EQ(line->text(), "Teasss");
  }
}

// Space and Select click a push button, or tick a check box, once for each press: not for a key
// already down as the window appeared, and not again while a fresh press is held.
TEST(HeldKeys, SpaceAndSelectClickAButtonOrCheckBoxOncePerPress) {
  qbtest::qtApp();
  const struct {
    const char* name;
    QAbstractButton* (*make)(QWidget* parent);
  } buttons[] = {
      {"push button",
       [](QWidget* parent) -> QAbstractButton* { return new QPushButton(QStringLiteral("確定"), parent); }},
      {"check box", [](QWidget* parent) -> QAbstractButton* { return new QCheckBox(QStringLiteral("列印"), parent); }},
  };
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Select}) {
      for (const auto& b : buttons) {
        SCOPED_TRACE(std::string(b.name) + ", " + QKeySequence(key).toString().toStdString() + " held as " +
                     qbtest::heldAsName(how));
        qb::Form form;
        QAbstractButton* button = b.make(&form);
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, &form, [&] { ++clicks; });
        form.setFirstFocus(button);
        showActive(form);
        ASSERT_EQ(QApplication::focusWidget(), button);

        qbtest::holdKey(key, {}, how);
        qbtest::letGo(key);
        EXPECT_EQ(clicks, 0) << "a key down as the window appeared clicked";
        qbtest::pressDown(key);
        qbtest::holdKey(key, {}, how);
        qbtest::letGo(key);
        EXPECT_EQ(clicks, 1) << "a press held down clicked other than once";
        EXPECT_EQ(button->isChecked(), button->isCheckable());
        qbtest::pressKey(key);
        EXPECT_EQ(clicks, 2) << "a fresh press did not click";
        EXPECT_FALSE(button->isChecked());
      }
    }
  }
}

// Qt's own message box (the exception box) stays until a fresh press.
TEST(HeldKeys, LeaveQtsMessageBoxOpen) {
  qbtest::qtApp();
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (Qt::Key fresh : {Qt::Key_Return, Qt::Key_Escape}) {
      SCOPED_TRACE(qbtest::heldAsName(how));
      QMessageBox box(QMessageBox::Critical, QStringLiteral("錯誤"), QStringLiteral("發生錯誤."));
      showActive(box);
      qbtest::holdKey(Qt::Key_Escape, {}, how);
      EXPECT_TRUE(box.isVisible()) << "a held Esc closed the box";
      qbtest::holdKey(Qt::Key_Return, {}, how);
      EXPECT_TRUE(box.isVisible()) << "a held Return closed the box";
      qbtest::pressKey(fresh);
      EXPECT_FALSE(box.isVisible()) << "a fresh press left the box open";
    }
  }
}

// What a held key is for stays: typing letters and spaces, line breaks in a text of several lines,
// moving in a list.
TEST(HeldKeys, StillRepeatForTypingLineBreaksAndArrows) {
  qbtest::qtApp();
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    SCOPED_TRACE(qbtest::heldAsName(how));
    qb::Form form;
    auto* column = new QVBoxLayout(&form);
    auto* line = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* list = new QListWidget(&form);
    for (int n = 0; n < 10; ++n) list->addItem(QString::number(n));
    column->addWidget(line);
    column->addWidget(memo);
    column->addWidget(list);
    showActive(form);

    line->setFocus();
    qbtest::holdKey(Qt::Key_A, {}, how);
    EXPECT_EQ(line->text(), "aaa");
    qbtest::holdKey(Qt::Key_Space, {}, how);
    EXPECT_EQ(line->text(), "aaa   ");
    memo->setFocus();
    qbtest::holdKey(Qt::Key_Return, {}, how);
    EXPECT_EQ(memo->toPlainText(), "\n\n\n");
    list->setFocus();
    list->setCurrentRow(0);
    qbtest::holdKey(Qt::Key_Down, {}, how);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(form.isVisible());
  }
}

// Every repeat of a held Space reaches a box that types, where it types a space: a text box, an
// editable combo box, a number or date box. A combo box that only lists gets none (a held Space
// would open its list).
TEST(HeldKeys, HeldSpaceReachesEveryBoxThatTypes) {
  qbtest::qtApp();
  const struct {
    const char* name;
    QWidget* (*make)(QWidget* parent);
    int reached;
  } boxes[] = {
      {"line edit", [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); }, 3},
      {"text box", [](QWidget* parent) -> QWidget* { return new QPlainTextEdit(parent); }, 3},
      {"editable combo box",
       [](QWidget* parent) -> QWidget* {
         auto* combo = new QComboBox(parent);
         combo->setEditable(true);
         return combo;
       },
       3},
      {"spin box", [](QWidget* parent) -> QWidget* { return new QSpinBox(parent); }, 3},
      {"date box", [](QWidget* parent) -> QWidget* { return new QDateEdit(parent); }, 3},
      {"list combo box",
       [](QWidget* parent) -> QWidget* {
         auto* combo = new QComboBox(parent);
         combo->addItems({QStringLiteral("現金"), QStringLiteral("信用卡")});
         return combo;
       },
       0},
  };
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (const auto& b : boxes) {
      SCOPED_TRACE(std::string(b.name) + ", Space held as " + qbtest::heldAsName(how));
      qb::Form form;
      QWidget* box = b.make(&form);
      KeyCount spaces(Qt::Key_Space);
      box->installEventFilter(&spaces);
      form.setFirstFocus(box);
      showActive(form);
      ASSERT_EQ(QApplication::focusWidget(), box);
      qbtest::holdKey(Qt::Key_Space, {}, how);
      EXPECT_EQ(spaces.presses, b.reached);
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
  }
}

}  // namespace
