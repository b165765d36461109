/*
 * Tests the sales summary window. It proposes a period from the times of day of a single stored
 * BusinessTime record, shows a column of item titles beside a column of totals, and prints that
 * sheet on a receipt printer chosen from the receipt setup. The fixture opens the database and
 * gives helpers to replace or read that record. The tests trace how the proposed dates follow
 * those times of day and the current time, and how Esc stores the typed times while the close box
 * stores nothing. They also check how a print sizes its page to the chosen printer's paper width.
 */
#include "reports/window/profit_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <optional>

#include "model/business_time.h"
#include "model/pos_receipt_setup.h"
#include "model/stored_printers.h"
#include "pdf_tools.h"
#include "platform/modal_result.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "report_window_helpers.h"
#include "reports/window/report_form.h"
#include "trade_records.h"

namespace {

using namespace qbtest;

class ProfitWindow : public WindowTest {
 protected:
  ProfitWindow() {
    shopName = QStringLiteral("快樂快餐店");
    openDatabase();
  }
  // This gives a QDateTime for ui.setNow, while at() gives the dbDateTime that records and periods
  // use.
  static QDateTime local(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

  // The BusinessTime table is emptied first, so at most one record is left.
  static void storeShift(const dbDateTime& from, const dbDateTime& to) {
    dbCursor<BusinessTime> c(cursorWritable);
    if (c.selectAll() > 0) c.removeAll();
    BusinessTime b;
    b.from = from;
    b.to = to;
    insertRecord(b);
  }
  // Returns the first record, or nullopt on an empty table.
  static std::optional<BusinessTime> storedShift() {
    dbCursor<BusinessTime> c;
    if (c.selectAll() == 0) return std::nullopt;
    return *c.current();
  }
};

// What the window proposes when it opens, and the period its fields give.
TEST_F(ProfitWindow, ProposesTheStoredShiftByTimesOfDayAndComputesItsPeriod) {
  struct Case {
    const char* what;
    // As the drifted-date cases show, only the times of day of these two values decide what is
    // proposed.
    std::optional<std::pair<dbDateTime, dbDateTime>> stored;  // BusinessTime as inserted
    QDateTime now;
    const char *fromDate, *fromTime, *toDate, *toTime;
    dbDateTime from, to;  // the period computed
  };
  const Case cases[] = {
      {"no record: today, 00:00 to 24:00, ending at the next 00:00", std::nullopt, local(2024, 3, 10, 9, 30),
       "2024/03/10", "00:00", "2024/03/10", "24:00", at(2024, 3, 10, 0, 0, 0), at(2024, 3, 11, 0, 0, 0)},
      {"18:00 to 02:00 opened at 01:00 began yesterday",
       std::pair{at(2024, 3, 1, 18, 0, 0), at(2024, 3, 1, 2, 0, 0)}, local(2024, 3, 10, 1, 0), "2024/03/09", "18:00",
       "2024/03/10", "02:00", at(2024, 3, 9, 18, 0, 0), at(2024, 3, 10, 2, 0, 0)},
      {"18:00 to 02:00 opened at 20:00 ends tomorrow",
       std::pair{at(2024, 3, 1, 18, 0, 0), at(2024, 3, 1, 2, 0, 0)}, local(2024, 3, 10, 20, 0), "2024/03/10", "18:00",
       "2024/03/11", "02:00", at(2024, 3, 10, 18, 0, 0), at(2024, 3, 11, 2, 0, 0)},
      {"stored dates drifted apart: still over midnight",
       std::pair{at(2024, 3, 1, 18, 0, 0), at(2024, 3, 5, 2, 0, 0)}, local(2024, 3, 10, 1, 0), "2024/03/09", "18:00",
       "2024/03/10", "02:00", at(2024, 3, 9, 18, 0, 0), at(2024, 3, 10, 2, 0, 0)},
      {"stored end on an earlier date but later in the day: one day",
       std::pair{at(2024, 3, 5, 8, 0, 0), at(2024, 3, 1, 17, 0, 0)}, local(2024, 3, 10, 20, 0), "2024/03/10", "08:00",
       "2024/03/10", "17:00", at(2024, 3, 10, 8, 0, 0), at(2024, 3, 10, 17, 0, 0)},
      {"00:00 to 23:59:59: the whole day", std::pair{at(2024, 3, 1, 0, 0, 0), at(2024, 3, 1, 23, 59, 59)},
       local(2024, 3, 10, 9, 0), "2024/03/10", "00:00", "2024/03/10", "23:59", at(2024, 3, 10, 0, 0, 0),
       at(2024, 3, 10, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.setNow(c.now);
    {
      dbCursor<BusinessTime> old(cursorWritable);
      // The table is cleared even for the no-record case, because a record left from the case
      // before would otherwise be proposed.
      if (old.selectAll() > 0) old.removeAll();
    }
    if (c.stored) storeShift(c.stored->first, c.stored->second);
    // With no sales at all, the form shows this message while it is being constructed, so it is
    // expected beforehand.
    ui.expectMessage("沒有資料.");
    TProfitForm form(ctx);
    EXPECT_EQ(form.windowTitle(), "銷售簡報");
    EXPECT_EQ(form.fromDate->text(), c.fromDate);
    EXPECT_EQ(form.fromTime->text(), c.fromTime);
    EXPECT_EQ(form.toDate->text(), c.toDate);
    EXPECT_EQ(form.toTime->text(), c.toTime);
    EXPECT_EQ(form.period().from.stamp, c.from.stamp);
    EXPECT_EQ(form.period().to.stamp, c.to.stamp);
    // Only the title row is left when nothing was found.
    EXPECT_EQ(form.grid->rowCount(), 1);
    // Fails if an expected message or modal was never used.
    ui.reportUnused();
  }

  // Typed times: 18:00 to 02:00 on one date, equal instants.
  ui.setNow(local(2024, 3, 10, 9, 30));
  ui.expectMessage("沒有資料.");
  TProfitForm form(ctx);
  form.fromTime->setText("18:00");
  form.toTime->setText("02:00");
  EXPECT_EQ(form.period().from, at(2024, 3, 10, 18, 0, 0));
  // On one date, a to time earlier in the day than the from time is taken on the next day, giving
  // 02:00 of 2024/03/11.
  EXPECT_EQ(form.period().to, at(2024, 3, 11, 2, 0, 0));
  form.fromTime->setText("12:30");
  form.toTime->setText("12:30");
  // Equal times give a zero-length period, not a whole day.
  EXPECT_EQ(form.period().from, form.period().to);
}

TEST_F(ProfitWindow, EscStoresTheTimesOfDaySoTheNextOpeningProposesTheShiftAndTheCloseBoxStoresNothing) {
  registerReportWindows(ctx);
  // Each opening sets the clock and expects the no-data message. It opens the window through the
  // factory as a modal, runs the action in it, and then closes it with mrCancel.
  auto open = [&](const QDateTime& now, std::function<void(TProfitForm&)> act) {
    ui.setNow(now);
    ui.expectMessage("沒有資料.");
    ui.expectModal<TProfitForm>(qb::mrCancel, act);
    WorkWindowRequest req;
    req.kind = WorkWindow::SalesSummary;
    openWorkWindow(req, nullptr);
    ui.reportUnused();
  };
  // Returns an action that types both times and leaves by Esc, which is NoActionExecute.
  auto type = [](const char* from, const char* to) {
    return [from, to](TProfitForm& f) {
      f.fromTime->setText(from);
      f.toTime->setText(to);
      f.NoActionExecute();
    };
  };
  // The first opening inserts the record; Esc with 00:00 / 24:00 keeps the end on its own date.
  open(local(2024, 3, 10, 9, 0), type("00:00", "24:00"));
  // Rolling back the uncommitted session leaves only what the window committed, so the reads below
  // show that Esc committed the record.
  session.rollback();  // only what was committed counts
  ASSERT_TRUE(storedShift().has_value());
  EXPECT_EQ(storedShift()->from, at(2024, 3, 10, 0, 0, 0));
  // 24:00 is kept as 23:59:59 on the from date, not as 00:00 of the next day.
  EXPECT_EQ(storedShift()->to, at(2024, 3, 10, 23, 59, 59));
  open(local(2024, 3, 11, 9, 0), [](TProfitForm& f) {
    EXPECT_EQ(f.fromTime->text(), "00:00");
    // That stored 23:59:59 is proposed back as 23:59.
    EXPECT_EQ(f.toTime->text(), "23:59");
    EXPECT_EQ(f.fromDate->text(), "2024/03/11");
    EXPECT_EQ(f.toDate->text(), "2024/03/11");
    EXPECT_EQ(f.period().to, at(2024, 3, 11, 23, 59, 59));
    f.fromTime->setText("18:00");
    f.toTime->setText("24:00");
    f.NoActionExecute();
  });
  // After storing 24:00 again the end stays at 23:59:59 of 2024/03/10. The record keeps the dates
  // it was first inserted with, and only its times change, as the checks at the end show too.
  EXPECT_EQ(storedShift()->to, at(2024, 3, 10, 23, 59, 59));
  // After that earlier "24:00", a night shift is still proposed by its times of day.
  open(local(2024, 3, 12, 9, 0), type("18:00", "02:00"));
  open(local(2024, 3, 13, 1, 0), [](TProfitForm& f) {
    // Opened at 01:00, before the 02:00 end, the night shift is proposed as having begun the day
    // before.
    EXPECT_EQ(f.fromDate->text(), "2024/03/12");
    EXPECT_EQ(f.toDate->text(), "2024/03/13");
    EXPECT_EQ(f.period().from, at(2024, 3, 12, 18, 0, 0));
    EXPECT_EQ(f.period().to, at(2024, 3, 13, 2, 0, 0));
    f.fromTime->setText("07:00");
    // Closing through reject instead of Esc keeps the typed 07:00 from being stored.
    static_cast<QDialog&>(f).reject();  // the close box
  });
  session.rollback();
  EXPECT_EQ(storedShift()->from, at(2024, 3, 10, 18, 0, 0));
  // Both ends keep the record's first date. A 02:00 end before an 18:00 start on one date is what
  // makes the next proposal cross midnight.
  EXPECT_EQ(storedShift()->to, at(2024, 3, 10, 2, 0, 0));
}

TEST_F(ProfitWindow, QueryShowsTheRowsAndPrintPutsTheSheetOnTheChosenReceiptPrinter) {
  // This printing system writes each job as a PDF in the test directory and knows three printer
  // names; the scope makes it the one in use for this test.
  qb::PdfPrinterSystem printers{QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen", "Bar"}, 0};
  qb::PrinterSystemScope printerScope{printers};
  auto tea = addProduct({.id = "T", .name = "Tea"});
  auto ann = addStaff(1, "Ann");
  addStaff(2, "Bob");
  addConfig(1000);
  addSale({.id = 1, .date = at(2024, 3, 10, 9, 5), .lines = {{tea, 2, 50}}, .isCash = true, .employee = ann});
  addSale({.id = 2, .date = at(2024, 3, 10, 15, 30), .lines = {{tea, 1, 12.5}}, .isCash = false, .employee = ann});
  POSReceiptSetup setup;
  // The receipt setup has the cashier printer at index 0 with 58 mm paper and the kitchen printer
  // at index 1 with 80 mm paper.
  setup.printer = 0;
  setup.pageWidth = 58;
  setup.kPrinter = 1;
  setup.kPrinterWidth = 80;
  insertRecord(setup);
  ctx.commit();

  // The evening clock puts both sales inside the proposed day, so no no-data message is expected
  // when the form opens.
  ui.setNow(local(2024, 3, 10, 21, 0));
  TProfitForm form(ctx);
  ASSERT_EQ(form.employee->count(), 3);
  EXPECT_EQ(form.employee->itemText(0), "所有");
  EXPECT_EQ(form.employee->itemText(2), "Bob");
  // The combo starts on the receipt setup's printer 0, shown as 收銀.
  EXPECT_EQ(form.printer->currentText(), "收銀");
  EXPECT_EQ(column(*form.grid, 0), (QStringList{"項目", "報表日期", "員工", "開始時間", "結束時間", "發票數量",
                                                "總銷售數量", "現金收取", "非現金收取", "總銷售金額", "現金結餘"}));
  // Cash is 2×50=100.00, non-cash 1×12.5=12.50, and the total 112.50 over 2 invoices and 3 units.
  // The start and end times are those of the first and last sale.
  EXPECT_EQ(column(*form.grid, 1), (QStringList{"數據", "2024/03/10", "所有", "09:05", "15:30", "2", "3", "100.00",
                                                "12.50", "112.50", "1,000.00"}));
  EXPECT_EQ(form.grid->fixedRows(), 1);

  // One employee without a sale in the period: titles only.
  form.employee->setCurrentIndex(2);
  ui.expectMessage("沒有資料.");
  // Bob has no sale in the period, so the query shows the message and only the titles remain.
  form.YesActionExecute();
  EXPECT_EQ(form.grid->rowCount(), 1);
  form.employee->setCurrentIndex(1);
  form.YesActionExecute();
  // Row 2 names the chosen employee.
  EXPECT_EQ(form.grid->cell(1, 2), "Ann");
  form.grab();  // laid out and drawn as on screen

  // Ten rows on the kitchen printer's 80 mm paper: the page is 80 x 100 mm.
  form.printer->setCurrentIndex(1);
  form.printActionExecute();
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "Kitchen");
  // The file was stored before names were kept: the listing gave it the names at its places.
  EXPECT_EQ(storedPrinters()[1], (StoredPrinter{1, "Kitchen"}));
  const QString pdf = printers.jobs[0].pdfFile;
  // 226.77 x 283.46 points asked for; the PDF keeps whole points.
  EXPECT_NEAR(printers.jobs[0].paperMm.width() * 72 / 25.4, 226.77, 0.01);
  EXPECT_NEAR(printers.jobs[0].paperMm.height() * 72 / 25.4, 283.46, 0.01);
  EXPECT_TRUE(runTool("pdfinfo", {pdf}).contains("227 x 283 pts"));
  const std::vector<PdfWord> words = pdfWords(pdf);
  // Each named word must start within 0.8 of the given x and y in the PDF's word list.
  auto near = [&](const QString& text, double x, double y) {
    const PdfWord* w = findWord(words, text);
    ASSERT_NE(w, nullptr) << text.toStdString();
    EXPECT_NEAR(w->xMin, x, 0.8) << text.toStdString();
    EXPECT_NEAR(w->yMin, y, 0.8) << text.toStdString();
  };
  near("負責人:", 2, 69);
  near("核準人:", 2, 77);
  near("列印時間:", 6, 85);
  near("項目", 2, 15);
  near("數據", 38, 15);
  near("報表日期", 2, 21);
  const PdfWord* value = findWord(words, "1,000.00");
  ASSERT_NE(value, nullptr);
  // The value is checked by its right edge instead of its left.
  EXPECT_NEAR(value->xMax, 45, 0.8);
  EXPECT_TRUE(pdfText(pdf).contains("快樂快餐店"));

  // The cashier printer's 58 mm paper.
  form.printer->setCurrentIndex(0);
  form.printActionExecute();
  ASSERT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(printers.jobs[1].printer, "Cashier");
  // The height stays at 100 mm on the narrower 58 mm paper.
  EXPECT_EQ(printers.jobs[1].paperMm, QSizeF(58, 100));
  EXPECT_NEAR(pdfPageSizeMm(printers.jobs[1].pdfFile).width(), 58, 0.2);

  // A failing printer is told, nothing escapes.
  printers.failPrinting = true;
  // The failure is expected as a message, whatever its text.
  ui.expectMessage();
  form.printActionExecute();
}

}  // namespace
