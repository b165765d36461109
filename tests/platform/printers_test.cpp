#include "platform/printers.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "pdf_tools.h"
#include "platform/mm_page.h"
#include "platform/fonts.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace {

// A CUPS stand-in that records the calls and fails at one chosen step.
struct FakeCups {
  enum Step { None, Create, Start, Write, Finish };
  Step failAt = None;
  QStringList calls;
  std::string written;
  int openJobs = 0;

  qb::CupsApi api() {
    qb::CupsApi a;
    a.createJob = [this](const char* printer, const char*) {
      calls << QString("create %1").arg(printer);
      if (failAt == Create) return 0;
      ++openJobs;
      return 42;
    };
    a.startDocument = [this](const char*, int job, const char*) {
      calls << QString("start %1").arg(job);
      return failAt != Start;
    };
    a.writeRequestData = [this](const char* data, std::size_t n) {
      calls << QString("write %1").arg(n);
      if (failAt == Write) return false;
      written.append(data, n);
      return true;
    };
    a.finishDocument = [this](const char*) {
      calls << "finish";
      if (failAt == Finish) return false;
      --openJobs;
      return true;
    };
    a.cancelJob = [this](const char*, int job) {
      calls << QString("cancel %1").arg(job);
      --openJobs;
    };
    return a;
  }
};

TEST(RawJobTest, EveryFailedStepCancelsTheJobSoNoneStaysOpen) {
  const std::string kick("\x1B\x70\x00\x19\xFA\x00", 6);
  struct Case {
    FakeCups::Step failAt;
    bool ok;
    QStringList calls;
  } cases[] = {
      {FakeCups::None, true, {"create Bar", "start 42", "write 6", "finish"}},
      {FakeCups::Create, false, {"create Bar"}},
      {FakeCups::Start, false, {"create Bar", "start 42", "cancel 42"}},
      {FakeCups::Write, false, {"create Bar", "start 42", "write 6", "cancel 42"}},
      {FakeCups::Finish, false, {"create Bar", "start 42", "write 6", "finish", "cancel 42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failAt));
    FakeCups cups;
    cups.failAt = c.failAt;
    EXPECT_EQ(qb::cupsRawJob(cups.api(), "Bar", "My Document", kick), c.ok);
    EXPECT_EQ(cups.calls, c.calls);
    EXPECT_EQ(cups.openJobs, 0);
    if (c.ok) {
      EXPECT_EQ(cups.written, kick);
    }
  }
  FakeCups cups;
  EXPECT_FALSE(qb::cupsRawJob(cups.api(), "", "My Document", kick));
  EXPECT_TRUE(cups.calls.isEmpty());
}

TEST(PrintersTest, IndexesBeyondTheListMeanTheDefaultAndNoPrinterFailsWithAMessage) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  qb::PdfPrinterSystem sys(QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen", "Bar"}, 1);
  qb::PrinterSystemScope scope(sys);
  EXPECT_EQ(qb::printerNameForIndex(0), "Cashier");
  EXPECT_EQ(qb::printerNameForIndex(2), "Bar");
  EXPECT_EQ(qb::printerNameForIndex(-1), "Kitchen");
  EXPECT_EQ(qb::printerNameForIndex(3), "Kitchen");

  qb::PdfPrinterSystem none(QString::fromStdString(dir.path().string()), {}, -1);
  qb::PrinterSystemScope noPrinters(none);
  EXPECT_EQ(qb::printerNameForIndex(-1), "");
  qb::MmPage page;
  page.setPageSize(80, 40);
  QString error;
  EXPECT_FALSE(qb::printPage(page, -1, "x", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(none.jobs.empty());
}

TEST(PrintersTest, APageIsPrintedFullPageAtItsExactSizeWithTextWhereItWasPut) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  qb::PdfPrinterSystem sys(QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen"}, 0);
  qb::PrinterSystemScope scope(sys);

  qb::MmPage page;
  QFont f(qb::mingFamily());
  f.setPointSizeF(10);
  page.setFont(f);
  page.textOut(20, 10, QStringLiteral("漢堡 12.00X3"));
  page.setFontSize(20);
  page.textOut(5, 30, "TOTAL");
  page.line(2, 50, 70, 50);
  page.textBox(QRectF(40, 60, 30, 6), "36.00", Qt::AlignRight | Qt::AlignVCenter);
  page.setPageSize(80, 73.5);  // fixed at the end
  QString error;
  ASSERT_TRUE(qb::printPage(page, 1, "Receipt", &error)) << error.toStdString();
  ASSERT_EQ(sys.jobs.size(), 1u);
  EXPECT_EQ(sys.jobs[0].printer, "Kitchen");
  const QString pdf = sys.jobs[0].pdfFile;
  const QSizeF size = qbtest::pdfPageSizeMm(pdf);
  EXPECT_NEAR(size.width(), 80, 0.2);
  EXPECT_NEAR(size.height(), 73.5, 0.2);

  const auto words = qbtest::pdfWords(pdf);
  const qbtest::PdfWord* burger = qbtest::findWord(words, QStringLiteral("漢堡"));
  ASSERT_NE(burger, nullptr) << qbtest::pdfText(pdf).toStdString();
  EXPECT_NEAR(burger->xMin, 20, 0.5);
  EXPECT_NEAR(burger->yMin, 10, 1.0);
  const qbtest::PdfWord* total = qbtest::findWord(words, "TOTAL");
  ASSERT_NE(total, nullptr);
  EXPECT_NEAR(total->xMin, 5, 0.6);
  // 20 points are about 7 mm high; the box is measured like the page measured it.
  page.setFont(f);
  page.setFontSize(20);
  EXPECT_NEAR(total->xMax - total->xMin, page.textWidth("TOTAL"), 0.8);
  const qbtest::PdfWord* amount = qbtest::findWord(words, "36.00");
  ASSERT_NE(amount, nullptr);
  EXPECT_NEAR(amount->xMax, 70, 0.6);  // right-aligned in its box

  sys.failPrinting = true;
  EXPECT_FALSE(qb::printPage(page, 0, "Receipt", &error));
  EXPECT_EQ(error, QStringLiteral("無法列印: Cashier"));
  EXPECT_EQ(sys.jobs.size(), 1u);
}

TEST(MmPageTest, MeasuresInMillimetresIndependentOfTheDeviceAndClearKeepsTheSize) {
  qbtest::qtApp();
  qb::MmPage page;
  QFont f(qb::mingFamily());
  f.setPointSizeF(10);
  page.setFont(f);
  const double w10 = page.textWidth(QStringLiteral("漢堡"));
  const double h10 = page.textHeight("x");
  page.setFontSize(20);
  EXPECT_NEAR(page.textWidth(QStringLiteral("漢堡")), 2 * w10, 0.1);
  // Two Chinese characters of a 10-point Ming face are about 2 x 10 points wide.
  EXPECT_NEAR(w10, 2 * 10 * qb::MmPage::kMmPerPoint, 0.4);
  EXPECT_GT(h10, 10 * qb::MmPage::kMmPerPoint * 0.9);
  page.textOut(1, 1, "a");
  page.setPageSize(58, 100);
  page.clear();
  EXPECT_TRUE(page.items().empty());
  EXPECT_EQ(page.pageWidth(), 58);
}

}  // namespace
