/*
 * Runs the print preview window on a PreviewDocument that it fills and shows. The constructor
 * builds the widgets, lists the printers and loads the stored paper. After that the caller lays
 * out titles and a table or grid, and may add text before the window is shown modally. PageView
 * paints only the current page, scaled by zoom_. Every paper change goes through setPaper and then
 * goToPage, which keeps currentPage_ in range. Printing renders the same document through a
 * PageJob callback, and export reads only the copy kept in printed_. done stores the paper fields
 * once, through FormClose.
 */
#include "shell/print_preview_form.h"

#include "platform/pdf_paint.h"
#include "platform/printers.h"
#include "shell/printer_choice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

#include "common/number_rule.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "platform/string_grid_files.h"
#include "shell/grid_export.h"
#include "shell/rules/paper_settings.h"
#include "shell/rules/preview_export.h"
#include "shell/table_grid.h"
#include "shell/vex_excel.h"

namespace {

// Listed in the same order as the pageSize combo items, so combo index i (0 to 7) picks
// kNamedPapers[i]; index 8 is the custom entry (kCustomPaper) and has no entry here.
const QPageSize::PageSizeId kNamedPapers[] = {QPageSize::A3, QPageSize::A4,  QPageSize::A5,     QPageSize::A6,
                                              QPageSize::JisB5, QPageSize::C5E, QPageSize::Letter, QPageSize::Legal};

// Rounded to one decimal before formatting, so 209.9972 mm becomes round(2099.972) / 10 = 210 and
// shows as 210.
QString mmText(double mm) { return QString::fromStdString(qb::generalText(std::round(mm * 10) / 10, 10)); }

// A size field's text as a number: commas removed, empty = 0; nullopt when not a number.
std::optional<double> sizeNumber(const QString& text) {
  QString t = text.trimmed();
  // Thousands separators are dropped, so "1,200" reads as 1200.
  t.remove(QLatin1Char(','));
  if (t.isEmpty()) return 0.0;
  bool ok = false;
  double v = t.toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

bool sameAmount(double a, double b) { return std::fabs(a - b) < 1e-6 * std::max(1.0, std::fabs(b)); }

// A stored size as its decimal text, every significant digit kept.
QString storedMmText(double mm) { return QString::fromStdString(qb::generalText(mm)); }

// The family list puts the named family first and qb::mingFamily() second, so text still gets a
// Ming face where the first family is missing.
QFont titleFont() {
  QFont f(QStringLiteral("新細明體"));
  f.setFamilies({QStringLiteral("新細明體"), qb::mingFamily()});
  return f;
}

}  // namespace

// The page on screen at the window's zoom.
class TPrintPreviewForm::PageView : public QWidget {
 public:
  explicit PageView(TPrintPreviewForm* form) : form_(form) { setAutoFillBackground(false); }
  // Sizes the widget to the page at the current zoom, plus 10 pixels on each side for the border
  // that paintEvent leaves. For example, A4 is 793.7 pixels wide, which is 634 at zoom 80, plus 20
  // gives 654.
  void refresh() {
    const double s = form_->zoom_ / 100.0;
    setFixedSize(static_cast<int>(form_->document_.pageWidthPx() * s) + 20,
                 static_cast<int>(form_->document_.pageHeightPx() * s) + 20);
    update();
  }

 protected:
  // Draws a gray surround, a dark shadow offset by 3 pixels, and the white page. It then moves the
  // origin to the page corner so that render draws in page pixels times s.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::gray);
    const double s = form_->zoom_ / 100.0;
    QRectF page(10, 10, form_->document_.pageWidthPx() * s, form_->document_.pageHeightPx() * s);
    p.fillRect(page.translated(3, 3), Qt::darkGray);
    p.fillRect(page, Qt::white);
    p.translate(page.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    // The footer's date and time come from the seam's clock at each repaint.
    form_->document_.render(p, form_->currentPage_, s, qb::seam().now());
  }

 private:
  TPrintPreviewForm* form_;
};

TPrintPreviewForm::TPrintPreviewForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("列印報表"));
  resize(800, 600);
  auto button = [this](const QString& caption) {
    return new TXiButton(caption, this);
  };
  uFirst = button(QStringLiteral("最前"));
  uPrevious = button(QStringLiteral("前頁"));
  uNext = button(QStringLiteral("後頁"));
  uLast = button(QStringLiteral("最後"));
  // These stay disabled until FormShow calls uFirstClick, which goes through goToPage and so
  // through updateNavigation.
  for (TXiButton* b : {uFirst, uPrevious, uNext, uLast}) b->setEnabled(false);
  zoomIn = button(QStringLiteral("放大T"));
  zoomOut = button(QStringLiteral("縮小"));
  printCurrentButton = button(QStringLiteral("列印此頁"));
  printButton = button(QStringLiteral("列印"));
  exportButton = button(QStringLiteral("輸出"));
  Button1 = button(QStringLiteral("關閉 Esc"));
  printer = new QComboBox(this);
  auto edit = [this](const QString& text) {
    auto* e = new TALEdit(this);
    e->setText(text);
    return e;
  };
  fromPage = edit(QStringLiteral("1"));
  toPage = edit(QStringLiteral("1"));
  pageSize = new QComboBox(this);
  pageSize->addItems({"A3", "A4", "A5", "A6", "B5", "C5", "Letter", "Legal", QStringLiteral("自定")});
  pageHeight = edit(QStringLiteral("297"));
  pageWidth = edit(QStringLiteral("210"));
  printFooter = new QCheckBox(QStringLiteral("列印日期"), this);
  for (TALEdit* e : {fromPage, toPage, pageHeight, pageWidth}) e->setMaximumWidth(60);

  auto* tools = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{uFirst, uPrevious, uNext, uLast, zoomIn, zoomOut,
                                                   printCurrentButton, printButton, exportButton, Button1})
    tools->addWidget(w);
  tools->addStretch();
  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel(QStringLiteral("列印機:"), this));
  options->addWidget(printer, 1);
  options->addWidget(new QLabel(QStringLiteral("頁數由:"), this));
  options->addWidget(fromPage);
  options->addWidget(new QLabel(QStringLiteral("至"), this));
  options->addWidget(toPage);
  options->addWidget(new QLabel(QStringLiteral("紙張:"), this));
  options->addWidget(pageSize);
  options->addWidget(new QLabel(QStringLiteral("高度:"), this));
  options->addWidget(pageHeight);
  options->addWidget(new QLabel(QStringLiteral("寬度:"), this));
  options->addWidget(pageWidth);
  options->addWidget(new QLabel(QStringLiteral("(mm)"), this));
  options->addWidget(printFooter);
  options->addStretch();

  view_ = new PageView(this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignHCenter);
  statusBar = new QStatusBar(this);
  pagesPanel_ = new QLabel(this);
  pagePanel_ = new QLabel(this);
  statusBar->addWidget(pagesPanel_);
  statusBar->addWidget(pagePanel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addLayout(options);
  layout->addWidget(scroll_, 1);
  layout->addWidget(statusBar);

  connect(uFirst, &TXiButton::clicked, this, &TPrintPreviewForm::uFirstClick);
  connect(uPrevious, &TXiButton::clicked, this, &TPrintPreviewForm::uPreviousClick);
  connect(uNext, &TXiButton::clicked, this, &TPrintPreviewForm::uNextClick);
  connect(uLast, &TXiButton::clicked, this, &TPrintPreviewForm::uLastClick);
  connect(zoomIn, &TXiButton::clicked, this, &TPrintPreviewForm::zoomInClick);
  connect(zoomOut, &TXiButton::clicked, this, &TPrintPreviewForm::zoomOutClick);
  connect(printButton, &TXiButton::clicked, this, &TPrintPreviewForm::printButtonClick);
  connect(printCurrentButton, &TXiButton::clicked, this, &TPrintPreviewForm::printCurrentButtonClick);
  connect(exportButton, &TXiButton::clicked, this, &TPrintPreviewForm::exportButtonClick);
  connect(printFooter, &QCheckBox::clicked, this, &TPrintPreviewForm::printFooterClick);
  Button1->setAction(
      addKeyAction(QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape), [this] { setModalResult(qb::mrCancel); }));
  // Wraps a handler so that it runs only on Enter. The key is set to QChar(0) first so the edit
  // does not go on to handle the Enter itself; any other key passes through untouched.
  auto onEnter = [](std::function<void()> handler) {
    return [handler](QChar& key) {
      if (key == QLatin1Char('\r')) {
        key = QChar(0);
        handler();
      }
    };
  };
  fromPage->setKeyPressHandler(onEnter([this] { fromPageKeyPress(); }));
  pageHeight->setKeyPressHandler(onEnter([this] { pageHeightKeyPress(); }));
  // Both size fields share one handler, because any Enter in either field reapplies the custom
  // size.
  pageWidth->setKeyPressHandler(onEnter([this] { pageHeightKeyPress(); }));

  // 1. Empty preview with 5 mm margins (the document's fixed margins).
  document_.clear();
  document_.setCanvasFont(titleFont());
  // 2. The system's printers, the default one chosen (said when the print server cannot be asked).
  const qb::PrinterList queues = qb::listPrinters();
  printer->addItems(queues.names);
  const int current = queues.defaultIndex;
  // The default printer is chosen when its index is valid. Otherwise the first printer is chosen,
  // or -1 if the list is empty; printPages reads -1 as no queue chosen.
  printer->setCurrentIndex(current >= 0 && current < queues.names.size() ? current
                                                                         : (queues.names.isEmpty() ? -1 : 0));
  if (queues.fault != qb::PrintServerFault::None) showMessageBox(queues.error(), this);
  // 3. and 4. A4, or the stored paper.
  lastTextColumn = -1;
  // A4 is the default. A stored index outside the combo is ignored, but the stored height and
  // width are still written into the fields.
  pageSize->setCurrentIndex(1);
  if (PaperSettingsStore* store = paperSettingsStore()) {
    if (auto s = store->load()) {
      if (s->pageSize >= 0 && s->pageSize < pageSize->count()) pageSize->setCurrentIndex(s->pageSize);
      pageHeight->setText(storedMmText(s->pageHeight));
      pageWidth->setText(storedMmText(s->pageWidth));
    }
  }
  // Called directly before the signal is connected, so the default or stored paper is applied
  // exactly once. A stored custom size is read back from the field texts that were just set.
  pageSizeChange();
  connect(pageSize, &QComboBox::currentIndexChanged, this, &TPrintPreviewForm::pageSizeChange);
  view_->refresh();
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::setLandscape(bool on) {
  document_.setLandscape(on);
  // A named paper's fields are refreshed because height and width swap; a custom paper's fields
  // keep the text as typed.
  if (pageSize->currentIndex() != kCustomPaper) {
    pageHeight->setText(mmText(document_.pageHeightMm()));
    pageWidth->setText(mmText(document_.pageWidthMm()));
  }
  view_->refresh();
}

void TPrintPreviewForm::setTitles(const QString& title, const QString& caption, const QString& subtitle) {
  setWindowState(windowState() | Qt::WindowMaximized);
  title_ = title;
  caption_ = caption;
  subtitle_ = subtitle;
  document_.setTitles(title, caption, subtitle, titleFont());
  view_->refresh();
}

void TPrintPreviewForm::printTable(int x, int y, const qb::GridTable& table, int lastTextCol,
                                   const std::optional<QFont>& tableFont) {
  printed_ = table;
  // -1 becomes the last column, so every column is laid out as text.
  lastTextColumn = lastTextCol == -1 ? table.columnCount() - 1 : lastTextCol;
  // The copy kept in printed_ is what the export uses later. The bottom returned is in page pixels
  // and is kept for callers that write text below the grid.
  gridBottom = document_.placeTable(x, y, table, lastTextColumn, extraTextColumns, table.rowHeight(),
                                    tableFont.value_or(font()));
  view_->refresh();
}

void TPrintPreviewForm::printGrid(int x, int y, const qb::StringGrid& grid, int lastTextCol) {
  // A grid is turned into a table so that the export has a GridTable to shape.
  printed_ = tableOfGrid(grid);
  lastTextColumn = lastTextCol == -1 ? grid.colCount() - 1 : lastTextCol;
  gridBottom = document_.placeGrid(x, y, grid, lastTextColumn, extraTextColumns);
  view_->refresh();
}

QString TPrintPreviewForm::statusText(int panel) const { return (panel == 0 ? pagesPanel_ : pagePanel_)->text(); }

// ---- navigation and zoom ----

void TPrintPreviewForm::goToPage(int page) {
  // The document always has at least one page, so the clamp range is valid. After a paper change
  // shrinks the page count, this pulls the current page back into range.
  currentPage_ = std::clamp(page, 1, document_.pageCount());
  updateNavigation();
  view_->refresh();
}

void TPrintPreviewForm::updateNavigation() {
  const bool notFirst = currentPage_ != 1;
  const bool notLast = currentPage_ != document_.pageCount();
  uFirst->setEnabled(notFirst);
  uPrevious->setEnabled(notFirst);
  uNext->setEnabled(notLast);
  uLast->setEnabled(notLast);
  pagePanel_->setText(QStringLiteral("第 ") + QString::number(currentPage_) + QStringLiteral(" 頁"));
}

void TPrintPreviewForm::uFirstClick() { goToPage(1); }
void TPrintPreviewForm::uPreviousClick() { goToPage(currentPage_ - 1); }
void TPrintPreviewForm::uNextClick() { goToPage(currentPage_ + 1); }
void TPrintPreviewForm::uLastClick() { goToPage(document_.pageCount()); }

void TPrintPreviewForm::zoomInClick() {
  zoom_ += kZoomStep;
  view_->refresh();
}

void TPrintPreviewForm::zoomOutClick() {
  // zoom_ never drops to 0 or below: 20 goes to 10, and 10 stays at 10. Zooming in has no upper
  // limit.
  if (zoom_ > kZoomStep) zoom_ -= kZoomStep;
  view_->refresh();
}

void TPrintPreviewForm::FormShow() {
  // Runs when the window is shown, after the caller has laid everything out, so the page total and
  // the default "to" page reflect the finished document.
  pagesPanel_->setText(QStringLiteral("總 ") + QString::number(document_.pageCount()) + QStringLiteral(" 頁"));
  toPage->setText(QString::number(document_.pageCount()));
  uFirstClick();
  exportButton->setVisible(printed_.has_value());
  // The footer checkbox appears only when a caller enabled the footer, and it starts in that same
  // state.
  printFooter->setVisible(document_.footerEnabled());
  printFooter->setChecked(document_.footerEnabled());
}

void TPrintPreviewForm::showEvent(QShowEvent* e) {
  qb::Form::showEvent(e);
  // Only shows started by the program run FormShow. A spontaneous show, such as restoring the
  // window after it was minimised, keeps the current page.
  if (!e->spontaneous()) FormShow();
}

void TPrintPreviewForm::fromPageKeyPress() {
  bool ok = false;
  const int page = fromPage->text().trimmed().toInt(&ok);
  // Text that is not a whole number is ignored without a message. In every case the field is
  // selected and focused again for the next entry.
  if (ok) {
    if (page < 1)
      showMessageBox(QStringLiteral("頁數不能少過零."), this);
    else if (page > document_.pageCount())
      showMessageBox(QStringLiteral("頁數不能太過總頁數."), this);
    else
      goToPage(page);
  }
  fromPage->selectAll();
  fromPage->setFocus();
}

// ---- paper ----

void TPrintPreviewForm::setSizeFieldsEditable(bool editable) {
  for (TALEdit* e : {pageHeight, pageWidth}) {
    e->setReadOnly(!editable);
    // Read-only fields are shaded gray (192, 192, 192), and editable ones white.
    e->setColor(editable ? QColor(Qt::white) : QColor(192, 192, 192));
  }
}

void TPrintPreviewForm::applyCustomSize() {
  auto h = sizeNumber(pageHeight->text());
  auto w = sizeNumber(pageWidth->text());
  // Empty fields read as 0 and so fail this test just as non-numbers do.
  if (!h || !w || *h <= 0 || *w <= 0) return;  // not a size: the paper stays
  // The fields give the page as it shows; the paper itself is upright.
  QSizeF paper = document_.landscape() ? QSizeF(*h, *w) : QSizeF(*w, *h);
  QPageSize size(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  if (!size.isValid()) return;
  document_.setPaper(size);
  goToPage(currentPage_);
}

void TPrintPreviewForm::pageSizeChange() {
  const int index = pageSize->currentIndex();
  if (index == kCustomPaper) {
    applyCustomSize();
    setSizeFieldsEditable(true);
  } else if (index >= 0 && index < kCustomPaper) {
    document_.setPaper(QPageSize(kNamedPapers[index]));
    pageHeight->setText(mmText(document_.pageHeightMm()));
    pageWidth->setText(mmText(document_.pageWidthMm()));
    setSizeFieldsEditable(false);
    goToPage(currentPage_);
  }
}

void TPrintPreviewForm::pageHeightKeyPress() { applyCustomSize(); }

void TPrintPreviewForm::printFooterClick() {
  document_.setFooterText(printFooter->isChecked()
                              ? QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁  列印日期: {DATE} {TIME}")
                              : QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁"));
  // Only a repaint is needed, because render fills in the footer placeholders each time a page is
  // drawn.
  view_->update();
}

// ---- printing ----

void TPrintPreviewForm::printPages(int from, int to) {
  from = std::max(from, 1);
  to = std::min(to, document_.pageCount());
  // Returns without a message when the clamped range is empty, for example when from is greater
  // than the page count.
  if (from > to) return;
  qb::PageJob job;
  job.title = windowTitle();
  job.paperMm = QSizeF(document_.pageWidthMm(), document_.pageHeightMm());
  job.pageCount = to - from + 1;
  const QDateTime now = qb::seam().now();
  // Page 1 of the job is document page `from`. The scale turns page pixels (1/96 inch) into
  // printer dots: at 300 dpi, dotsPerMm is 11.81, and 11.81 × 25.4 / 96 is about 3.125. The time
  // is taken once, so every page shows the same moment.
  job.drawPage = [this, from, now](QPainter& p, int page, double dotsPerMm) {
    document_.render(p, from + page - 1, dotsPerMm * 25.4 / 96.0, now);
  };
  QString error;
  bool ok = false;
  qb::PrintRun run;  // the default queue and the job: one run
  if (!pdfFile_.isEmpty()) {
    ok = qb::printPagesToPdf(job, pdfFile_, &error);
  } else {
    // The chosen queue; without one (none listed) the default as it is now.
    if (printer->currentIndex() >= 0) {
      job.printer = printer->currentText();
    } else {
      // With no queue listed, the current default queue is asked for. If none comes back,
      // job.printer stays empty, ok stays false, and the chooser's error is shown.
      const qb::PrinterChoice to = qb::choosePrinter({});
      job.printer = to.queue;
      error = to.error;
    }
    ok = !job.printer.isEmpty() && qb::printers().printPages(job, &error);
  }
  if (!ok) showMessageBox(error, this);
}

void TPrintPreviewForm::printButtonClick() {
  // A page of 210 by 297 mm, within sameAmount's tolerance, is set back to the named A4 page size
  // before printing.
  if (sameAmount(document_.pageHeightMm(), 297) && sameAmount(document_.pageWidthMm(), 210))
    document_.setPaper(QPageSize(QPageSize::A4));
  bool okFrom = false, okTo = false;
  const int from = fromPage->text().trimmed().toInt(&okFrom);
  const int to = toPage->text().trimmed().toInt(&okTo);
  if (!okFrom || !okTo) {
    // Names the field that failed to parse: the "to" field when "from" parsed, otherwise the
    // "from" field.
    const QString bad = okFrom ? toPage->text() : fromPage->text();
    showMessageBox(QStringLiteral("頁數必須是整數: ") + bad, this);
    return;
  }
  printPages(from, std::min(to, document_.pageCount()));
}

void TPrintPreviewForm::printCurrentButtonClick() { printPages(currentPage_, currentPage_); }

// ---- export ----

bool TPrintPreviewForm::writeExport(const QString& fileName, QString* error) {
  // Shaping combines the kept table with the three title lines and lastTextColumn. It yields the
  // table to write, plus textColumns and headRows for the workbook branch.
  const qb::PreviewExport shaped = qb::shapePreviewExport(
      *printed_, {title_.toStdString(), caption_.toStdString(), subtitle_.toStdString()}, lastTextColumn);
  const qb::GridTable& t = shaped.table;
  // Matched on the last three characters, so ".xls" matches here and ".xlsx" is matched by its
  // full ending.
  const QString suffix = fileName.right(3);
  if (suffix == QLatin1String("xls") || fileName.endsWith(QLatin1String(".xlsx"))) {
    TVexExcel excel(QString{});
    for (int c = 0; c < t.columnCount(); ++c) excel.setColumnPixels(c + 1, t.columnWidth(c));
    for (int r = 0; r < t.rowCount(); ++r) {
      for (int c = 0; c < t.columnCount(); ++c) {
        const std::string_view text = t.cell(c, r);
        if (text.empty()) continue;
        std::optional<double> number;
        // A cell is read as a number only when it lies to the right of the text columns and below
        // the head rows. If readNumber fails, the cell is written as text; workbook rows and
        // columns are 1-based.
        if (shaped.textColumns >= 0 && c > shaped.textColumns && r >= shaped.headRows) number = qb::readNumber(text);
        if (number)
          excel.setCellNumber(c + 1, r + 1, *number, QStringLiteral("#,##0.00"), true);
        else
          excel.setCellText(c + 1, r + 1, QString::fromUtf8(text));
      }
    }
    return excel.save(fileName, error);
  }
  // The export's rows are plain rows: no table head in the files.
  const qb::GridText text = gridText(t, 0);
  if (suffix == QLatin1String("csv")) return qb::saveGridCsv(text, fileName, error);
  if (suffix == QLatin1String("htm")) return qb::saveGridHtml(text, fileName, false, error);
  if (suffix == QLatin1String("doc")) return qb::saveGridDocument(text, fileName, true, error);
  if (error) *error = QStringLiteral("unknown file type");
  return false;
}

void TPrintPreviewForm::exportButtonClick() {
  if (!printed_) {
    showMessageBox(QStringLiteral("無法使用這功能."), this);
    return;
  }
  qb::FileChoice choice(qb::FileChoice::Save, QString(),
                        QStringLiteral("Excel File|*.xlsx|Comma 分隔檔案|*.csv|HTML|*.htm|DOC|*.doc"),
                        QStringLiteral(".xlsx"));
  if (!qb::seam().chooseFile(choice, this)) return;
  const QString fileName = workbookFileName(choice.fileName);
  const QString suffix = fileName.right(3);
  // "lsx" covers the .xlsx name that workbookFileName gives back.
  if (suffix != QLatin1String("xls") && suffix != QLatin1String("lsx") && suffix != QLatin1String("csv") &&
      suffix != QLatin1String("htm") && suffix != QLatin1String("doc")) {
    showMessageBox(QStringLiteral("不能輸出到這種檔案: ") + fileName, this);
    return;
  }
  if (QFileInfo::exists(fileName) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), this)) return;
  QString error;
  bool written;
  {
    // The busy cursor lasts only while writing and is restored before any message box appears.
    BusyCursor busy;
    written = writeExport(fileName, &error);
  }
  if (!written) {
    showMessageBox(QStringLiteral("資料未能輸出到") + fileName + QStringLiteral("."), this);
    return;
  }
  // The count shown is the printed table's row count less one.
  offerToOpenExport(QString::number(printed_->rowCount() - 1) + QStringLiteral(" 個資料已成功輸出到") + fileName +
                        QStringLiteral(", 開啟嗎?"),
                    fileName, this);
}

// ---- closing ----

void TPrintPreviewForm::FormClose() {
  PaperSettingsStore* store = paperSettingsStore();
  if (!store) return;
  PaperSetting s;
  s.pageSize = pageSize->currentIndex();
  // A field that does not parse is stored as 0, and an empty field also reads as 0.
  s.pageHeight = sizeNumber(pageHeight->text()).value_or(0);
  s.pageWidth = sizeNumber(pageWidth->text()).value_or(0);
  store->replace(s);
}

void TPrintPreviewForm::done(int r) {
  // closed_ ensures the paper is stored once, even if done is called again.
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  qb::Form::done(r);
}

void runPrintPreview(QWidget* owner, const qb::GridTable& table, const QString& title, const QString& caption,
                     const QString& subtitle, int y, int lastTextColumn, int landscapeAbove,
                     const std::function<void(TPrintPreviewForm&)>& beforeShow, const std::optional<QFont>& font) {
  TPrintPreviewForm form(owner);
  // The page is turned first, so the title block and the table are laid out on the final page
  // shape. The form lives on the stack and is destroyed when showModal returns.
  if (table.totalWidth() > landscapeAbove) form.setLandscape(true);
  form.setTitles(title, caption, subtitle);
  form.printTable(50, y, table, lastTextColumn, font);
  if (beforeShow) beforeShow(form);
  form.showModal();
}

void runPrintPreview(QWidget* owner, const qb::StringGrid& grid, const QString& title, const QString& caption,
                     const QString& subtitle, int y, int lastTextColumn, int landscapeAbove,
                     const std::function<void(TPrintPreviewForm&)>& beforeShow) {
  TPrintPreviewForm form(owner);
  // The same order as the table version, with the grid's total column width deciding landscape.
  if (grid.totalColWidth() > landscapeAbove) form.setLandscape(true);
  form.setTitles(title, caption, subtitle);
  form.printGrid(50, y, grid, lastTextColumn);
  if (beforeShow) beforeShow(form);
  form.showModal();
}
