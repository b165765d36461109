// Esc with a popup open closes the popup alone, in every window: the window's own Esc (its 取消)
// must not run as well. Real key events, sent where the user's key goes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <functional>

#include "platform/form.h"
#include "platform/modal_result.h"
#include "qt_app.h"

namespace {

// A window whose Esc cancels it, as the editors bind it.
struct Editor {
  qb::Form form;
  int cancels = 0;
  Editor() {
    form.resize(400, 300);
    form.addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] {
      ++cancels;
      form.setModalResult(qb::mrCancel);
    });
  }
  void show(QWidget* focus) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    focus->setFocus();
  }
};

// Esc where the user's key goes: to the open popup's focus widget (the popup itself when it has
// none), else to the window's focus widget.
void pressEscape() {
  QWidget* target = QApplication::focusWidget();
  if (QWidget* popup = QApplication::activePopupWidget()) target = popup->focusWidget() ? popup->focusWidget() : popup;
  QTest::keyClick(target, Qt::Key_Escape);
}

struct PopupCase {
  const char* name;
  // Puts a control into the editor, gives it the focus and opens its popup.
  std::function<void(Editor&)> open;
};

const PopupCase kPopups[] = {
    {"drop-down list",
     [](Editor& e) {
       auto* box = new QComboBox(&e.form);
       box->addItems({QStringLiteral("廚房"), QStringLiteral("水吧"), QStringLiteral("不列印")});
       e.show(box);
       box->showPopup();
     }},
    {"calendar of a date edit",
     [](Editor& e) {
       auto* date = new QDateEdit(QDate(2024, 3, 1), &e.form);
       date->setCalendarPopup(true);
       e.show(date);
       QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));  // its arrow
     }},
    {"completer",
     [](Editor& e) {
       auto* edit = new QLineEdit(&e.form);
       auto* completer = new QCompleter(QStringList{QStringLiteral("ab1"), QStringLiteral("ab2")}, edit);
       edit->setCompleter(completer);
       e.show(edit);
       QTest::keyClicks(edit, QStringLiteral("ab"));
     }},
    {"context menu",
     [](Editor& e) {
       auto* edit = new QLineEdit(&e.form);
       e.show(edit);
       auto* menu = new QMenu(edit);
       menu->addAction(QStringLiteral("複製"));
       menu->addAction(QStringLiteral("貼上"));
       menu->popup(edit->mapToGlobal(QPoint(5, 5)));
     }},
};

TEST(PopupEscape, ClosesOnlyThePopupThenEscCancelsTheWindow) {
  qbtest::qtApp();
  for (const PopupCase& c : kPopups) {
    SCOPED_TRACE(c.name);
    Editor e;
    c.open(e);
    QPointer<QWidget> popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the popup did not open";

    pressEscape();
    EXPECT_TRUE(popup.isNull() || !popup->isVisible()) << "the popup is still open";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(e.cancels, 0) << "Esc on the popup cancelled the window";
    EXPECT_TRUE(e.form.isVisible());

    // With no popup open, Esc is the window's again.
    pressEscape();
    EXPECT_EQ(e.cancels, 1);
    EXPECT_FALSE(e.form.isVisible());
    EXPECT_EQ(e.form.modalResult(), qb::mrCancel);
  }
}

}  // namespace
