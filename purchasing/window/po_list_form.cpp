/*
 * Runs the purchase order list: a date range, number, remark and state filters feed
 * purchasing::fillOrderTable, and the grid shows the resulting table. Insert and update open a
 * TPOForm inside a block, drive its save loop through the kit's editUntilStored, and call endEdit
 * only after the editor is destroyed, so an abandoned order's work is undone by the transaction.
 * Cancel and restore flip an order's state and commit straight away. Each stored number is passed
 * to purchasing::noteStoredOrderNumber so the next proposal can start after it.
 */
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
#include "purchasing/purchase_order_list.h"
#include "purchasing/window/po_form.h"
#include "shell/history_cleanup.h"
#include "shell/kit/editor_loop.h"
#include "shell/table_grid.h"

namespace {

qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "POListForm",
          .title = "採購貨品列表",
          .size = {900, 600},
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Cancel, "注銷採購記錄"},
                    {ListAct::Export, "輸出資料"},
                    {ListAct::Print, "列印輸出"},
                    {ListAct::Help},
                    {ListAct::Close}},
          .helpPage = "\\help\\purchase.htm",
          .gridCode = TPOListForm::kGridCode,
          .print = {.y = 150, .lastTextColumn = 3}};
}

}  // namespace

TPOListForm::TPOListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table, owner) {
  auto* filters = new QHBoxLayout;
  period_ = qb::kit::addDateRange(this, filters, 30);
  fromDate = period_.from;
  toDate = period_.to;
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  remark = new TALEdit(this);
  remark->setCharCase(TALEdit::ecUpperCase);
  cancel = new QComboBox(this);
  cancel->addItems({"所有", "未注銷", "已注銷", "未存入"});
  cancel->setCurrentIndex(0);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(new QLabel("採購單編號:", this));
  filters->addWidget(id);
  filters->addWidget(new QLabel("採購單備註:", this));
  filters->addWidget(remark);
  filters->addWidget(new QLabel("顯示:", this));
  filters->addWidget(cancel);
  filters->addWidget(searchButton);
  filters->addStretch();
  outer->addLayout(filters);
  qb::kit::searchOnEnter(id, [this] { loadGrid(); });
  qb::kit::searchOnEnter(remark, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
  connect(cancel, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });

  table = purchasing::orderListTable();
  addGrid(true);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  outer->addWidget(StatusBar1);
  // Date, number, supplier and ordered quantity from the left; the rest from the right.
  drawListCells(*grid, {4, 5, 6});
  loadGrid();
}

void TPOListForm::showGrid() {
  showList();
  // After a reload the current row may sit on a title row; the first data row is selected instead,
  // but only when there is one.
  if (grid->row() < table.titleRows() && table.dataRowCount() > 0) grid->selectCell(0, table.titleRows());
  StatusBar1->showMessage(QString("顯示貨品數量: %1").arg(table.dataRowCount()));
}

void TPOListForm::loadGrid() {
  takeWidths();
  const history::StampRange period = period_.stamps();
  purchasing::OrderFilter f;
  f.from = static_cast<std::int32_t>(period.from);
  f.to = static_cast<std::int32_t>(period.to);
  f.number = id->text().toStdString();
  // With no item current the combo gives -1, which is clamped to 0, the first entry (所有). The
  // index is cast straight to OrderState, so the combo's entries must keep the enum's order.
  f.state = static_cast<purchasing::OrderState>(std::max(0, cancel->currentIndex()));
  // The table is refilled only when searchBytes returns bytes for the remark filter.
  if (const auto typed = searchBytes(remark->text())) {
    f.remark = typed->front();
    purchasing::fillOrderTable(f, table);
  }
  showGrid();
}

dbReference<PurchaseOrder> TPOListForm::selectedOrder() const { return dbReference<PurchaseOrder>(selectedId()); }

void TPOListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  const std::optional<std::int32_t> proposed = purchasing::newOrderNumber();
  // No free number is left from the settings' next number onwards, so the message is shown and no
  // editor is opened.
  if (!proposed) {
    showMessageBox(QString::fromUtf8(purchasing::noOrderNumberLeftMessage()), this);
    return;
  }
  bool stored = false;
  {
    TPOForm editor(ctx_, this);
    editor.id->setText(QString::number(*proposed));
    // The commit comes before the editor does any work, so the editor's rollback on an unsaved
    // close undoes only that editor's lines, stock, products and suppliers.
    ctx_.commit();  // the editor's work starts a clean transaction
    dbReference<PurchaseOrder> added;
    std::int32_t number = 0;
    stored = qb::kit::editUntilStored(
        {.show = [&] { return editor.showModal(); },
         .taken = [&] { return numberRefusal(editor.orderNumber(), {}); },
         .store =
             [&] {
               return qb::kit::storeNew(
                   [&](PurchaseOrder& r) {
                     if (!editor.storeOrder(r)) return false;
                     r.cancel = false;
                     // The stored number is kept outside the lambda because the record goes out of
                     // scope once storeNew returns.
                     number = r.id;
                     return true;
                   },
                   &added);
             },
         .messageOwner = this});
    if (stored) {
      purchasing::noteStoredOrderNumber(number);
      loadGrid();
      // The new row is found again by object id, since the reload may place it anywhere in the
      // newest-first order.
      selectRecord(*grid, table, added.getOid());
    }
  }
  // A cancel takes back the lines, stock, products and suppliers of the abandoned order.
  qb::kit::endEdit(ctx_, stored);
}

void TPOListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  const dbReference<PurchaseOrder> order(chosenId());
  if (order.isNull()) return;
  std::int32_t storedNumber = 0;
  {
    // The cursor lives only in this block, so it is released before the editor opens. The stored
    // number is copied out so the taken check can compare against it later.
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
    std::int32_t number = 0;
    stored = qb::kit::editUntilStored(
        {.show = [&] { return editor.showModal(); },
         .taken =
             [&] {
               // The number is compared as a number: "007" keeps order 7.
               const std::optional<std::int32_t> typed = editor.orderNumber();
               // The check only runs when the number was changed. Stored 7 and typed 8 asks
               // whether an order other than this one has 8; typed 7 passes at once.
               return numberRefusal(typed && *typed != storedNumber ? typed : std::nullopt, order);
             },
         .store =
             [&] {
               return qb::kit::storeChange(order, [&](PurchaseOrder& r) {
                 if (!editor.storeOrder(r)) return false;
                 number = r.id;
                 return true;
               });
             },
         .messageOwner = this});
    if (stored) {
      purchasing::noteStoredOrderNumber(number);
      // Only this row is written anew; it stays even when it no longer matches the filters.
      purchasing::refreshOrderRow(table, order);
      showGrid();
    }
  }
  qb::kit::endEdit(ctx_, stored);
}

std::optional<QString> TPOListForm::numberRefusal(std::optional<std::int32_t> number,
                                                  const dbReference<PurchaseOrder>& self) const {
  return qb::kit::refuseIf(number && !purchasing::orderWithNumber(*number, self).isNull(),
                           QStringLiteral("採購編號已存在"));
}

void TPOListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const dbReference<PurchaseOrder> order(chosenId());
  if (order.isNull()) return;
  // Only the number and cancel flag are copied, so no cursor stays open while the yes/no question
  // waits.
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
    // Declining returns before any change or commit. Accepting toggles the state: a live order is
    // cancelled, a cancelled one restored.
    if (!askYesNo("注銷採購編號 '" + number + "' 嗎?", this)) return;
    purchasing::cancelOrder(order);
  } else {
    if (!askYesNo("採購編號 '" + number + "'已注銷, 取消注銷嗎?.", this)) return;
    purchasing::restoreOrder(order);
  }
  loadGrid();
  selectRecord(*grid, table, order.getOid());
  // The commit comes after the grid reload, which reads the new state inside the same transaction.
  ctx_.commit();
}

QString TPOListForm::printSubtitle() const {
  // The subtitle joins both dates as yyyy/MM/dd with the totals summed over the rows now in the
  // table, so it follows the filters in effect.
  const std::string subtitle =
      purchasing::printSubtitle(fromDate->date().toString("yyyy/MM/dd").toStdString(),
                                toDate->date().toString("yyyy/MM/dd").toStdString(), purchasing::listedTotals(table));
  return QString::fromStdString(subtitle);
}

void TPOListForm::searchButtonClick() { loadGrid(); }
