// The program speaks Traditional Chinese on a machine whose locale is C.UTF-8 (the test main's):
// Qt's own dialogs, menus and buttons, the calendars, and every date as yyyy/MM/dd.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "platform/desktop_seam.h"
#include "platform/language.h"
#include "qt_app.h"

namespace {

QStringList buttonTexts(const QList<QAbstractButton*>& buttons) {
  QStringList out;
  for (QAbstractButton* b : buttons) out << b->text();
  out.sort();
  return out;
}

// The menu, the message box and both file dialogs are checked under the C system locale asserted
// first, so the Chinese texts cannot come from the machine's own locale.
TEST(Language, QtsOwnMenusButtonsAndDialogsSpeakChineseUnderTheCLocale) {
  qbtest::qtApp();
  ASSERT_EQ(QLocale::system().name(), "C") << "the case of a machine without a Chinese locale";

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList items;
  // Keeps only the part before any tab, so whatever follows the label in an action's text does not
  // enter the comparison.
  for (QAction* a : menu->actions()) items << a->text().section('\t', 0, 0);
  EXPECT_TRUE(items.contains("剪下(&T)")) << items.join(" | ").toStdString();
  EXPECT_TRUE(items.contains("貼上(&P)")) << items.join(" | ").toStdString();

  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  // buttonTexts sorts the labels, so the comparison holds whatever order the box lays its four
  // buttons out in.
  EXPECT_EQ(buttonTexts(box.buttons()), (QStringList{"取消", "否(&N)", "是(&Y)", "確定"}));

  struct Case {
    QFileDialog::AcceptMode mode;
    QString accept;
  };
  for (const Case& c : {Case{QFileDialog::AcceptOpen, "開啟(&O)"}, Case{QFileDialog::AcceptSave, "儲存(&S)"}}) {
    QFileDialog files;
    // Asks for Qt's widget dialog rather than a native one, whose QDialogButtonBox child findChild
    // can then look up.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(c.mode);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // An open dialog shows an Open button and a save dialog a Save button; whichever of the two
    // exists is compared with the case's text.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open) ? buttons->button(QDialogButtonBox::Open)->text()
                                                      : buttons->button(QDialogButtonBox::Save)->text(),
              c.accept);
  }
}

TEST(Language, TheExceptionBoxHasAChineseTitle) {
  qbtest::qtApp();
  qb::DesktopSeam desktop;
  QString title, text;
  // The zero-delay timer fires once showException has put its box up as the active modal widget;
  // it reads the title and text and closes the box so that showException can return.
  QTimer::singleShot(0, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      title = box->windowTitle();
      text = qobject_cast<QMessageBox*>(box)->text();
      box->close();
    }
  });
  desktop.showException("資料庫開啟錯誤.");
  EXPECT_EQ(title, "錯誤");
  EXPECT_EQ(text, "資料庫開啟錯誤.");
}

TEST(Language, DatePickersShowYearMonthDayAndAChineseCalendar) {
  qbtest::qtApp();
  ASSERT_EQ(QLocale::system().name(), "C");
  struct Case {
    bool withTime;
    QString text;
  };
  // Both cases start from 2024-12-03 09:05; with time the text must read "2024/12/03 09:05", hour
  // and minute each with two digits.
  for (const Case& c : {Case{false, "2024/12/03"}, Case{true, "2024/12/03 09:05"}}) {
    QDateTimeEdit picker(QDateTime(QDate(2024, 12, 3), QTime(9, 5)));
    picker.setCalendarPopup(true);
    qb::useShortDates(picker, c.withTime);
    EXPECT_EQ(picker.text(), c.text);
    // Shrinks the picker to its own minimum width, so the check shows that even this width holds
    // the whole text.
    picker.resize(picker.minimumWidth(), picker.height());
    EXPECT_GE(picker.width(), picker.fontMetrics().horizontalAdvance(c.text)) << "the date is never cut";
    // Finds the calendar popup's month button by its Qt object name, whose text must read "12月".
    auto* month = picker.calendarWidget()->findChild<QToolButton*>("qt_calendar_monthbutton");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), "12月");
  }
}

}  // namespace
