#include "purchasing/window/po_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "engine286/insert_record.h"
#include "model/purchase_order.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "purchasing/purchase_order_list.h"
#include "purchasing/window/list_parts.h"
#include "purchasing/window/po_form.h"
#include "shell/grid_export.h"
#include "shell/history_cleanup.h"
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"

TPOListForm::TPOListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("POListForm");
  setWindowTitle("採購貨品列表");
  resize(900, 600);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", QKeySequence(Qt::Key_F2), [this] { insertActionExecute(); });
  updateAction = addKeyAction("更改 F3", QKeySequence(Qt::Key_F3), [this] { updateActionExecute(); });
  deleteAction = addKeyAction("注銷 F4", QKeySequence(Qt::Key_F4), [this] { deleteActionExecute(); });
  exportAction = addKeyAction("輸出 F5", QKeySequence(Qt::Key_F5), [this] { exportActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });
  actionPanel = purchasing_ui::actionPanel(this, {{insertAction, "加入資料"},
                                                 {updateAction, "更改資料"},
                                                 {deleteAction, "注銷採購記錄"},
                                                 {exportAction, "輸出資料"},
                                                 {printAction, "列印輸出"},
                                                 {helpAction, QString()},
                                                 {closeAction, QString()}});
  outer->addWidget(actionPanel);

  auto* filters = new QHBoxLayout;
  fromDate = purchasing_ui::datePicker(this);
  toDate = purchasing_ui::datePicker(this);
  const QDate today = qb::seam().now().date();
  toDate->setDate(today);
  fromDate->setDate(today.addDays(-30));
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  remark = new TALEdit(this);
  remark->setCharCase(TALEdit::ecUpperCase);
  cancel = new QComboBox(this);
  cancel->addItems({"所有", "未注銷", "已注銷", "未存入"});
  cancel->setCurrentIndex(0);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(new QLabel("日期由:", this));
  filters->addWidget(fromDate);
  filters->addWidget(new QLabel("至", this));
  filters->addWidget(toDate);
  filters->addWidget(new QLabel("採購單編號:", this));
  filters->addWidget(id);
  filters->addWidget(new QLabel("採購單備註:", this));
  filters->addWidget(remark);
  filters->addWidget(new QLabel("顯示:", this));
  filters->addWidget(cancel);
  filters->addWidget(searchButton);
  filters->addStretch();
  outer->addLayout(filters);
  purchasing_ui::searchOnEnter(id, [this] { loadGrid(); });
  purchasing_ui::searchOnEnter(remark, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
  connect(cancel, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });

  grid = new qb::StringGrid(this);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setTitleSort(true);
  grid->setDefaultRowHeight(21);
  outer->addWidget(grid, 1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  outer->addWidget(StatusBar1);

  table = purchasing::orderListTable();
  restoreListWidths(table, ctx_.records, kGridCode);
  showTable(*grid, table);
  sortTableOnTitleClick(*grid, table);
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  // Date, number, supplier and ordered quantity from the left; the rest from the right.
  drawListCells(*grid, {4, 5, 6});
  setWindowState(windowState() | Qt::WindowMaximized);
  loadGrid();
}

void TPOListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  if (r.updateGiven) updateAction->setEnabled(r.update);
  deleteAction->setEnabled(r.remove);
}

void TPOListForm::showGrid() {
  showTable(*grid, table);
  if (grid->row() < table.titleRows() && table.dataRowCount() > 0) grid->selectCell(0, table.titleRows());
  StatusBar1->showMessage(QString("顯示貨品數量: %1").arg(table.dataRowCount()));
}

void TPOListForm::loadGrid() {
  takeColumnWidths(table, *grid);
  const history::StampRange period = history::stamps({fromDate->date(), toDate->date()});
  purchasing::OrderFilter f;
  f.from = static_cast<std::int32_t>(period.from);
  f.to = static_cast<std::int32_t>(period.to);
  f.number = id->text().toStdString();
  f.remark = qb::toCp950(remark->text());
  f.state = static_cast<purchasing::OrderState>(std::max(0, cancel->currentIndex()));
  purchasing::fillOrderTable(f, table);
  showGrid();
}

dbReference<PurchaseOrder> TPOListForm::selectedOrder() const {
  return dbReference<PurchaseOrder>(selectedRecord(*grid, table));
}

void TPOListForm::insertActionExecute() {
  if (!insertAction->isEnabled()) return;
  bool stored = false;
  {
    TPOForm editor(ctx_, this);
    editor.id->setText(QString::number(purchasing::proposedOrderNumber()));
    ctx_.commit();  // the editor's work starts a clean transaction
    while (editor.showModal() == qb::mrOk) {
      const std::optional<std::int32_t> number = editor.orderNumber();
      if (number && !purchasing::orderWithNumber(*number).isNull()) {
        showMessageBox("採購編號已存在", this);
        continue;
      }
      PurchaseOrder record;
      if (!editor.storeOrder(record)) continue;
      record.cancel = false;
      const dbReference<PurchaseOrder> added = insertRecord(record);
      purchasing::noteStoredOrderNumber(record.id);
      loadGrid();
      selectRecord(*grid, table, added.getOid());
      stored = true;
      break;
    }
  }
  if (stored)
    ctx_.commit();
  else
    ctx_.rollback();  // the lines, stock, products and suppliers of the abandoned order
}

void TPOListForm::updateActionExecute() {
  if (!updateAction->isEnabled()) return;
  const dbReference<PurchaseOrder> order = selectedOrder();
  if (order.isNull()) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  std::int32_t storedNumber = 0;
  {
    vexalCursor<PurchaseOrder> c;
    const PurchaseOrder* o = c.moveToExisting(order);
    if (o == nullptr) return;
    if (o->cancel) {
      showMessageBox("不能更改已注銷的採購記錄.", this);
      return;
    }
    storedNumber = o->id;
  }
  bool stored = false;
  {
    TPOForm editor(ctx_, this);
    editor.showOrder(order);
    while (editor.showModal() == qb::mrOk) {
      // The number is compared as a number: "007" keeps order 7.
      const std::optional<std::int32_t> number = editor.orderNumber();
      if (number && *number != storedNumber && !purchasing::orderWithNumber(*number, order).isNull()) {
        showMessageBox("採購編號已存在", this);
        editor.orderSaved = false;
        continue;
      }
      vexalCursor<PurchaseOrder> c(cursorWritable);
      PurchaseOrder* record = c.moveToExisting(order);
      if (record == nullptr) break;
      if (!editor.storeOrder(*record)) {
        editor.orderSaved = false;
        continue;
      }
      c.storeCurrent();
      purchasing::noteStoredOrderNumber(record->id);
      // Only this row is written anew; it stays even when it no longer matches the filters.
      purchasing::refreshOrderRow(table, order);
      showGrid();
      stored = true;
      break;
    }
  }
  if (stored)
    ctx_.commit();
  else
    ctx_.rollback();
}

void TPOListForm::deleteActionExecute() {
  if (!deleteAction->isEnabled()) return;
  const dbReference<PurchaseOrder> order = selectedOrder();
  if (order.isNull()) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  PurchaseOrder stored;
  {
    vexalCursor<PurchaseOrder> c;
    const PurchaseOrder* o = c.moveToExisting(order);
    if (o == nullptr) return;
    stored.id = o->id;
    stored.cancel = o->cancel;
  }
  const QString number = QString::number(stored.id);
  if (!stored.cancel) {
    if (!askYesNo("注銷採購編號 '" + number + "' 嗎?", this)) return;
    purchasing::cancelOrder(order);
  } else {
    if (!askYesNo("採購編號 '" + number + "'已注銷, 取消注銷嗎?.", this)) return;
    purchasing::restoreOrder(order);
  }
  loadGrid();
  selectRecord(*grid, table, order.getOid());
  ctx_.commit();
}

void TPOListForm::printActionExecute() {
  takeColumnWidths(table, *grid);
  const std::string subtitle =
      purchasing::printSubtitle(fromDate->date().toString("yyyy/MM/dd").toStdString(),
                                toDate->date().toString("yyyy/MM/dd").toStdString(), purchasing::listedTotals(table));
  // Date, number, supplier and ordered quantity print as text.
  runPrintPreview(this, table, shopName, windowTitle(), QString::fromStdString(subtitle), 150, 3, 700,
                  [this](TPrintPreviewForm&) { ctx_.commit(); });
}

void TPOListForm::exportActionExecute() {
  takeColumnWidths(table, *grid);
  exportGridToExcel(this, table, actionPanel);
}

void TPOListForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\purchase.htm", this); }

void TPOListForm::closeActionExecute() {
  if (!ctx_.records.colWidths(kGridCode).empty()) {
    storeListWidths(*grid, ctx_.records, kGridCode);
    ctx_.commit();
  }
  setModalResult(qb::mrCancel);
}

void TPOListForm::searchButtonClick() { loadGrid(); }

void TPOListForm::gridDblClick(int col, int row) {
  if (col < 0 || row < table.titleRows()) return;
  updateActionExecute();
}

void TPOListForm::gridKeyPress() { updateActionExecute(); }
