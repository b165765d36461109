/*
 * Lists products with their prices under a category and four text ranges, and changes the sale
 * price of the chosen rows by one typed amount. The constructor builds the action row, the filter
 * grid and a multi-select grid, fills the category list with 所有 first and loads. loadGrid turns
 * the widgets into a PriceListFilter, lets the catalogue rules fill table_ and return totals,
 * shows the table and status text, and commits. updateActionExecute hands the chosen record ids
 * and the amount text to changeSalePrices, commits, reloads and chooses the same products again.
 * Print and export take the current column widths into table_ before reading it.
 */
#include "catalogue/window/price_list_form.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "model/record_position.h"
#include "shell/kit/name_lists.h"
#include "model/product_category.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/grid_export.h"
#include "shell/print_preview_form.h"
#include "shell/shell_context.h"
#include "shell/kit/action_button.h"
#include "shell/table_grid.h"

using qb::kit::panelActionButton;

namespace {
// A typed number: any character other than the number's makes it none (as an emoji does).
std::string numberText(const QString& s) { return s.toStdString(); }
}  // namespace

TPriceListForm::TPriceListForm(ShellContext& ctx, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), table_(catalogue::priceListTable(ctx.records.setting().productUnit)) {
  setObjectName("PriceListForm");
  setWindowTitle(QStringLiteral("貨品價格列表"));
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  // Each action has a key; the buttons made from them trigger the same action, so key and button
  // behave alike.
  updateAction = addKeyAction(QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
  exportAction = addKeyAction(QStringLiteral("輸出 F5"), Qt::Key_F5, [this] { exportActionExecute(); });
  printAction = addKeyAction(QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });
  closeAction = addKeyAction(QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeActionExecute(); });
  selectAllAction = addKeyAction(QStringLiteral("全選 Ctrl-A"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                 [this] { selectAllActionExecute(); });

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("更改銷售金額:"), this));
  updatePrice = new TALEdit(this);
  updatePrice->setText("0");
  updatePrice->setMaximumWidth(120);
  top->addWidget(updatePrice);
  updateButton = panelActionButton(updateAction, this, QStringLiteral("更改資料"));
  top->addWidget(updateButton);
  top->addStretch();
  top->addWidget(panelActionButton(exportAction, this, QStringLiteral("輸出資料")));
  top->addWidget(panelActionButton(printAction, this, QStringLiteral("列印資料")));
  top->addWidget(panelActionButton(helpAction, this));
  top->addWidget(panelActionButton(closeAction, this));
  outer->addLayout(top);

  auto* filters = new QGridLayout;
  filters->addWidget(new QLabel(QStringLiteral("類別:"), this), 0, 0);
  category = new QComboBox(this);
  category->setMinimumWidth(140);
  filters->addWidget(category, 0, 1);
  insertButton = panelActionButton(selectAllAction, this);
  filters->addWidget(insertButton, 1, 1);
  // Lays out caption, from, 至 and to in four columns from `col`: at col 2 the edits sit in columns
  // 3 and 5 with 至 in 4; at col 6 the pairs take columns 6 to 9, which leaves column 10 for the
  // search button spanning both rows.
  auto range = [this, filters](const QString& caption, int row, int col, TALEdit*& from, TALEdit*& to) {
    filters->addWidget(new QLabel(caption, this), row, col);
    from = new TALEdit(this);
    to = new TALEdit(this);
    from->setMaximumWidth(90);
    to->setMaximumWidth(90);
    filters->addWidget(from, row, col + 1);
    filters->addWidget(new QLabel(QStringLiteral("至"), this), row, col + 2);
    filters->addWidget(to, row, col + 3);
  };
  range(QStringLiteral("採購金額由:"), 0, 2, purchaseFrom, purchaseTo);
  range(QStringLiteral("銷售金額由:"), 1, 2, saleFrom, saleTo);
  range(QStringLiteral("現存量:"), 0, 6, quantityFrom, quantityTo);
  range(QStringLiteral("利潤由:"), 1, 6, profitFrom, profitTo);
  searchButton = new TXiButton(QStringLiteral("尋找"), this);
  searchButton->setMinimumSize(80, 30);
  filters->addWidget(searchButton, 0, 10, 2, 1);
  filters->setColumnStretch(11, 1);
  outer->addLayout(filters);
  connect(searchButton, &TXiButton::clicked, this, [this] { searchButtonClick(); });
  connect(category, &QComboBox::activated, this, [this] { categoryChange(); });

  grid = new qb::StringGrid(this);
  grid->setRowSelect(true);
  grid->setMultiRowSelect(true);
  grid->setColSizing(true);
  QFont small = grid->font();
  // The grid text is drawn at 85% of the form's font size.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  grid->setFont(small);
  table_.setRowHeight(21);
  grid->setDrawCellHook([this](QPainter& p, int c, int r, const QRect& rect, int state) {
    gridDrawCell(p, c, r, rect, state);
  });
  outer->addWidget(grid, 1);

  statusPanel = new QLabel(this);
  statusPanel->setObjectName("StatusBar1");
  outer->addWidget(statusPanel);

  // 所有 at index 0 stands for no category, so filter() subtracts one: index 3 is the category at
  // position 2.
  qb::kit::fillNames<ProductCategory>(category, {QStringLiteral("所有")});
  category->setCurrentIndex(0);
  setWindowState(windowState() | Qt::WindowMaximized);
  // The design widths must be on the grid before loadGrid's takeColumnWidths reads them back.
  showTable(*grid, table_);  // the design widths, before a fill keeps the user's
  loadGrid();
}

catalogue::PriceListFilter TPriceListForm::filter() const {
  catalogue::PriceListFilter f;
  if (category->currentIndex() > 0) f.category = qb::atPosition<ProductCategory>(category->currentIndex() - 1);
  // Ranges go to the rules as text; they decide whether each is a number.
  f.purchase = {numberText(purchaseFrom->text()), numberText(purchaseTo->text())};
  f.sale = {numberText(saleFrom->text()), numberText(saleTo->text())};
  f.quantity = {numberText(quantityFrom->text()), numberText(quantityTo->text())};
  f.profit = {numberText(profitFrom->text()), numberText(profitTo->text())};
  return f;
}

bool TPriceListForm::loadGrid() {
  takeColumnWidths(table_, *grid);
  const std::optional<catalogue::PriceListTotals> totals = catalogue::fillPriceListTable(filter(), table_);
  // No totals means a range was refused; the grid is not shown again and nothing is committed.
  if (!totals) {
    showMessageBox(QStringLiteral("範圍必須是數值."), this);
    return false;
  }
  showTable(*grid, table_);
  statusPanel->setText(QString::fromStdString(catalogue::priceListStatus(*totals)));
  // Each successful fill commits, so the window's work never waits on its opener.
  ctx_.commit();
  return true;
}

std::vector<oid_t> TPriceListForm::selectedProducts() const {
  std::vector<oid_t> ids;
  for (int row : grid->selectedRows())
    if (row < table_.rowCount() && table_.recordId(row) != 0) ids.push_back(table_.recordId(row));
  return ids;
}

void TPriceListForm::searchButtonClick() { loadGrid(); }

void TPriceListForm::categoryChange() { loadGrid(); }

void TPriceListForm::refuseAmount(const QString& message) {
  showMessageBox(message, this);
  updatePrice->selectAll();
  updatePrice->setFocus();
}

void TPriceListForm::updateActionExecute() {
  const std::vector<oid_t> chosen = selectedProducts();
  const catalogue::PriceChange change = catalogue::changeSalePrices(chosen, numberText(updatePrice->text()));
  // Any fault changes nothing; the message is shown and the amount selected for retyping.
  if (change.fault != catalogue::PriceChangeFault::None) {
    refuseAmount(QString::fromStdString(catalogue::priceChangeMessage(change)));
    return;
  }
  // The change is committed before the reload, so a refused range on reload still leaves the new
  // prices stored.
  ctx_.commit();
  if (!loadGrid()) return;
  // The same products stay chosen for a further change.
  for (oid_t id : chosen) {
    const int row = table_.rowOf(id);
    // Only rows above 0 are chosen again, so a product the reload no longer lists, or a title row,
    // stays unchosen.
    if (row > 0) grid->setRowSelected(row, true);
  }
}

void TPriceListForm::selectAllActionExecute() {
  // Starting at titleRows leaves the title rows unchosen.
  for (int r = table_.titleRows(); r < table_.rowCount(); ++r) grid->setRowSelected(r, true);
}

void TPriceListForm::gridDrawCell(QPainter& p, int c, int r, const QRect& rect, int state) {
  QColor ink = Qt::black;
  // Fixed rows keep the fixed colour, chosen rows take the highlight with white text, and all
  // others the base colour.
  if (r < grid->fixedRows()) {
    p.fillRect(rect, grid->fixedColor());
  } else if (state & qb::StringGrid::StateSelected) {
    p.fillRect(rect, grid->palette().color(QPalette::Highlight));
    ink = Qt::white;
  } else {
    p.fillRect(rect, grid->palette().color(QPalette::Base));
  }
  p.setPen(ink);
  // Text is inset one pixel from the left edge.
  p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, grid->cell(c, r));
}

void TPriceListForm::printActionExecute() {
  // Widths the user dragged are copied into the table so the preview uses them.
  takeColumnWidths(table_, *grid);
  runPrintPreview(this, table_, shopName, windowTitle(), statusPanel->text(), 150, 2);
}

void TPriceListForm::exportActionExecute() {
  takeColumnWidths(table_, *grid);
  exportGridToExcel(this, table_);
}

void TPriceListForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\updatePrice.htm"), this); }

// Closing gives mrCancel, never mrOk.
void TPriceListForm::closeActionExecute() { setModalResult(qb::mrCancel); }
