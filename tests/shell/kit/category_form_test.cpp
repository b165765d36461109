// The category dialog, driven under offscreen with the scripted seam.

#include "shell/kit/category_form.h"

#include <gtest/gtest.h>

#include "platform/modal_result.h"
#include "qt_app.h"
#include "ui_script.h"

namespace {

// Each test starts with the Qt application in place; ui is the scripted seam whose expectMessage
// queues the message that the next click must show.
struct CategoryFormTest : ::testing::Test {
  CategoryFormTest() { qbtest::qtApp(); }
  qbtest::UiScript ui;
};

TEST_F(CategoryFormTest, DefaultsAndABlankOrUnstorableNameKeepTheDialogOpen) {
  TCategoryForm form;
  EXPECT_EQ(form.windowTitle(), "類別設定");
  EXPECT_EQ(form.count->text(), "1");
  EXPECT_EQ(form.discount->text(), "0");
  EXPECT_EQ(form.expireDay->text(), "0");
  // The discount panel stays hidden until showCustomerTerms is called.
  EXPECT_FALSE(form.discountPanel->isVisibleTo(&form));
  // A name of only spaces and tabs counts as no input, so the dialog stays open.
  form.name->setText(" \t ");
  ui.expectMessage("請先輸入資料.");
  form.BitBtn1->click();
  EXPECT_EQ(form.modalResult(), qb::mrNone);
  // A name or prefix with a character that cannot be stored: named, and the dialog stays.
  form.name->setText(" 飲品😀 ");
  ui.expectMessage("「😀」不能儲存.");
  form.BitBtn1->click();
  form.name->setText(" 飲品 ");
  form.initString->setText("鸡");
  ui.expectMessage("「鸡」不能儲存.");
  form.BitBtn1->click();
  EXPECT_EQ(form.modalResult(), qb::mrNone);
  // The refused prefix is left as typed, so the user can correct it.
  EXPECT_EQ(form.initString->text(), "鸡");
  form.initString->setText("ab");
  form.BitBtn1->click();
  EXPECT_EQ(form.modalResult(), qb::mrOk);
  EXPECT_EQ(form.nameBytes(), " \xB6\xBC\xAB\x7E ") << "the name as typed";
  // The prefix typed as "ab" comes back as "AB".
  EXPECT_EQ(form.initStringBytes(), "AB");
  EXPECT_EQ(form.numbers().count, 1);
}

TEST_F(CategoryFormTest, NumbersOutsideTheirFieldsAreRefusedWithTheirMessage) {
  struct Case {
    bool customer;
    const char *count, *discount, *days;
    const char* message;  // nullptr: saved
  } cases[] = {
      {false, "x", "0", "0", "自動編號錯誤."},
      {false, "2147483648", "0", "0", "自動編號錯誤."},
      {false, "-1", "0", "0", "自動編號錯誤."},
      {false, "2147483647", "x", "x", nullptr},  // no customer terms: never read
      {true, "3", "101", "0", "購物折扣錯誤."},
      {true, "3", "-5", "0", "購物折扣錯誤."},
      {true, "3", "10", "32768", "到期日數錯誤."},
      {true, "3", "10", "", "到期日數錯誤."},
      {true, "3", "100", "32767", nullptr},
  };
  for (const Case& c : cases) {
    TCategoryForm form;
    // showCustomerTerms(0, 0) shows the discount panel, and only then are discount and days
    // checked. The count is saved at 2147483647 and refused at 2147483648 or -1, the discount is
    // saved at 100 and refused at 101 or -5, and the days are saved at 32767 and refused at 32768
    // or when empty.
    if (c.customer) form.showCustomerTerms(0, 0);
    EXPECT_EQ(form.discountPanel->isVisibleTo(&form), c.customer);
    form.name->setText("A");
    form.count->setText(c.count);
    form.discount->setText(c.discount);
    form.expireDay->setText(c.days);
    if (c.message) ui.expectMessage(c.message);
    form.BitBtn1->click();
    EXPECT_EQ(form.modalResult(), c.message ? qb::mrNone : qb::mrOk) << c.count << " " << c.discount << " " << c.days;
  }
  // Fails if a queued message was never shown by any click.
  ui.reportUnused();
}

TEST_F(CategoryFormTest, AChangeShowsTheStoredValuesAndTheCloseButtonCancels) {
  TCategoryForm form;
  // The name is passed as its stored bytes, and the line edit must show it as text.
  form.showCategory("\xB6\xBC\xAB\x7E", "D", 42);
  form.showCustomerTerms(15, 365);
  EXPECT_EQ(form.name->text(), "飲品");
  EXPECT_EQ(form.initString->text(), "D");
  EXPECT_EQ(form.count->text(), "42");
  EXPECT_EQ(form.discount->text(), "15");
  EXPECT_EQ(form.expireDay->text(), "365");
  // Saving the shown values unchanged hands the discount and days back through numbers().
  form.BitBtn1->click();
  EXPECT_EQ(form.numbers().discount, 15);
  EXPECT_EQ(form.numbers().expireDay, 365);
  TCategoryForm other;
  // The second button closes the dialog with mrCancel without checking any field.
  other.BitBtn2->click();
  EXPECT_EQ(other.modalResult(), qb::mrCancel);
}

}  // namespace
