/*
 * Drives the option sales report window from the report centre and on its own. The report counts
 * each option named in a sale line's comma-separated option text, paired with that line's product
 * and quantity, over the chosen period. The first test opens the form as a modal from the centre,
 * queries all options and then one, prints through the preview to a PDF, exports a workbook, and
 * reads both files back. The second shows that an option picked by list index is queried by its
 * stored bytes.
 */
#include "reports/window/option_report_form.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/modal_result.h"
#include "report_window_helpers.h"
#include "reports/window/report_form.h"
#include "shell/print_preview_form.h"
#include "trade_records.h"

namespace {

using namespace qbtest;

class OptionReportWindow : public ReportWindowFixture {
 protected:
  // The shop name is set so the PDF check can show that the option report's printout leaves it
  // out.
  OptionReportWindow() { shopName = QStringLiteral("快樂快餐店"); }
};

TEST_F(OptionReportWindow, OpensFromTheReportCentreWithItsPeriodCountsPrintsAndExports) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  auto cake = addProduct({.id = "K", .name = "Cake"});
  addOption("Hot");
  addOption("O'Neil");
  addOption("Extra Hot");
  // Only sale 1 falls inside the period set below. Its tea line carries two options, so tea is
  // listed under both with quantity 2.
  addSale({.id = 1, .date = at(2024, 3, 9), .lines = {{tea, 2, 5, 0, "Extra Hot,O'Neil"}, {cake, 1, 3, 0, "Hot"}}});
  addSale({.id = 2, .date = at(2024, 3, 10), .lines = {{tea, 5, 5, 0, "Hot"}}});
  ctx.commit();
  // Registering the report windows lets optionButtonClick open the option form through the
  // factory, where expectModal catches it.
  registerReportWindows(ctx);

  TReportForm centre(ctx);
  // The form opened from the centre takes this one-day period, which leaves out sale 2 of
  // 2024/03/10.
  centre.setPeriod(at(2024, 3, 9, 0, 0, 0), at(2024, 3, 9, 23, 59, 59));
  const QString pdf = QString::fromStdString(dir.file("options.pdf"));
  const QString book = QString::fromStdString(dir.file("options.xlsx"));
  bool shown = false;
  // The callback runs while the form is shown modally, and the form is then closed with mrCancel;
  // shown proves that it ran.
  ui.expectModal<TOptionReportForm>(qb::mrCancel, [&](TOptionReportForm& form) {
    shown = true;
    EXPECT_EQ(form.windowTitle(), "選項銷售報表");
    EXPECT_EQ(form.fromDate->text(), "2024/03/09");
    EXPECT_EQ(form.toStamp(), at(2024, 3, 9, 23, 59, 59));
    ASSERT_EQ(form.option->count(), 4);
    EXPECT_EQ(form.option->itemText(0), "所有");
    EXPECT_EQ(form.option->itemText(1), "Extra Hot");

    form.queryButtonClick();
    // There are three rows: Extra Hot/Tea 2, Hot/Cake 1 and O'Neil/Tea 2. The total row puts the
    // row count, 3, under the product column and the quantity sum, 2+1+2=5, under quantity.
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"項選", "Extra Hot", "Hot", "O'Neil", "總數量: "}));
    EXPECT_EQ(column(*form.grid, 1), (QStringList{"貨品", "Tea", "Cake", "Tea", "3"}));
    EXPECT_EQ(column(*form.grid, 2), (QStringList{"數量", "2", "1", "2", "5"}));
    EXPECT_EQ(form.lastTextColumn, 1);

    form.option->setCurrentText("O'Neil");
    form.queryButtonClick();
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"項選", "O'Neil", "總數量: "}));

    form.resize(800, 600);
    form.grid->resize(780, 480);
    // The grid is sized and painted first so the print and export work from a laid-out grid.
    form.grid->grab();  // laid out and drawn as on screen

    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& preview) {
      preview.printToFile(pdf);
      preview.printButtonClick();
    });
    form.printActionExecute();
    // The save dialog gets the workbook path and the open question gets no. The message starts
    // with 2: the one O'Neil row plus the total row.
    ui.expectFile(qb::FileChoice::Save, book);
    ui.expectYesNo("2資料已成功輸出到" + book + ", 開啟嗎?", false);
    form.exportActionExecute();
  });
  centre.optionButtonClick();
  ASSERT_TRUE(shown);

  const QString text = run("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("選項銷售報表"));
  EXPECT_TRUE(text.contains("O'Neil"));
  EXPECT_TRUE(text.contains("由2024/03/09至2024/03/09"));
  EXPECT_FALSE(text.contains("快樂快餐店"));
  // The sheet holds the heading, the single O'Neil row and a total of 1 row with quantity 2.
  EXPECT_EQ(sheetRows(book), "項選|貨品|數量\nO'Neil|Tea|2\n總數量: |1|2\n");
}

// A chosen option is looked up by the name it has stored, also one whose bytes show as U+FFFD
// (a pair no code defines), which no typed text could give back.
TEST_F(OptionReportWindow, AChosenOptionIsQueriedByItsStoredName) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  addOption("Hot\x81\x40");
  addOption("Iced");
  addSale({.id = 1, .date = at(2024, 3, 9), .lines = {{tea, 2, 5, 0, "Hot\x81\x40,Iced"}}});
  ctx.commit();
  TOptionReportForm form(ctx);
  form.setPeriod(at(2024, 3, 9, 0, 0, 0), at(2024, 3, 9, 23, 59, 59));
  // The list shows the stored bytes decoded, with U+FFFD among them, so the shown text cannot be
  // matched back. The sale is found only because choosing by index queries by the stored name.
  EXPECT_EQ(form.option->itemText(1), QStringLiteral("Hot\uFFFD@"));
  form.option->setCurrentIndex(1);
  form.queryButtonClick();
  EXPECT_EQ(column(*form.grid, 2), (QStringList{"數量", "2", "2"}));
}

}  // namespace
