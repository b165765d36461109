// The print preview's paper in the program's database: read when the window is built,
// replaced (one record) when it closes, kept by the next commit.

#include "shell/rules/database_paper_settings.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "controls/al_edit.h"
#include "model/print_preview_setup.h"
#include "model/vexal_database.h"
#include "shell/database_session.h"
#include "shell/print_preview_form.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace {

// Counts the stored paper records by walking the rows from firstRow until nextRow gives 0, so an
// empty table counts 0; it takes a read lock before the walk.
int storedRecords(vexalDatabase& db) {
  int n = 0;
  db.acquireLock(dbDatabase::readLock);
  for (oid_t id = db.firstRow(&PrintPreviewSetup::dbDescriptor); id != 0; id = db.nextRow(id)) ++n;
  return n;
}

TEST(DatabasePaperSettings, ThePaperChosenComesBackAfterACommit) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  {
    DatabaseSession session;
    ASSERT_EQ(session.open(), OpenOutcome::Opened);
    DatabasePaperSettings store(session.database());
    // The forms below read and write their paper through this store; it is cleared before the
    // session ends so no form is left pointing at a closed database.
    setPaperSettingsStore(&store);
    {
      TPrintPreviewForm form;  // nothing stored yet: A4
      EXPECT_EQ(form.pageSize->currentIndex(), 1);
      form.pageSize->setCurrentIndex(TPrintPreviewForm::kCustomPaper);
      // The comma is not kept: the next form shows this height as "1200".
      form.pageHeight->setText("1,200");
      form.pageWidth->setText("80.5");
      form.FormClose();
    }
    {
      TPrintPreviewForm form;
      EXPECT_EQ(form.pageSize->currentIndex(), TPrintPreviewForm::kCustomPaper);
      EXPECT_EQ(form.pageHeight->text().toStdString(), "1200");
      form.FormClose();
    }
    // Two closes wrote the paper twice, yet only one record exists.
    EXPECT_EQ(storedRecords(session.database()), 1) << "replaced, never added";
    session.commit();
    setPaperSettingsStore(nullptr);
  }
  // A second session, opened after the first committed and closed, must load the same paper.
  DatabaseSession again;
  ASSERT_EQ(again.open(), OpenOutcome::Opened);
  DatabasePaperSettings store(again.database());
  auto s = store.load();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pageSize, 8);
  EXPECT_DOUBLE_EQ(s->pageHeight, 1200);
  EXPECT_DOUBLE_EQ(s->pageWidth, 80.5);
}

}  // namespace
