#include "purchasing/window/stock_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/date_conversion.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "purchasing/stock_corrections.h"
#include "purchasing/window/list_parts.h"
#include "purchasing/window/stock_form.h"
#include "shell/grid_export.h"
#include "shell/history_cleanup.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"

TStockListForm::TStockListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("StockListForm");
  setWindowTitle("存貨更正列表");
  resize(900, 600);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", QKeySequence(Qt::Key_F2), [this] { insertActionExecute(); });
  deleteAction = addKeyAction("刪除 F4", QKeySequence(Qt::Key_F4), [this] { deleteActionExecute(); });
  exportAction = addKeyAction("輸出 F5", QKeySequence(Qt::Key_F5), [this] { exportActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });

  actionPanel = purchasing_ui::actionPanel(this, {{insertAction, "加入資料"},
                                                 {deleteAction, "刪除資料"},
                                                 {exportAction, "輸出資料"},
                                                 {printAction, "列印資料"},
                                                 {helpAction, QString()},
                                                 {closeAction, QString()}});
  outer->addWidget(actionPanel);

  const purchasing::ProductCaptions captions = purchasing::productCaptions();
  const QString idTitle = captions.productID.empty() ? QString("編號") : qb::fromCp950(captions.productID);
  auto* filters = new QHBoxLayout;
  fromDate = purchasing_ui::datePicker(this);
  toDate = purchasing_ui::datePicker(this);
  const QDate today = qb::seam().now().date();
  toDate->setDate(today);
  fromDate->setDate(today.addDays(-30));
  productID = new QLabel(idTitle, this);
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  name = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(new QLabel("日期由:", this));
  filters->addWidget(fromDate);
  filters->addWidget(new QLabel("至", this));
  filters->addWidget(toDate);
  filters->addWidget(productID);
  filters->addWidget(id);
  filters->addWidget(new QLabel("名稱:", this));
  filters->addWidget(name);
  filters->addWidget(searchButton);
  filters->addStretch();
  outer->addLayout(filters);
  purchasing_ui::searchOnEnter(id, [this] { loadGrid(); });
  purchasing_ui::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });

  grid = new qb::StringGrid(this);
  {
    // The design widths fit a date and a stock figure in the Ming face at 12 pixels.
    QFont f(qb::mingFamily());
    f.setPixelSize(12);
    grid->setFont(f);
  }
  outer->addWidget(grid, 1);
  purchasing_ui::setUpGrid(grid,
                           {{"ID", 1}, {"日期", 65}, {"員工", 50}, {idTitle, 100}, {"貨品名稱", 180}, {"備註", 140},
                            {"加減", 50}, {"價格", 50}, {"現存", 50}},
                           ctx_, kGridCode, {6, 7, 8});
  setWindowState(windowState() | Qt::WindowMaximized);
  loadGrid();
}

void TStockListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  deleteAction->setEnabled(r.remove);
}

void TStockListForm::loadGrid() {
  const history::StampRange period = history::stamps({fromDate->date(), toDate->date()});
  const auto rows = purchasing::corrections(static_cast<std::int32_t>(period.from), static_cast<std::int32_t>(period.to),
                                            qb::toCp950(id->text().trimmed()), qb::toCp950(name->text().trimmed()));
  grid->setRowCount(1);
  grid->setFixedRows(0);
  for (const auto& r : rows) {
    grid->appendRow({QString::number(r.ref.getOid()), qb::fromCp950(formatDbDate(dbDateTime(r.stamp))),
                     r.hasEmployee ? QString::number(r.employeeId) : QString(), qb::fromCp950(r.productId),
                     qb::fromCp950(r.productName), qb::fromCp950(r.remark), formatQuantity(r.quantity),
                     formatQuantity(r.averagePrice), formatQuantity(r.stock)});
  }
  if (grid->rowCount() > 1) {
    grid->setFixedRows(1);
    grid->selectCell(1, 1);
  }
  ctx_.commit();
}

void TStockListForm::insertActionExecute() {
  if (!insertAction->isEnabled()) return;
  TStockForm editor(ctx_, this);
  const purchasing::ProductCaptions captions = purchasing::productCaptions();
  if (!captions.productID.empty()) editor.productID->setText(qb::fromCp950(captions.productID));
  if (!captions.productUnit.empty()) editor.productUnit->setText(qb::fromCp950(captions.productUnit));
  editor.employee->setText(currentEmployeeName());
  if (runStockCorrection(ctx_, editor)) loadGrid();
}

void TStockListForm::deleteActionExecute() {
  if (!deleteAction->isEnabled()) return;
  const std::uint32_t oid = purchasing_ui::selectedId(grid);
  if (oid == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  const int r = grid->row();
  if (!askYesNo("刪除 '" + grid->cell(1, r) + "' 貨品編號'" + grid->cell(3, r) + "'嗎?", this)) return;
  purchasing::deleteCorrection(dbReference<Stock>(oid));
  loadGrid();
}

void TStockListForm::printActionExecute() {
  runPrintPreview(this, *grid, shopName, windowTitle(), QString(), 130, 5);
}

void TStockListForm::exportActionExecute() {
  GridExportVariant v;
  v.lastColumn = 8;
  exportGridToExcel(this, *grid, actionPanel, v);
}

void TStockListForm::closeActionExecute() {
  purchasing_ui::storeWidths(grid, ctx_, kGridCode);
  ctx_.commit();
  setModalResult(qb::mrCancel);
}

void TStockListForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\stock.htm", this); }

void TStockListForm::searchButtonClick() { loadGrid(); }
