// The employee editor on the smallest screen the shop uses, 800 x 600 under a window manager, in the
// font the locale gives: this program runs once in the test main's C.UTF-8 (a Latin font, the
// Chinese glyphs falling back) and once more under zh_TW.UTF-8, whose font has taller rows and
// fields.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollArea>

#include "shell/employee_form.h"
#include "../shell_fixture.h"

namespace {

using EmployeeFormScreen = qbtest::ShellFixture;

// A maximised window on an 800 x 600 screen gets the room below openbox's title bar, 800 x 581.
// There the editor shows every right of its four lists, the form itself not scrolled.
TEST_F(EmployeeFormScreen, EveryRightInViewInTheRoomAnOpenboxFrameLeavesOn800By600) {
  openDatabase();
  const QRect room(0, 19, 800, 581);
  TEmployeeForm editor(ctx);
  editor.show();
  editor.fitInto(room);
  editor.setWindowState(Qt::WindowNoState);
  editor.setGeometry(room);
  QApplication::processEvents();
  if (auto* scroll = editor.findChild<QScrollArea*>("formScroll"))
    ADD_FAILURE() << "the form scrolls by " << scroll->widget()->height() - scroll->viewport()->height()
                  << " pixels in the font " << QFontInfo(editor.font()).family().toStdString();
  for (QListWidget* list : {editor.permission, editor.addPermission, editor.updatePermission, editor.deletePermission}) {
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    QRect seen(list->mapTo(&editor, QPoint(0, 0)), list->size());  // less what its parents cut off
    for (QWidget* p = list->parentWidget(); p != nullptr && p != &editor; p = p->parentWidget())
      seen &= QRect(p->mapTo(&editor, QPoint(0, 0)), p->size());
    EXPECT_TRUE(list->viewport()->rect().contains(last) && seen.height() == list->height())
        << list->count() << " rights; the last at " << last.bottom() << " of " << list->viewport()->height()
        << " pixels; " << seen.height() << " of the list's " << list->height() << " pixels in view";
  }
}

}  // namespace
