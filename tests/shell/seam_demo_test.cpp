// A tiny window that uses the seam end to end the way the program's windows do: its help
// button opens a page below the root path through the shell, its close action asks a question,
// and its opener shows it modally.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "controls/xi_button.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/modal_result.h"
#include "platform/shell_open.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace seam_demo {

class TDemoForm : public qb::Form {
 public:
  TDemoForm(const QString& root, QWidget* owner = nullptr) : qb::Form(owner), root_(root) {
    helpAction = addKeyAction("說明 F1", Qt::Key_F1, [this] { qb::openUnderRoot(root_, "\\help\\demo.htm", this); });
    closeAction = addKeyAction("關閉 Esc", Qt::Key_Escape, [this] {
      if (askYesNo("關閉?", this)) setModalResult(qb::mrOk);
    });
    helpButton = new TXiButton(this);
    helpButton->setAction(helpAction);
    helpButton->move(10, 10);
  }
  QAction* helpAction;
  QAction* closeAction;
  TXiButton* helpButton;

 private:
  QString root_;
};

}  // namespace seam_demo

namespace {

using seam_demo::TDemoForm;

// The opener: shows the window and reports whether it was closed with 1.
bool openDemo(const QString& root) {
  TDemoForm form(root);
  return form.showModal() == qb::mrOk;
}

TEST(SeamDemo, QuestionAnsweredByTheScriptAndHelpThroughTheShell) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  QDir(root).mkpath("help");
  QFile page(root + "/help/demo.htm");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();

  qbtest::UiScript ui;
  ui.expectModal<TDemoForm>(qb::mrOk, [](TDemoForm& form) {
    // the user clicks help, then presses Esc twice: no, then yes
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(form.helpButton, Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.modalResult(), qb::mrOk);
  });
  ui.expectYesNo("關閉?", false).expectYesNo("關閉?", true);

  EXPECT_TRUE(openDemo(root));
  ASSERT_EQ(ui.shellOpens().size(), 1u);
  EXPECT_EQ(ui.shellOpens()[0], QUrl::fromLocalFile(root + "/help/demo.htm"));
  EXPECT_EQ(ui.transcript(), QStringList({"modal: seam_demo::TDemoForm", "yesNo: 關閉?", "yesNo: 關閉?"}));
}

}  // namespace
