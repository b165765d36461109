/*
 * Builds the stock-correction list window: a date range and product number and name filters above
 * a grid drawn from the shared table. Enter in either filter field, or the search button, calls
 * loadGrid, which refills the table for the period and then commits. Insert opens the correction
 * editor with the stored product captions and the logged-in employee, and reloads only when a
 * correction was stored. Delete asks first, naming the row's first and third columns, then removes
 * the chosen correction and reloads.
 */
#include "purchasing/window/stock_list_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "purchasing/stock_corrections.h"
#include "purchasing/window/stock_form.h"

namespace {

qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "StockListForm",
          .title = "存貨更正列表",
          .size = {900, 600},
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Delete, "刪除資料"},
                    {ListAct::Export, "輸出資料"},
                    {ListAct::Print, "列印資料"},
                    {ListAct::Help},
                    {ListAct::Close}},
          .helpPage = "\\help\\stock.htm",
          .gridCode = TStockListForm::kGridCode,
          .idColumn = IdColumn::Shown,
          .print = {.lastTextColumn = 4, .gridFont = true}};
}

}  // namespace

// The table gets its columns from correctionTable() before any title is read below; the
// product-number label takes the title of column 2.
TStockListForm::TStockListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table, owner) {
  table = purchasing::correctionTable();
  auto* filters = new QHBoxLayout;
  period_ = qb::kit::addDateRange(this, filters, 30);
  fromDate = period_.from;
  toDate = period_.to;
  productID = new QLabel(QString::fromStdString(table.column(2).title), this);
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  name = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(productID);
  filters->addWidget(id);
  filters->addWidget(new QLabel("名稱:", this));
  filters->addWidget(name);
  filters->addWidget(searchButton);
  filters->addStretch();
  outer->addLayout(filters);
  qb::kit::searchOnEnter(id, [this] { loadGrid(); });
  qb::kit::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });

  addGrid(true);
  {
    // The design widths fit a date and a stock figure in the Ming face at 12 pixels.
    QFont f(qb::mingFamily());
    f.setPixelSize(12);
    grid->setFont(f);
  }
  drawListCells(*grid, {6, 7, 8});
  loadGrid();
}

void TStockListForm::loadGrid() {
  takeWidths();
  const history::StampRange period = period_.stamps();
  // When searchBytes gives nothing, the table keeps its previous rows, and the list is still shown
  // and committed.
  if (const auto typed = searchBytes(id->text().trimmed(), name->text().trimmed())) {
    const auto& [typedId, typedName] = *typed;
    purchasing::fillCorrectionTable(purchasing::corrections(static_cast<std::int32_t>(period.from),
                                                            static_cast<std::int32_t>(period.to), typedId, typedName),
                                    table);
  }
  showList();
  // Selects the first data row below the title rows, at column 1, just past the hidden record-id
  // column.
  if (table.dataRowCount() > 0) grid->selectCell(1, table.titleRows());
  ctx_.commit();
}

void TStockListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  TStockForm editor(ctx_, this);
  const purchasing::ProductCaptions captions = purchasing::productCaptions();
  // An empty stored caption leaves the editor's own label as designed.
  if (!captions.productID.empty()) editor.productID->setText(qb::fromCp950(captions.productID));
  if (!captions.productUnit.empty()) editor.productUnit->setText(qb::fromCp950(captions.productUnit));
  editor.employee->setText(currentEmployeeName());
  // runStockCorrection stores without committing; the commit at the end of loadGrid is what makes
  // the new correction permanent.
  if (runStockCorrection(ctx_, editor)) loadGrid();
}

void TStockListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const dbReference<Stock> correction(chosenId());
  // An oid of 0 means no row is chosen, so nothing is asked or deleted.
  if (correction.getOid() == 0) return;
  const int r = table.rowOf(correction.getOid());
  if (!askYesNo("刪除 '" + QString::fromUtf8(table.cell(0, r)) + "' 貨品編號'" +
                    QString::fromUtf8(table.cell(2, r)) + "'嗎?",
                this))
    return;
  // loadGrid then rebuilds the list from the corrections that remain and commits.
  purchasing::deleteCorrection(correction);
  loadGrid();
}

void TStockListForm::searchButtonClick() { loadGrid(); }
