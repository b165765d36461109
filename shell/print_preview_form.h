#pragma once
// TPrintPreviewForm ("列印報表"): the print and export window of every list and report.
//
// A caller builds it, optionally turns the page to landscape (grids wider than 700
// pixels), gives the three title lines (setTitles), may write its own lines on the page
// (preview().setCanvasFontSize / textOut, positions in 1/96 inch), lays its window's plain
// table onto the pages (printTable; printGrid for a grid not yet filled from a table), may
// write more lines below gridBottom, then shows it modally and deletes it. The export reads
// the printed table (a copy the window keeps), never a widget. The window pages through the preview, zooms, chooses printer,
// paper and page range, prints, and exports the grid to a workbook (.xlsx), a comma
// separated file (.csv), an HTML page (.htm) or a document (.doc); a name chosen with .xls
// is saved, asked about and reported with .xlsx (workbookFileName, vex_excel.h).
//
// The paper (named or custom, in millimetres) comes from the PrintPreviewSetup record
// when the window is built and is stored back when it closes (paper_settings.h).
// Printing goes to the chosen system printer, or to a PDF file when printToFile() names
// one. A print server that cannot be asked for its printers is said on opening (the list stays
// empty and printing goes to the default queue, if the server answers by then). Questions and
// file choices go through the platform seam.
#include <QFont>
#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "common/grid_table.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/preview_document.h"

class QCheckBox;
class TALEdit;
class TXiButton;
class QComboBox;
class QLabel;
class QScrollArea;
class QStatusBar;

class TPrintPreviewForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TPrintPreviewForm(QWidget* owner = nullptr);
  ~TPrintPreviewForm() override;

  void setTitles(const QString& title, const QString& caption, const QString& subtitle);
  // Lays the table out from (x, y): rows of the table's row height in the window's font (or in
  // `font`). lastTextColumn -1 means every column is text.
  void printTable(int x, int y, const qb::GridTable& table, int lastTextColumn,
                  const std::optional<QFont>& font = std::nullopt);
  // The same for a grid's texts, with the grid's row heights and font (its column 0, when
  // narrower than 5 pixels, is the hidden id column and is left out).
  void printGrid(int x, int y, const qb::StringGrid& grid, int lastTextColumn);

  // The preview's pages and canvas.
  PreviewDocument& preview() { return document_; }
  void setLandscape(bool on);

  // The table laid out last (null before printTable or printGrid).
  const qb::GridTable* printedTable() const { return printed_ ? &*printed_ : nullptr; }
  int lastTextColumn = -1;
  std::vector<int> extraTextColumns;
  int gridBottom = 0;

  // Printing to a PDF file instead of a printer (an empty name prints to the printer).
  void printToFile(const QString& pdfFileName) { pdfFile_ = pdfFileName; }

  int currentPage() const { return currentPage_; }
  int zoom() const { return zoom_; }
  QString statusText(int panel) const;

  // The window's handlers.
  void uFirstClick();
  void uPreviousClick();
  void uNextClick();
  void uLastClick();
  void zoomInClick();
  void zoomOutClick();
  void pageSizeChange();
  void pageHeightKeyPress();  // Enter in either size field
  void fromPageKeyPress();    // Enter in fromPage
  void printButtonClick();
  void printCurrentButtonClick();
  void printFooterClick();
  void exportButtonClick();
  void FormShow();
  void FormClose();

  // Components.
  TXiButton* uFirst;
  TXiButton* uPrevious;
  TXiButton* uNext;
  TXiButton* uLast;
  TXiButton* zoomIn;
  TXiButton* zoomOut;
  TXiButton* printCurrentButton;
  TXiButton* printButton;
  TXiButton* exportButton;
  TXiButton* Button1;
  QComboBox* printer;
  TALEdit* fromPage;
  TALEdit* toPage;
  QComboBox* pageSize;
  TALEdit* pageHeight;
  TALEdit* pageWidth;
  QCheckBox* printFooter;
  QStatusBar* statusBar;

  static constexpr int kCustomPaper = 8;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  class PageView;

  void goToPage(int page);
  void updateNavigation();
  void setSizeFieldsEditable(bool editable);
  void applyCustomSize();
  // Prints pages from .. to (1-based, inclusive) on the chosen printer or the PDF file.
  void printPages(int from, int to);
  bool writeExport(const QString& fileName, QString* error);

  PreviewDocument document_;
  std::optional<qb::GridTable> printed_;
  PageView* view_;
  QScrollArea* scroll_;
  QLabel* pagesPanel_;
  QLabel* pagePanel_;
  QString title_, caption_, subtitle_;
  int currentPage_ = 1;
  int zoom_ = 80;
  static constexpr int kZoomStep = 10;
  QString pdfFile_;
  bool closed_ = false;
};

// The print action of a list or report window: builds the preview owned by `owner`,
// turns it to landscape when the table's column widths add up to more than
// `landscapeAbove` pixels, gives the three title lines, lays the table out at (50, y),
// runs `beforeShow` (more text below gridBottom, the caller's commit), shows the preview
// modally and deletes it. `font`: the table's font on paper (the preview's own when not given).
void runPrintPreview(QWidget* owner, const qb::GridTable& table, const QString& title, const QString& caption,
                     const QString& subtitle, int y, int lastTextColumn, int landscapeAbove = 700,
                     const std::function<void(TPrintPreviewForm&)>& beforeShow = {},
                     const std::optional<QFont>& font = std::nullopt);
// The same for a grid not yet filled from a table (printGrid).
void runPrintPreview(QWidget* owner, const qb::StringGrid& grid, const QString& title, const QString& caption,
                     const QString& subtitle, int y, int lastTextColumn, int landscapeAbove = 700,
                     const std::function<void(TPrintPreviewForm&)>& beforeShow = {});
