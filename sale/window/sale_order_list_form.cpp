#include "sale/window/sale_order_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "model/employee.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/language.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "sale/sale_orders.h"
#include "sale/window/sale_screen.h"
#include "shell/grid_export.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"

using namespace qb::sale;

namespace {

// Design widths of grid code 1; column 0 is the hidden object id (the table's record id).
constexpr int kColumns = 8;
constexpr int kDesignWidths[kColumns] = {1, 130, 80, 160, 100, 70, 90, 50};

TXiButton* actionButton(QAction* a, const QString& hint, QWidget* parent) {
  auto* b = new TXiButton(parent);
  b->setAction(a);
  b->setToolTip(hint);
  b->setMinimumSize(96, 40);
  return b;
}

QDateEdit* datePicker(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setCalendarPopup(true);
  qb::useShortDates(*d);
  return d;
}

dbDateTime dayStart(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day(), 0, 0, 0); }
dbDateTime dayEnd(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day(), 23, 59, 59); }

}  // namespace

TSOListForm::TSOListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("SOListForm");
  setWindowTitle("銷售貨品列表");
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", Qt::Key_F2, [this] { insertActionExecute(); });
  updateAction = addKeyAction("更改 F3", Qt::Key_F3, [this] { updateActionExecute(); });
  deleteAction = addKeyAction("注銷 F4", Qt::Key_F4, [this] { deleteActionExecute(); });
  exportAction = addKeyAction("輸出 F5", Qt::Key_F5, [this] { exportActionExecute(); });
  printAction = addKeyAction("列印 F11", Qt::Key_F11, [this] { printActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", Qt::Key_Escape, [this] { closeActionExecute(); });
  helpAction = addKeyAction("說明 F1", Qt::Key_F1, [this] { helpActionExecute(); });

  actionPanel = new QWidget(this);
  actionPanel->setObjectName("actionPanel");
  auto* ap = new QHBoxLayout(actionPanel);
  insertButton = actionButton(insertAction, "加入資料", actionPanel);
  updateButton = actionButton(updateAction, "更改資料", actionPanel);
  deleteButton = actionButton(deleteAction, "取消資料", actionPanel);
  exportButton = actionButton(exportAction, "輸出資料", actionPanel);
  printButton = actionButton(printAction, "列印輸出", actionPanel);
  helpButton = actionButton(helpAction, QString(), actionPanel);
  for (QWidget* b : {insertButton, updateButton, deleteButton, exportButton, printButton, helpButton}) ap->addWidget(b);
  ap->addStretch();
  outer->addWidget(actionPanel);

  auto* filters = new QHBoxLayout;
  fromDate = datePicker(this, "fromDate");
  toDate = datePicker(this, "toDate");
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
  closeButton = actionButton(closeAction, QString(), this);
  closeButton->setMinimumSize(80, 30);
  // Two rows: the period, the state and the buttons; then the number, customer and remark, each
  // wide enough for what is typed there (all in one row would not fit 800 pixels).
  auto* textFilters = new QHBoxLayout;
  const std::pair<const char*, QWidget*> fields[] = {{"日期由:", fromDate}, {"至", toDate},     {"顯示:", cancel},
                                                     {"銷售編號:", id},     {"客戶編號:", customer}, {"備註:", remark}};
  int n = 0;
  for (const auto& [caption, w] : fields) {
    QHBoxLayout* row = n++ < 3 ? filters : textFilters;
    row->addWidget(new QLabel(QString::fromUtf8(caption), this));
    row->addWidget(w);
  }
  filters->addWidget(searchButton);
  filters->addWidget(closeButton);
  filters->addStretch();
  textFilters->addStretch();
  for (TALEdit* e : {id, customer, remark}) e->setMinimumWidth(120);
  outer->addLayout(filters);
  outer->addLayout(textFilters);

  for (TALEdit* e : {id, customer, remark})
    e->setKeyPressHandler([this](QChar& key) {
      if (key != QChar('\r') && key != QChar('\n')) return;
      key = QChar();
      loadGrid();
    });
  connect(searchButton, &TXiButton::clicked, this, [this] { searchButtonClick(); });

  grid = new qb::StringGrid(this);
  grid->setObjectName("grid");
  grid->setRowSelect(true);
  grid->setColSizing(true);
  {
    QFont f("細明體");
    f.setPixelSize(11);
    grid->setFont(f);
  }
  outer->addWidget(grid, 1);
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName("StatusBar1");
  outer->addWidget(StatusBar1);

  const QDate today = qb::seam().now().date();
  toDate->setDate(today);
  fromDate->setDate(today.addDays(-1));

  std::vector<int> widths(kDesignWidths, kDesignWidths + kColumns);
  const std::vector<int> saved = ctx_.records.colWidths(kGridCode);
  if (saved.empty()) {
    ctx_.records.storeColWidths(kGridCode, widths);  // stored by the next commit
  } else {
    for (int c = 0; c < static_cast<int>(saved.size()) && c < kColumns; ++c)
      if (saved[static_cast<size_t>(c)] >= 0) widths[static_cast<size_t>(c)] = saved[static_cast<size_t>(c)];
  }
  table_ = saleOrderTable(std::vector<int>(widths.begin() + 1, widths.end()));

  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  grid->setDrawCellHook(
      [this](QPainter& p, int c, int r, const QRect& rect, int state) { drawCell(p, c, r, rect, state); });

  cancel->setCurrentIndex(0);
  connect(cancel, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });
  setWindowState(windowState() | Qt::WindowMaximized);
  showTable(*grid, table_);  // the widths first: every fill keeps what the grid shows
  loadGrid();
}

void TSOListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  deleteAction->setEnabled(r.remove);
}

void TSOListForm::showHistory(const QString& customerNumber) {
  customer->setText(customerNumber);
  actionPanel->hide();
  {
    const QSignalBlocker quiet(cancel);
    cancel->setCurrentIndex(static_cast<int>(SaleOrderState::NotCancelled));
  }
  loadGrid();
}

void TSOListForm::loadGrid() {
  takeWidths();
  SaleOrderFilter f;
  f.from = dayStart(fromDate->date());
  f.to = dayEnd(toDate->date());
  f.number = id->text().toStdString();
  f.customer = qb::toCp950(customer->text());
  f.remark = qb::toCp950(remark->text());
  f.state = static_cast<SaleOrderState>(std::max(0, cancel->currentIndex()));
  const std::vector<std::int32_t> damaged = fillSaleOrders(f, table_);
  showTable(*grid, table_);
  grid->setFixedRows(table_.dataRowCount() > 0 ? 1 : 0);
  StatusBar1->setText("顯示貨品數量: " + QString::number(table_.dataRowCount()));
  if (!damaged.empty()) showMessageBox(QString::fromStdString(damagedMessage(damaged)), this);
}

void TSOListForm::takeWidths() { takeColumnWidths(table_, *grid); }

std::uint32_t TSOListForm::chosenOrder() {
  const std::uint32_t oid = selectedRecord(*grid, table_);
  if (oid == 0) showMessageBox("沒有選擇資料.", this);
  return oid;
}

void TSOListForm::insertActionExecute() {
  if (historyMode() || !insertAction->isEnabled()) return;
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
  ctx_.commit();
  {
    TSOForm screen(ctx_, req, this);
    screen.setWindowState(Qt::WindowMaximized);
    screen.showModal();
  }
  loadGrid();
  ctx_.commit();
}

void TSOListForm::updateActionExecute() {
  if (!updateAction->isEnabled()) return;
  const std::uint32_t oid = chosenOrder();
  if (oid == 0) return;
  const dbReference<SaleOrder> order(oid);
  const SaleOrderFacts before = saleOrderFacts(order);
  if (!before.found) return;
  // What the screen hands back; a screen that closes without filling it corrects nothing.
  SaleViewResult result;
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
    result.remark = screen.remark->toPlainText();
    screen.setWindowState(Qt::WindowMaximized);
    answer = screen.showModal();
  }
  if (answer != qb::mrOk) return;
  const dbReference<Customer> newCustomer(result.customer);
  const dbReference<Employee> newEmployee(result.employee);
  if (!correctSaleOrder(order, newCustomer, newEmployee, qb::toCp950(result.remark))) return;
  const int row = table_.rowOf(oid);
  if (row >= 0) {
    table_.setCell(colCustomer, row, customerCell(newCustomer));
    table_.setCell(colEmployee, row, employeeCell(newEmployee));
    takeWidths();
    showTable(*grid, table_);
  }
  ctx_.commit();
}

void TSOListForm::deleteActionExecute() {
  if (historyMode() || !deleteAction->isEnabled()) return;
  const std::uint32_t oid = chosenOrder();
  if (oid == 0) return;
  const dbReference<SaleOrder> order(oid);
  const SaleOrderFacts facts = saleOrderFacts(order);
  if (!facts.found) return;
  const QString number = QString::number(facts.number);
  const QString question = facts.cancelled ? "銷售編號 '" + number + "'已注銷, 取消注銷嗎?."
                                           : "注銷銷售編號 '" + number + "' 嗎?";
  if (!askYesNo(question, this)) return;
  try {
    setSaleOrderCancelled(order, !facts.cancelled);
  } catch (const SaleOrderFailure& e) {
    ctx_.rollback();
    showMessageBox(QString::fromUtf8(e.what()), this);
    loadGrid();
    return;
  }
  loadGrid();
  ctx_.commit();
}

void TSOListForm::printActionExecute() {
  if (historyMode()) return;
  takeWidths();
  double quantity = 0, amount = 0;
  for (int r = table_.titleRows(); r < table_.rowCount(); ++r) {
    quantity += qb::readNumber(table_.cell(colQuantity, r)).value_or(0);
    amount += qb::readNumber(table_.cell(colAmount, r)).value_or(0);
  }
  const QString subtitle = "由" + fromDate->date().toString("yyyy/MM/dd") + "至" + toDate->date().toString("yyyy/MM/dd") +
                           "   總數量: " + formatQuantity(quantity) + "   總金額: " + formatNumber(amount, priceDecimals);
  runPrintPreview(this, table_, shopName, windowTitle(), subtitle, 150, colQuantity, 700,
                  [this](TPrintPreviewForm&) { ctx_.commit(); });
}

void TSOListForm::exportActionExecute() {
  if (historyMode()) return;
  takeWidths();
  GridExportVariant v;
  v.titleRow = false;
  exportGridToExcel(this, table_, actionPanel, v);
}

void TSOListForm::closeActionExecute() {
  if (!historyMode()) {
    std::vector<int> widths{kDesignWidths[0]};
    for (int c = 0; c < grid->colCount(); ++c) widths.push_back(grid->colWidth(c));
    ctx_.records.storeColWidths(kGridCode, widths);
    ctx_.commit();
  }
  setModalResult(qb::mrCancel);
}

void TSOListForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\sale.htm", this); }

void TSOListForm::searchButtonClick() { loadGrid(); }

void TSOListForm::gridDblClick(int, int row) {
  if (row < table_.titleRows() || row >= table_.rowCount()) return;
  gridKeyPress();
}

void TSOListForm::gridKeyPress() {
  if (!historyMode()) {
    updateActionExecute();
    return;
  }
  if (selectedRecord(*grid, table_) != 0) setModalResult(qb::mrOk);
}

void TSOListForm::drawCell(QPainter& p, int col, int row, const QRect& rect, int state) {
  QColor back = grid->palette().color(QPalette::Base);
  QColor ink = Qt::black;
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
  const bool right = (col == colAmount || col == colCancelled);
  p.drawText(rect.adjusted(1, 0, -1, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, grid->cell(col, row));
}
