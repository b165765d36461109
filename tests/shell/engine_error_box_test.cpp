// The database's errors reach the exception box with their own text under a lead line in the
// program's language, and are written to the error stream as well.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "engine286/exception.h"
#include "engine286/typed_cursor.h"
#include "error_lines.h"
#include "model/employee.h"
#include "platform/application.h"
#include "shell/engine_error_text.h"
#include "shell_fixture.h"

namespace {

class EngineErrorBox : public qbtest::ShellFixture {
 protected:
  // Installs the lead line for the fixture's life. The destructor sets an empty one, so other
  // tests see the bare text.
  EngineErrorBox() { installEngineErrorLead(); }
  ~EngineErrorBox() override { qb::Application::setExceptionLead({}); }
};

TEST_F(EngineErrorBox, AnErrorInAHandlerShowsTheEngineLine) {
  const RecordId gone = addEmployee(1, "1234", 1);
  records.removeEmployee(gone);
  session.commit();
  qbtest::ErrorLines errors;
  const QString line = QStringLiteral("Object %1 is no record of table Employee").arg(gone);
  // The lead line for a failed check, a newline, then the engine's own line.
  ui.expectException(QStringLiteral("資料庫檢查失敗.\n") + line);
  QPushButton button("go");
  // The bad moveTo runs inside a Qt click handler, so the error is raised from a signal handler
  // rather than from the test body.
  QObject::connect(&button, &QPushButton::clicked, [gone] {
    dbCursor<Employee> c(cursorWritable);
    c.moveTo(dbReference<Employee>(gone));
  });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  // The engine line alone, ending in a newline, reaches the error stream.
  EXPECT_EQ(errors.take(), line.toStdString() + "\n");
}

TEST_F(EngineErrorBox, LeadLineByKind) {
  struct Case {
    dbException error;
    const char* box;
  };
  // The lead depends on the message as well as the kind, since the two checkFailed cases get
  // different leads. A third argument adds the system's text for that code after a colon.
  const Case cases[] = {
      {dbException(fileFault, "Failed to extend file", 28),
       "資料庫檔案讀寫錯誤.\nFailed to extend file: No space left on device"},
      {dbException(checkFailed, "Database file was corrupted: row 9 lies outside the file"),
       "資料庫檔案已損壞.\nDatabase file was corrupted: row 9 lies outside the file"},
      {dbException(checkFailed), "資料庫檢查失敗.\nDatabase consistency check failed"},
      {dbException(nullReference), "資料記錄不存在.\nNull object reference is accessed"},
      {dbException(arithmeticFault, "Division by zero"), "資料庫查詢計算錯誤.\nDivision by zero"},
      {dbException(readOnlyDatabase), "資料庫為唯讀, 不能修改.\nAttempt to modify readonly database"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qb::Application::exceptionText(std::make_exception_ptr(c.error)), QString::fromUtf8(c.box));
  }
  // Other exceptions keep their own text alone.
  EXPECT_EQ(qb::Application::exceptionText(std::make_exception_ptr(std::runtime_error("找不到"))), "找不到");
}

}  // namespace
