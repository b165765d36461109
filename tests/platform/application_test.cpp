/*
 * Tests how the platform layer handles an exception that escapes to the Qt event loop, the code
 * page 950 text of exception messages, the clock seam, the Ming font mapping and the close and key
 * behaviour of qb::Form. An exception thrown from a slot or timer must run the rollback hook once,
 * show the exception box through the UiScript transcript and leave the event loop running.
 * qb::ProcessExit is the one exception that passes silently, with no box and no rollback. Each
 * test first calls qbtest::qtApp() so that a Qt application exists before any widget or timer is
 * made.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QFontInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "engine286/date_time.h"
#include "platform/application.h"
#include "platform/cp950.h"
#include "platform/fonts.h"
#include "platform/form.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"
#include "qt_app.h"
#include "ui_script.h"

namespace {

// Installs a rollback hook that only counts its calls, so a test can check how many times an
// escaped exception rolled back the open transaction.
struct RollbackCounter {
  int rollbacks = 0;
  RollbackCounter() {
    qb::setRollbackHook([this] { ++rollbacks; });
  }
  // Clears the hook on destruction, so no later test runs a lambda whose captured object is gone.
  ~RollbackCounter() { qb::setRollbackHook({}); }
};

TEST(Application, ExceptionInAHandlerRollsBackAndShowsTheBox) {
  qbtest::qtApp();
  RollbackCounter hook;
  qbtest::UiScript ui;
  ui.expectException("record not found");
  QPushButton button("go");
  // The slot throws inside Qt's signal delivery during the click. The test expects the exception
  // to reach the application's handler rather than end the test, and the UiScript must see a box
  // with exactly this message.
  QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("record not found"); });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(hook.rollbacks, 1);
}

TEST(Application, LoopGoesOnAfterAnException) {
  qbtest::qtApp();
  RollbackCounter hook;
  qbtest::UiScript ui;
  ui.expectException();
  bool later = false;
  // An int is not a std::exception, so the box can only show generic text. The transcript check
  // below expects 不明的錯誤.
  QTimer::singleShot(0, [] { throw 42; });  // not a std::exception
  QTimer::singleShot(5, [&] {
    later = true;
    QCoreApplication::exit(0);
  });
  // The loop returns only if it survives the throw at 0 ms and the 5 ms timer still fires to set
  // later and exit.
  QCoreApplication::exec();
  EXPECT_TRUE(later);
  EXPECT_EQ(hook.rollbacks, 1);
  EXPECT_EQ(ui.transcript().value(0), "exception: 不明的錯誤.");
}

TEST(Application, RollbackHookFailureStillShowsTheBox) {
  qbtest::qtApp();
  // A hook that itself throws must not stop the box from showing. The hook's own exception is not
  // expected to escape handleEscapedException.
  qb::setRollbackHook([] { throw std::runtime_error("rollback failed"); });
  qbtest::UiScript ui;
  ui.expectException("bad");
  qb::Application::handleEscapedException(std::make_exception_ptr(std::logic_error("bad")));
  qb::setRollbackHook({});
  // Once the hook is cleared, rollbackOpenTransaction has nothing to run and reports false.
  EXPECT_FALSE(qb::rollbackOpenTransaction());  // no hook: nothing to run
}

TEST(Application, ProcessExitPassesWithoutBoxOrRollback) {
  qbtest::qtApp();
  RollbackCounter hook;
  qbtest::UiScript ui;  // expects nothing: a box would fail the test
  // Hands the exception straight to the handler with no event loop, so the box and the rollback
  // are checked on their own.
  qb::Application::handleEscapedException(std::make_exception_ptr(qb::ProcessExit{0}));
  EXPECT_EQ(hook.rollbacks, 0);
}

TEST(Application, ExceptionTextFromCodePage950Bytes) {
  const std::string big5 = qb::toCp950(QString::fromUtf8("資料庫開啟錯誤."));
  // exceptionText decodes the message bytes as code page 950, so a Big5-encoded message comes back
  // as the original Chinese text.
  EXPECT_EQ(qb::Application::exceptionText(std::make_exception_ptr(std::runtime_error(big5))),
            QString::fromUtf8("資料庫開啟錯誤."));
  // A message that was never converted to code page 950 is still expected to read back as the same
  // text.
  EXPECT_EQ(qb::Application::exceptionText(std::make_exception_ptr(std::runtime_error("無法"))), QString::fromUtf8("無法"));
}

TEST(Application, DatabaseClockIsTheSeamClock) {
  qbtest::qtApp();
  qbtest::UiScript ui;
  // dbDateTime reads its time through the UiScript's seam. Both now and the midnight of that day
  // follow the time set here.
  ui.setNow(QDateTime(QDate(2025, 6, 7), QTime(10, 11, 12)));
  EXPECT_EQ(dbDateTime::now(), dbDateTime(2025, 6, 7, 10, 11, 12));
  EXPECT_EQ(dbDateTime::startOfToday(), dbDateTime(2025, 6, 7));
}

TEST(Fonts, MingNameResolvesToTheInstalledMingFont) {
  qbtest::qtApp();
  // All three Ming names, traditional and Latin, must resolve to an installed family whose name
  // contains UMing.
  for (const char* name : {"細明體", "新細明體", "MingLiU"}) {
    QFontInfo info(QFont(QString::fromUtf8(name), 12));
    EXPECT_TRUE(info.family().contains("UMing")) << name << " -> " << info.family().toStdString();
  }
}

// A message box, a question or a Qt dialog without an owner window draws in the Ming font of the
// windows, not the system's sans font (which draws 開啟 as 開啓).
TEST(Fonts, DialogsWithoutAnOwnerDrawInTheWindowsMingFont) {
  qbtest::qtApp();
  QMessageBox box(QMessageBox::Information, QStringLiteral("信息"), QStringLiteral("資料庫不能同時開啟."));
  QInputDialog input;
  // Both widgets are made without a parent, so any Ming font they show comes from the
  // application-wide default.
  for (QWidget* w : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&input)}) {
    const QString family = QFontInfo(w->font()).family();
    EXPECT_TRUE(family.contains("UMing")) << w->metaObject()->className() << " -> " << family.toStdString();
  }
}

// The default close result is mrCancel, while Esc is not bound to anything. Setting mrNone does
// not close the window. Any other result hides it and is kept for modalResult().
TEST(Form, CloseBoxEscapeAndModalResult) {
  qbtest::qtApp();
  qb::Form form;
  form.show();
  QTest::keyClick(&form, Qt::Key_Escape);  // Esc is not bound: the window stays
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.modalResult(), qb::mrNone);
  form.setModalResult(qb::mrNone);
  EXPECT_TRUE(form.isVisible());
  form.close();  // the close box
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.modalResult(), qb::mrCancel);

  // setCloseResult changes what the close box reports from mrCancel to the value given.
  form.setCloseResult(qb::mrNo);
  form.show();
  form.close();
  EXPECT_EQ(form.modalResult(), qb::mrNo);

  form.show();
  // Setting a result other than mrNone hides the form, just as a dialog ends when it gets a
  // result.
  form.setModalResult(qb::mrOk);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.modalResult(), qb::mrOk);
}

TEST(Form, KeyActionsFireWhileTheWindowIsActive) {
  qbtest::qtApp();
  qb::Form form;
  int fired = 0;
  form.addKeyAction("儲存 F4", Qt::Key_F4, [&] { form.setModalResult(qb::mrOk); ++fired; });
  form.show();
  form.activateWindow();
  // The F4 action depends on the window being active, so the test waits for activation before it
  // sends the key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F4);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(form.modalResult(), qb::mrOk);
}

}  // namespace
