/*
 * Drives the print preview form through its public controls and checks the results two ways: in
 * the in-memory preview (page count, item positions, status texts, button states) and in PDFs
 * printed by the form and read back with the pdfinfo, pdftotext and pdftoppm command-line tools.
 * The helpers fill a four-column grid and lay it out under a title block the way the employee list
 * prints. A paper store kept in memory records what the form loads and replaces. Each test first
 * makes sure the Qt application exists, and the fixture's UiScript checks expected messages and
 * answers modal dialogs.
 */
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include <QRegularExpression>
#include <QTest>

#include "platform/modal_result.h"
#include "platform/string_grid.h"
#include "qt_app.h"
#include "run_python.h"
#include "shell/rules/paper_settings.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

using qb::FileChoice;
using qb::StringGrid;

// Returns the tool's standard output. A start failure, a run longer than 30 seconds or a non-zero
// exit returns "ERROR: " plus its standard error instead, so the callers' regular expressions
// simply fail to match.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return "ERROR: " + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
  // Gives -1 when pdfinfo prints no Pages line, including when the tool failed.
  QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pdfPageSizePoints(const QString& pdf) {
  QRegularExpressionMatch m =
      QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(run("pdfinfo", {pdf}));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString pdfText(const QString& pdf, int page) {
  // Setting both -f and -l to the same page extracts that one page. -layout keeps table columns on
  // their lines, so a right-aligned amount ends its line. The final "-" writes the text to
  // standard output.
  return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
}

// Page 1 of the PDF at 96 pixels per inch, grey: the darkness of each pixel row between
// two x positions (the count of pixels darker than mid grey).
std::vector<int> darkPixelsPerRow(const QString& pdf, int x0, int x1) {
  // -singlefile with the root "page" writes page.pgm to the current directory and replaces the
  // file left by any earlier call.
  run("pdftoppm", {"-r", "96", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, "page"});
  QFile f("page.pgm");
  std::vector<int> rows;
  if (!f.open(QIODevice::ReadOnly)) return rows;
  QByteArray data = f.readAll();
  // "P5\n<w> <h>\n255\n" then the bytes.
  QList<QByteArray> head;
  int pos = 0;
  // Reads four whitespace-separated tokens: the magic, the width, the height and the maximum
  // value.
  while (head.size() < 4) {
    while (pos < data.size() && isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    int start = pos;
    while (pos < data.size() && !isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    head << data.mid(start, pos - start);
  }
  // Skips the single whitespace byte after the maximum value, where the pixel bytes begin. Each
  // row is w bytes, one per pixel.
  ++pos;
  const int w = head[1].toInt(), h = head[2].toInt();
  for (int y = 0; y < h; ++y) {
    int dark = 0;
    // The x range is clamped to the image, so positions past its width are not counted.
    for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
      if (static_cast<unsigned char>(data[pos + y * w + x]) < 128) ++dark;
    rows.push_back(dark);
  }
  return rows;
}

// A list grid: hidden id column, number, name and an amount; the title row fixed.
void fillGrid(StringGrid& g, int records) {
  g.setColCount(4);
  g.setRowCount(1);
  g.setFixedRows(0);
  g.setDefaultRowHeight(21);
  // Column 0 is one pixel wide, which hides the id column. Row 0 holds the titles, so 120 records
  // make 121 rows of 21 pixels each.
  g.setColWidth(0, 1);
  g.setColWidth(1, 80);
  g.setColWidth(2, 300);
  g.setColWidth(3, 120);
  const QStringList titles{"ID", "編號", "名稱", "金額"};
  for (int c = 0; c < 4; ++c) g.setCell(c, 0, titles[c]);
  for (int i = 1; i <= records; ++i)
    g.appendRow({QString::number(90000 + i), QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')),
                 QStringLiteral("員工%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("1,234.5%1").arg(i % 10)});
  // A grid with no records keeps no fixed row.
  if (records) g.setFixedRows(1);
}

// 120 employees laid out under the titles as the employee list prints them, the window shown.
void showEmployees(TPrintPreviewForm& form, StringGrid& grid, const QString& caption) {
  fillGrid(grid, 120);
  form.setTitles("快樂快餐店", caption, "");
  // The grid starts at y 130, below the two rules that a caption without a subtitle puts at 100
  // and 105.
  form.printGrid(50, 130, grid, -1);
  form.FormShow();
}

// load returns whatever stored holds: empty until a test sets it or the form replaces it. replaced
// counts the writes, so a test can tell how many form closes stored the paper.
class MemoryPaperStore : public PaperSettingsStore {
 public:
  std::optional<PaperSetting> stored;
  int replaced = 0;
  std::optional<PaperSetting> load() override { return stored; }
  void replace(const PaperSetting& s) override {
    stored = s;
    ++replaced;
  }
};

class PrintPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { qbtest::qtApp(); }
  qbtest::TempDir dir;
  qbtest::UiScript ui;
};

TEST_F(PrintPreviewTest, PrintsTitlesRulesAndTheRepeatedHeaderToPdf) {
  StringGrid grid;
  TPrintPreviewForm form;
  showEmployees(form, grid, "員工列表");
  // 45 rows fit under the titles of an A4 page, 48 under the repeated header of the
  // next, the last 27 go to page 3.
  ASSERT_EQ(form.preview().pageCount(), 3);
  // statusText(0) holds the page total; showing the form also fills toPage with the last page.
  EXPECT_EQ(form.statusText(0), "總 3 頁");
  EXPECT_EQ(form.toPage->text(), "3");
  // printToFile picks the target file and printButtonClick prints the fromPage to toPage range
  // into it. The file must be chosen before the click.
  form.printToFile("all.pdf");
  form.printButtonClick();
  ASSERT_EQ(pdfPages("all.pdf"), 3);
  QString page1 = pdfText("all.pdf", 1), page2 = pdfText("all.pdf", 2), page3 = pdfText("all.pdf", 3);
  EXPECT_TRUE(page1.contains("快樂快餐店"));
  EXPECT_TRUE(page1.contains("員工列表"));
  EXPECT_TRUE(page1.contains("員工045") && !page1.contains("員工046"));
  EXPECT_TRUE(page2.contains("員工046") && page2.contains("員工093") && !page2.contains("員工094"));
  EXPECT_TRUE(page3.contains("員工094") && page3.contains("員工120"));
  for (const QString& page : {page1, page2, page3}) {
    EXPECT_TRUE(page.contains("編號") && page.contains("名稱") && page.contains("金額")) << "header on every page";
    EXPECT_FALSE(page.contains("9000")) << "the hidden id column is not printed";
  }
  EXPECT_FALSE(page2.contains("快樂快餐店")) << "titles only on the first page";
  // Amounts are right-aligned: each line ends with its amount.
  EXPECT_TRUE(QRegularExpression("員工001\\s+1,234.51\\s*\\n").match(page1).hasMatch());
  // The two rules under a caption without subtitle: at 100 and 105 (1/96 inch), from 50
  // to the page width less 50; nothing ruled at 80.
  const int pageWidth = static_cast<int>(form.preview().pageWidthPx());
  // Counting from 60 to the width less 60 stays 10 pixels inside each end of a rule, so a drawn
  // rule darkens every counted pixel.
  std::vector<int> dark = darkPixelsPerRow("all.pdf", 60, pageWidth - 60);
  ASSERT_GT(dark.size(), 130u);
  const int ruleLength = pageWidth - 120;
  // Anti-aliasing can spread a thin line over neighbouring rows, so any of three rows may carry
  // the rule. It must be more than nine tenths dark; for a width of 800, the span is 680 and the
  // threshold 612.
  auto ruled = [&](int y) { return std::max({dark[y - 1], dark[y], dark[y + 1]}) > ruleLength * 9 / 10; };
  EXPECT_TRUE(ruled(100));
  EXPECT_TRUE(ruled(105));
  EXPECT_FALSE(ruled(80));
  // Row 120 lies below both rules and above the grid's top at 130.
  EXPECT_FALSE(ruled(120));
}

TEST_F(PrintPreviewTest, TitleBlockAndRulesFollowTheLinesGiven) {
  struct Case {
    QString caption, subtitle;
    int titleLines;
    double rule;
  };
  // Captions of spaces only count as absent, so only the shop name prints and the rules sit at 80.
  // Each real extra line moves the rules down 20: to 100 with a caption, to 120 with a subtitle
  // too.
  const Case cases[] = {{"", "", 1, 80}, {"  ", " ", 1, 80}, {"員工列表", "", 2, 100}, {"銷售", "由2024/1/1至2024/1/31", 3, 120}};
  for (const Case& c : cases) {
    TPrintPreviewForm form;
    form.setTitles("快樂快餐店", c.caption, c.subtitle);
    int texts = 0;
    std::vector<double> rules;
    for (const auto& it : form.preview().items(1)) {
      if (it.kind == PreviewDocument::Item::Line) {
        rules.push_back(it.rect.top());
        EXPECT_DOUBLE_EQ(it.rect.left(), 50);
        EXPECT_DOUBLE_EQ(it.rect.right(), form.preview().pageWidthPx() - 50);
      } else {
        ++texts;
        // Centred on the page.
        EXPECT_NEAR(it.rect.left() + (it.rect.width() - 1) / 2, form.preview().pageWidthPx() / 2, 1.0);
      }
    }
    EXPECT_EQ(texts, c.titleLines) << c.caption.toStdString();
    EXPECT_EQ(rules, (std::vector<double>{c.rule, c.rule + 5})) << c.caption.toStdString();
  }
}

TEST_F(PrintPreviewTest, PageRangeAndCustomPaper) {
  StringGrid grid;
  TPrintPreviewForm form;
  showEmployees(form, grid, "員工列表");
  form.fromPage->setText("2");
  form.toPage->setText("99");  // beyond the last page: up to the last
  form.printToFile("range.pdf");
  form.printButtonClick();
  // Pages 2 to 3 of 3 print, so the file's first page is the preview's page 2, which starts at
  // 員工046.
  ASSERT_EQ(pdfPages("range.pdf"), 2);
  EXPECT_TRUE(pdfText("range.pdf", 1).contains("員工046"));
  EXPECT_NEAR(pdfPageSizePoints("range.pdf").width(), 595.3, 0.5);

  // uLastClick makes page 3 current, and printCurrentButtonClick prints only that one page.
  form.uLastClick();
  form.printToFile("current.pdf");
  form.printCurrentButtonClick();
  ASSERT_EQ(pdfPages("current.pdf"), 1);
  EXPECT_TRUE(pdfText("current.pdf", 1).contains("員工120"));

  // A custom paper of 100 x 150 mm: the grid is laid out again on more pages.
  form.pageSize->setCurrentIndex(TPrintPreviewForm::kCustomPaper);
  EXPECT_FALSE(form.pageHeight->isReadOnly());
  form.pageHeight->setText("150");
  form.pageWidth->setText("100");
  // pageHeightKeyPress takes the typed height and width and lays the grid out again on the new
  // size.
  form.pageHeightKeyPress();
  EXPECT_GT(form.preview().pageCount(), 3);
  form.FormShow();
  // fromPage still holds 2 from the earlier print; setting it to 1 prints the whole document, so
  // the page count can be compared with the preview's.
  form.fromPage->setText("1");
  form.printToFile("custom.pdf");
  form.printButtonClick();
  EXPECT_EQ(pdfPages("custom.pdf"), form.preview().pageCount());
  QSizeF size = pdfPageSizePoints("custom.pdf");
  // Millimetres to points: 100 / 25.4 * 72 is about 283.5, and 150 gives about 425.2.
  EXPECT_NEAR(size.width(), 100 / 25.4 * 72, 0.5);
  EXPECT_NEAR(size.height(), 150 / 25.4 * 72, 0.5);

  // A page field that is not a number prints nothing and says why.
  form.fromPage->setText("x");
  form.printToFile("none.pdf");
  // The expected message is registered before the click that should raise it.
  ui.expectMessage("頁數必須是整數: x");
  form.printButtonClick();
  EXPECT_FALSE(QFile::exists("none.pdf"));
}

TEST_F(PrintPreviewTest, NavigationPageEntryAndZoom) {
  StringGrid grid;
  TPrintPreviewForm form;
  showEmployees(form, grid, "");
  EXPECT_EQ(form.currentPage(), 1);
  // On page 1 the first and previous buttons are off; every move sets the buttons again from the
  // current page.
  EXPECT_FALSE(form.uFirst->isEnabled());
  EXPECT_FALSE(form.uPrevious->isEnabled());
  EXPECT_TRUE(form.uNext->isEnabled());
  form.uNextClick();
  EXPECT_EQ(form.statusText(1), "第 2 頁");
  EXPECT_TRUE(form.uFirst->isEnabled() && form.uLast->isEnabled());
  form.uLastClick();
  EXPECT_FALSE(form.uNext->isEnabled() || form.uLast->isEnabled());

  struct Entry {
    QString text;
    std::optional<QString> message;
    int page;
  };
  // A page below 1 or past the total shows a message and leaves the form on page 3, a non-number
  // is ignored silently, and a valid page is shown. In every case the field's text is left
  // selected.
  const Entry entries[] = {{"0", "頁數不能少過零.", 3},
                           {"4", "頁數不能太過總頁數.", 3},
                           {"abc", std::nullopt, 3},
                           {"2", std::nullopt, 2}};
  for (const Entry& e : entries) {
    if (e.message) ui.expectMessage(*e.message);
    form.fromPage->setText(e.text);
    form.fromPageKeyPress();
    EXPECT_EQ(form.currentPage(), e.page) << e.text.toStdString();
    EXPECT_EQ(form.fromPage->selectedText(), e.text);
  }
  EXPECT_EQ(form.statusText(1), "第 2 頁");
  // Enter typed in the field does the same.
  form.fromPage->setText("3");
  QTest::keyClick(form.fromPage, Qt::Key_Return);
  EXPECT_EQ(form.currentPage(), 3);

  // Zoom starts at 80 and moves in steps of 10. Twenty steps down from 90 would pass zero, but the
  // zoom stops at 10.
  EXPECT_EQ(form.zoom(), 80);
  form.zoomInClick();
  EXPECT_EQ(form.zoom(), 90);
  for (int i = 0; i < 20; ++i) form.zoomOutClick();
  EXPECT_EQ(form.zoom(), 10) << "never below the step";
}

TEST_F(PrintPreviewTest, PaperIsStoredAndComesBack) {
  MemoryPaperStore store;
  // The store is set globally for every form made afterwards; it is cleared near the end so later
  // tests run without a database.
  setPaperSettingsStore(&store);
  {
    TPrintPreviewForm form;
    // With nothing stored the form starts at index 1, the A4 paper: 297 mm high, with read-only
    // size fields.
    EXPECT_EQ(form.pageSize->currentIndex(), 1);
    EXPECT_EQ(form.pageHeight->text(), "297");
    EXPECT_TRUE(form.pageHeight->isReadOnly());
    form.pageSize->setCurrentIndex(6);  // Letter
    EXPECT_EQ(form.pageHeight->text(), "279.4");
    EXPECT_EQ(form.pageWidth->text(), "215.9");
    // The script closes the modal through Button1, which returns mrCancel; closing stores the
    // Letter paper.
    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [](TPrintPreviewForm& f) { f.Button1->click(); });
    form.showModal();
  }
  ASSERT_TRUE(store.stored);
  EXPECT_EQ(store.stored->pageSize, 6);
  EXPECT_DOUBLE_EQ(store.stored->pageHeight, 279.4);
  {
    TPrintPreviewForm form;
    form.pageSize->setCurrentIndex(7);  // Legal
    form.FormClose();
    EXPECT_EQ(store.stored->pageSize, 7);
  }
  store.stored = PaperSetting{8, 120.5, 80};
  {
    TPrintPreviewForm form;
    // A stored setting is shown exactly as stored, and the preview uses its size in millimetres.
    EXPECT_EQ(form.pageSize->currentIndex(), 8);
    EXPECT_EQ(form.pageHeight->text(), "120.5");
    EXPECT_EQ(form.pageWidth->text(), "80");
    EXPECT_NEAR(form.preview().pageHeightMm(), 120.5, 1e-6);
    EXPECT_NEAR(form.preview().pageWidthMm(), 80, 1e-6);
    EXPECT_FALSE(form.pageWidth->isReadOnly());
  }
  setPaperSettingsStore(nullptr);
  {
    TPrintPreviewForm form;  // no database: A4, nothing stored
    EXPECT_EQ(form.pageSize->currentIndex(), 1);
    form.FormClose();
  }
  // One write comes from closing the Letter form and one from closing the Legal form. The form
  // opened at index 8 is never closed, and the last form had no store.
  EXPECT_EQ(store.replaced, 2) << "stored on closing only, and only with a database";
}

TEST_F(PrintPreviewTest, StoredCustomSizesComeBackWithEveryDigit) {
  MemoryPaperStore store;
  setPaperSettingsStore(&store);
  const std::pair<double, double> sizes[] = {{100.25, 80.125}, {297.04, 210.06}, {99.999, 50}};
  for (const auto& [height, width] : sizes) {
    store.stored = PaperSetting{TPrintPreviewForm::kCustomPaper, height, width};
    TPrintPreviewForm form;
    // The 'g' format with 15 significant digits shows 99.999 or 210.06 as they are, without
    // rounding to a fixed number of decimals.
    EXPECT_EQ(form.pageHeight->text(), QString::number(height, 'g', 15));
    EXPECT_EQ(form.pageWidth->text(), QString::number(width, 'g', 15));
    form.FormClose();
    // Closing writes back the size that was loaded, so the text-to-number round trip must keep
    // every digit.
    EXPECT_DOUBLE_EQ(store.stored->pageHeight, height) << "opening the preview changed the stored size";
    EXPECT_DOUBLE_EQ(store.stored->pageWidth, width);
  }
  setPaperSettingsStore(nullptr);
}

TEST_F(PrintPreviewTest, TextBelowTheGridMovesWithIt) {
  StringGrid grid;
  fillGrid(grid, 30);
  TPrintPreviewForm form;
  form.setTitles("快樂快餐店", "採購單", "");
  form.preview().setCanvasFontSize(14);
  // Text drawn before the grid, above its top, stays on page 1 at the same place.
  form.preview().textOut(50, 130, "供應商: 大豐");
  form.printGrid(50, 150, grid, 2);
  // The title row plus 30 records makes 31 rows of 21 pixels below y 150, so gridBottom is 801.
  EXPECT_EQ(form.gridBottom, 150 + 31 * 21);
  form.preview().textOut(50, form.gridBottom + 50, "總數: 30");
  // Index 3 lays the grid out again. Text placed relative to gridBottom must then move with the
  // grid to its last page, at the preview's new gridBottom plus 50.
  form.pageSize->setCurrentIndex(3);  // A6: the grid needs several pages
  ASSERT_GT(form.preview().pageCount(), 1);
  // Returns the page and top of the first item with that text, or (0, 0) when none has it.
  auto find = [&](const QString& text) -> std::pair<int, double> {
    for (int p = 1; p <= form.preview().pageCount(); ++p)
      for (const auto& it : form.preview().items(p))
        if (it.text == text) return {p, it.rect.top()};
    return {0, 0};
  };
  EXPECT_EQ(find("供應商: 大豐"), (std::pair<int, double>{1, 130}));
  auto total = find("總數: 30");
  EXPECT_EQ(total.first, form.preview().pageCount());
  EXPECT_DOUBLE_EQ(total.second, form.preview().gridBottom() + 50);
  EXPECT_EQ(find("員工030").first, form.preview().pageCount());
}

TEST_F(PrintPreviewTest, ListPrintTurnsWideGridsToLandscape) {
  StringGrid grid;
  fillGrid(grid, 3);  // 501 pixels wide
  struct Case {
    int extraWidth;
    bool landscape;
  };
  for (const Case& c : {Case{199, false}, Case{200, true}}) {
    // Column 3 widened by 199 makes the grid 700 pixels wide, which stays portrait; widened by 200
    // it makes 701, which turns landscape.
    grid.setColWidth(3, 120 + c.extraWidth);
    bool ran = false;
    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& f) {
      EXPECT_EQ(f.preview().landscape(), c.landscape) << grid.totalColWidth();
      ASSERT_NE(f.printedTable(), nullptr);
      EXPECT_EQ(*f.printedTable(), tableOfGrid(grid));
      EXPECT_EQ(f.lastTextColumn, 3);
      // The title row and 3 records are 4 rows of 21 pixels below 130, which gives 214.
      EXPECT_EQ(f.gridBottom, 130 + 4 * 21);
      EXPECT_TRUE(ran) << "the caller's part runs before the preview shows";
    });
    // The callback runs before the modal preview appears; the expectModal script then checks the
    // form and cancels it.
    runPrintPreview(nullptr, grid, "快樂快餐店", "員工列表", "", 130, -1, 700,
                    [&](TPrintPreviewForm&) { ran = true; });
  }
}

TEST_F(PrintPreviewTest, FooterCountsPagesAndShowsThePrintTime) {
  StringGrid grid;
  TPrintPreviewForm form;
  // Turning the footer on before showing makes the printFooter box visible and checked.
  form.preview().setFooterEnabled(true);
  showEmployees(form, grid, "員工列表");
  EXPECT_FALSE(form.printFooter->isHidden());
  EXPECT_TRUE(form.printFooter->isChecked());
  form.printFooterClick();
  // Fixing the clock makes the printed date predictable.
  ui.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
  form.printToFile("footer.pdf");
  form.printButtonClick();
  QString page2 = pdfText("footer.pdf", 2);
  EXPECT_TRUE(QRegularExpression("總 3 頁\\s+第 2 頁\\s+列印日期: 2024/03/05 14:07").match(page2).hasMatch())
      << page2.toStdString();
  form.printFooter->setChecked(false);
  // Unchecked, the footer keeps the page counts but drops the print date.
  form.printFooterClick();
  form.printToFile("plain.pdf");
  form.printButtonClick();
  QString plain = pdfText("plain.pdf", 3);
  EXPECT_TRUE(QRegularExpression("總 3 頁\\s+第 3 頁").match(plain).hasMatch());
  EXPECT_FALSE(plain.contains("列印日期"));

  TPrintPreviewForm usual;  // the footer is off unless a caller turns it on
  usual.FormShow();
  EXPECT_TRUE(usual.printFooter->isHidden());
}

}  // namespace
