/*
 * Lists stored sale orders on the shared list form. design() gives the panel, keys and grid code;
 * the constructor adds two filter rows and the grid. loadGrid turns the filters into a
 * SaleOrderFilter and refills table_, which the grid, the print subtitle and the export all read.
 * Insert opens the main sale screen; update opens TSOForm in view mode and writes back customer,
 * employee and remark; delete toggles cancellation. Each completed change ends with ctx_.commit,
 * and a failed toggle is rolled back. showHistory narrows the list to one customer's sales that
 * are not cancelled and hides the action panel.
 */
#include "sale/window/sale_order_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "model/employee.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "sale/sale_orders.h"
#include "sale/window/sale_screen.h"
#include "shell/kit/action_button.h"
#include "shell/number_format.h"

using namespace qb::sale;

namespace {

qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  // Close is bound only as a key here; its button is made separately in the filter row.
  return {.objectName = "SOListForm",
          .title = "銷售貨品列表",
          .size = {800, 600},
          .look = qb::kit::ButtonLook::Xi,
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Cancel, "取消資料"},
                    {ListAct::Export, "輸出資料"},
                    {ListAct::Print, "列印輸出"},
                    {ListAct::Help}},
          .keysOnly = {{ListAct::Close}},
          .helpPage = "\\help\\sale.htm",
          .gridCode = TSOListForm::kGridCode,
          .print = {.y = 150, .lastTextColumn = colQuantity}};
}

}  // namespace

// table_ is passed by reference and filled from saleOrderTable() before addGrid is called.
TSOListForm::TSOListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table_, owner) {
  using qb::kit::ListAct;
  // The design asks for the Xi look, so each panel button is taken as a TXiButton.
  const auto button = [this](ListAct act) { return static_cast<TXiButton*>(panelButton(act)); };
  insertButton = button(ListAct::Insert);
  updateButton = button(ListAct::Update);
  deleteButton = button(ListAct::Cancel);
  exportButton = button(ListAct::Export);
  printButton = button(ListAct::Print);
  helpButton = button(ListAct::Help);

  auto* filters = new QHBoxLayout;
  period_ = qb::kit::addDateRange(this, filters, 1);
  fromDate = period_.from;
  toDate = period_.to;
  id = new TALEdit(this);
  id->setObjectName("id");
  id->setCharCase(TALEdit::ecUpperCase);
  customer = new TALEdit(this);
  customer->setObjectName("customer");
  customer->setCharCase(TALEdit::ecUpperCase);
  remark = new TALEdit(this);
  remark->setObjectName("remark");
  cancel = new QComboBox(this);
  cancel->setObjectName("cancel");
  cancel->addItems({"所有", "未注銷", "已注銷"});
  searchButton = new TXiButton("尋找", this);
  searchButton->setMinimumSize(80, 30);
  // The close button shares closeAction with the Close key.
  closeButton = qb::kit::actionButton(closeAction, this);
  closeButton->setMinimumSize(80, 30);
  // Two rows: the period, the state and the buttons; then the number, customer and remark, each
  // wide enough for what is typed there (all in one row would not fit 800 pixels).
  auto* textFilters = new QHBoxLayout;
  filters->addWidget(new QLabel("顯示:", this));
  filters->addWidget(cancel);
  filters->addWidget(searchButton);
  filters->addWidget(closeButton);
  filters->addStretch();
  const std::pair<const char*, TALEdit*> fields[] = {{"銷售編號:", id}, {"客戶編號:", customer}, {"備註:", remark}};
  for (const auto& [caption, e] : fields) {
    textFilters->addWidget(new QLabel(QString::fromUtf8(caption), this));
    textFilters->addWidget(e);
    e->setMinimumWidth(120);
    // Enter in any of the three text filters reloads at once.
    qb::kit::searchOnEnter(e, [this] { loadGrid(); });
  }
  textFilters->addStretch();
  outer->addLayout(filters);
  outer->addLayout(textFilters);
  connect(searchButton, &TXiButton::clicked, this, [this] { searchButtonClick(); });

  table_ = saleOrderTable();
  addGrid(false);
  grid->setObjectName("grid");
  {
    QFont f("細明體");
    f.setPixelSize(11);
    grid->setFont(f);
  }
  // Every cell is painted by drawCell, which adds the red ink for marked sales.
  grid->setDrawCellHook(
      [this](QPainter& p, int c, int r, const QRect& rect, int state) { drawCell(p, c, r, rect, state); });
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName("StatusBar1");
  outer->addWidget(StatusBar1);

  // Set before the signal is connected, so it causes no reload; the constructor then loads once.
  cancel->setCurrentIndex(0);
  connect(cancel, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });
  loadGrid();
}

void TSOListForm::showHistory(const QString& customerNumber) {
  customer->setText(customerNumber);
  actionPanel->hide();
  {
    // Blocking the signal avoids a load here on top of the one below. The combo index and
    // SaleOrderState share their numbering, as loadGrid casts the index back.
    const QSignalBlocker quiet(cancel);
    cancel->setCurrentIndex(static_cast<int>(SaleOrderState::NotCancelled));
  }
  loadGrid();
}

void TSOListForm::loadGrid() {
  // Widths are taken before the refill, so a column the user resized keeps its width.
  takeWidths();
  const history::StampRange period = period_.stamps();
  SaleOrderFilter f;
  f.from = dbDateTime(static_cast<int4>(period.from));
  f.to = dbDateTime(static_cast<int4>(period.to));
  f.number = id->text().toStdString();
  // std::max maps an index of -1 (no item current) to state 0.
  f.state = static_cast<SaleOrderState>(std::max(0, cancel->currentIndex()));
  std::vector<std::int32_t> damaged;
  // When searchBytes gives nothing, fillSaleOrders is not called and table_ keeps its earlier
  // rows, with no damage message.
  if (const auto typed = searchBytes(customer->text(), remark->text())) {
    const auto& [typedCustomer, typedRemark] = *typed;
    f.customer = typedCustomer;
    f.remark = typedRemark;
    damaged = fillSaleOrders(f, table_);
  }
  showList();
  grid->setFixedRows(table_.dataRowCount() > 0 ? 1 : 0);
  StatusBar1->setText("顯示貨品數量: " + QString::number(table_.dataRowCount()));
  // All damaged sales of one load are named in a single message.
  if (!damaged.empty()) showMessageBox(QString::fromStdString(damagedMessage(damaged)), this);
}

void TSOListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  WorkWindowRequest req;
  req.kind = WorkWindow::SaleScreen;
  req.nextSaleNumber = ctx_.records.setting().soID;
  req.employee = currentEmployee.getOid();
  if (!currentEmployee.isNull()) {
    if (auto e = ctx_.records.employee(currentEmployee.getOid())) {
      req.employeeName = qb::fromCp950(e->name);
      req.employeeId = e->id;
    }
  }
  // Pending changes are committed before the sale screen opens, and again after the list is
  // reloaded.
  ctx_.commit();
  showSaleScreen(ctx_, req, qb::sale::ScreenKind::Main, this);
  loadGrid();
  ctx_.commit();
}

void TSOListForm::updateActionExecute() {
  // Only the action's enabled state is checked here, not may().
  if (!updateAction->isEnabled()) return;
  const std::uint32_t oid = chosenId();
  if (oid == 0) return;
  const dbReference<SaleOrder> order(oid);
  const SaleOrderFacts before = saleOrderFacts(order);
  if (!before.found) return;
  // What the screen hands back; a screen that closes without filling it corrects nothing.
  SaleViewResult result;
  // Preloaded with the stored customer and employee, so a screen that does not change them writes
  // the same values back.
  result.customer = before.customer.getOid();
  result.employee = before.employee.getOid();
  WorkWindowRequest req;
  req.kind = WorkWindow::SaleScreen;
  req.historyEnabled = false;
  req.viewSaleOrder = oid;
  req.viewResult = &result;
  int answer = qb::mrCancel;
  {
    TSOForm screen(ctx_, req, this);
    // The remark starts as the screen's own text, so an untouched remark is written back
    // unchanged.
    result.remark = screen.remark->toPlainText();
    screen.setWindowState(Qt::WindowMaximized);
    answer = screen.showModal();
  }
  if (answer != qb::mrOk) return;
  const dbReference<Customer> newCustomer(result.customer);
  const dbReference<Employee> newEmployee(result.employee);
  // The screen closes as saved only with a remark it can store; checked again before it is written.
  if (!storableOrSay({result.remark}, this)) return;
  // When the correction is refused nothing in the list changes and nothing is committed.
  if (!correctSaleOrder(order, newCustomer, newEmployee, qb::toCp950(result.remark))) return;
  // Only the corrected row's customer and employee cells are rewritten, without a reload; rowOf
  // gives -1 when the sale is no longer listed.
  const int row = table_.rowOf(oid);
  if (row >= 0) {
    table_.setCell(colCustomer, row, customerCell(newCustomer));
    table_.setCell(colEmployee, row, employeeCell(newEmployee));
    takeWidths();
    showList();
  }
  ctx_.commit();
}

void TSOListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const std::uint32_t oid = chosenId();
  if (oid == 0) return;
  const dbReference<SaleOrder> order(oid);
  const SaleOrderFacts facts = saleOrderFacts(order);
  if (!facts.found) return;
  const QString number = QString::number(facts.number);
  // The question names the sale by number and asks to un-cancel or cancel, by its current state.
  const QString question = facts.cancelled ? "銷售編號 '" + number + "'已注銷, 取消注銷嗎?."
                                           : "注銷銷售編號 '" + number + "' 嗎?";
  if (!askYesNo(question, this)) return;
  try {
    setSaleOrderCancelled(order, !facts.cancelled);
  } catch (const SaleOrderFailure& e) {
    // The rollback undoes the partial toggle, and the reload shows the stored state before the
    // reason is seen.
    ctx_.rollback();
    showMessageBox(QString::fromUtf8(e.what()), this);
    loadGrid();
    return;
  }
  loadGrid();
  ctx_.commit();
}

QString TSOListForm::printSubtitle() const {
  double quantity = 0, amount = 0;
  // Totals only the data rows; a cell that does not read as a number adds 0.
  for (int r = table_.titleRows(); r < table_.rowCount(); ++r) {
    quantity += qb::readNumber(table_.cell(colQuantity, r)).value_or(0);
    amount += qb::readNumber(table_.cell(colAmount, r)).value_or(0);
  }
  return period_.text() + "   總數量: " + formatQuantity(quantity) + "   總金額: " + formatNumber(amount, priceDecimals);
}

GridExportVariant TSOListForm::exportVariant() const {
  GridExportVariant v;
  v.titleRow = false;
  return v;
}

void TSOListForm::searchButtonClick() { loadGrid(); }

void TSOListForm::drawCell(QPainter& p, int col, int row, const QRect& rect, int state) {
  QColor back = grid->palette().color(QPalette::Base);
  QColor ink = Qt::black;
  // Row 0 is painted in the fixed colour even when there are no fixed rows, so an empty list still
  // shows its title row that way.
  if (row < grid->fixedRows() || row == 0) {
    back = grid->fixedColor();
  } else if (state & qb::StringGrid::StateSelected) {
    back = grid->palette().color(QPalette::Highlight);
    ink = Qt::white;
  } else if (grid->cell(colNumber, row).endsWith(QString::fromUtf8(kDamagedMark))) {
    ink = Qt::red;
  }
  p.fillRect(rect, back);
  p.setPen(ink);
  // Amount and cancelled columns are right-aligned; every other column is left-aligned.
  const bool right = (col == colAmount || col == colCancelled);
  p.drawText(rect.adjusted(1, 0, -1, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, grid->cell(col, row));
}
