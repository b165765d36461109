/*
 * Builds the settings window's five tab pages and moves values between them and SettingValues:
 * load fills the fields and keeps the loaded record and name bytes, done refuses to close until
 * mayStore accepts the name and numbers, and values and shopNameBytes read the fields back over
 * the loaded copy. The maintenance page shows, in the grid, counts of history records per kind for
 * the chosen date range. countHistory reruns on each date change and on 查詢. The page's clean-up
 * removes the selected kind's records inside the range and then commits the session. The other
 * buttons hand off to the registered slots of services.h: work windows, the backup window and the
 * device output.
 */
#include "shell/setting_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/language.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "shell/services.h"

// Lays the buttons out column by column: rows is the item count divided by columns, rounded up,
// and button i goes to row i % rows, column i / rows. With 15 items in 2 columns, rows is 8, so
// items 0 to 7 fill the first column and item 8 starts the second. Each button's id in the group
// is its item index, so the checked id is the index itself.
RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    group_->addButton(b, i);
    layout->addWidget(b, i % rows, i / rows);
    buttons_.push_back(b);
  }
}

// Qt gives -1 as the checked id when no button is checked.
int RadioGroup::itemIndex() const { return group_->checkedId(); }

// An index inside the list checks that button; any other index, such as -1 or a stored port past
// the list, clears the choice.
void RadioGroup::setItemIndex(int i) {
  if (i >= 0 && i < count()) {
    buttons_[i]->setChecked(true);
  } else if (QAbstractButton* b = group_->checkedButton()) {
    // An exclusive group keeps its checked button checked, so exclusivity is lifted just long
    // enough to uncheck it.
    group_->setExclusive(false);
    b->setChecked(false);
    group_->setExclusive(true);
  }
}

namespace {
// Puts a label at least 120 pixels wide before the field, so the fields of one page line up, and
// adds a stretch after the field to keep it at its own width.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  auto* l = new QLabel(label, row);
  l->setMinimumWidth(120);
  h->addWidget(l);
  h->addWidget(field);
  h->addStretch();
  return row;
}
}  // namespace

TSettingForm::TSettingForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("SettingForm");
  setWindowTitle("系統設定");
  resize(951, 706);
  auto* outer = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  pages->setStyleSheet("QTabBar::tab { width: 150px; height: 30px; }");
  outer->addWidget(pages, 1);

  // 進銷
  auto* trade = new QWidget;
  auto* tv = new QVBoxLayout(trade);
  shopNameEdit = new TALEdit(trade);
  tv->addWidget(labelled("商店名稱:", shopNameEdit, trade));
  tv->addSpacing(8);
  tv->addWidget(new QLabel("在這裡設定採購和銷售的開始編號:", trade));
  poID = new TALEdit(trade);
  soID = new TALEdit(trade);
  tv->addWidget(labelled("採購編號:", poID, trade));
  tv->addWidget(labelled("銷售編號:", soID, trade));
  inPO = new QCheckBox("採購時存入", trade);
  allowNegative = new QCheckBox("容許負數庫存", trade);
  clickNegative = new QCheckBox("銷售時按單價變負數", trade);
  tv->addWidget(inPO);
  tv->addWidget(allowNegative);
  tv->addWidget(clickNegative);
  dec_len = new QComboBox(trade);
  dec_len->addItems({"0", "1", "2"});
  tv->addWidget(labelled("金額小數位:", dec_len, trade));
  priceDisplay = new QComboBox(trade);
  priceDisplay->addItems({"原價", "折扣價"});
  tv->addWidget(labelled("銷售單價顯示:", priceDisplay, trade));
  queueNo = new TALEdit(trade);
  tv->addWidget(labelled("輪侯編號:", queueNo, trade));
  priceButton = new QPushButton("更改貨品價格", trade);
  tv->addWidget(priceButton, 0, Qt::AlignLeft);
  tv->addStretch();
  pages->addTab(trade, "進銷");

  // 資料庫維護
  auto* maint = new QWidget;
  auto* mv = new QVBoxLayout(maint);
  auto* dates = new QHBoxLayout;
  fromDate = new QDateEdit(maint);
  toDate = new QDateEdit(maint);
  fromDate->setCalendarPopup(true);
  qb::useShortDates(*fromDate);
  qb::useShortDates(*toDate);
  toDate->setCalendarPopup(true);
  XiButton1 = new QPushButton("查詢", maint);
  dates->addWidget(new QLabel("清除由", maint));
  dates->addWidget(fromDate);
  dates->addWidget(new QLabel("至", maint));
  dates->addWidget(toDate);
  dates->addWidget(XiButton1);
  dates->addStretch();
  mv->addLayout(dates);
  grid = new qb::StringGrid(maint);
  grid->setColCount(3);
  // One fixed header row; countHistory appends one data row per kind after it, so grid row r holds
  // lines_[r - 1].
  grid->setRowCount(1);
  grid->setFixedRows(1);
  grid->setFixedCols(0);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  mv->addWidget(grid, 1);
  auto* mb = new QHBoxLayout;
  removeHistoryButton = new QPushButton("執行清除", maint);
  backupButton = new QPushButton("備份和修復", maint);
  mb->addWidget(removeHistoryButton);
  mb->addWidget(backupButton);
  mb->addStretch();
  mv->addLayout(mb);
  pages->addTab(maint, "資料庫維護");

  // 收據
  auto* receipt = new QWidget;
  auto* rv = new QVBoxLayout(receipt);
  printReceipt = new QCheckBox("自動列印收據", receipt);
  rv->addWidget(printReceipt);
  printCount = new TALEdit(receipt);
  rv->addWidget(labelled("列印張數:", printCount, receipt));
  posButton = new QPushButton("POS 收據設定", receipt);
  rv->addWidget(posButton, 0, Qt::AlignLeft);
  auto* deliveryReceiptPanel = new QWidget(receipt);
  deliveryReceiptPanel->setObjectName("deliveryReceiptPanel");
  rv->addWidget(deliveryReceiptPanel, 1);
  pages->addTab(receipt, "收據");

  // 收銀機
  auto* drawer = new QWidget;
  auto* dv = new QVBoxLayout(drawer);
  cashier_port = new RadioGroup("Com Port",
                                {"沒有", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "列印機 COM1",
                                 "列印機 COM2", "列印機 COM3", "列印機 COM4", "LPT1", "USB Default"},
                                2, drawer);
  dv->addWidget(cashier_port);
  dv->addWidget(new QLabel("這裡讓你設定收銀機的開啟.", drawer));
  dv->addWidget(new QLabel("請選擇Com Port, 然後按[測試]鈕制, 測試收銀機是否可以開啟.", drawer));
  openButton = new QPushButton("測試", drawer);
  dv->addWidget(openButton, 0, Qt::AlignLeft);
  dv->addStretch();
  pages->addTab(drawer, "收銀機");

  // 顯示器
  auto* display = new QWidget;
  auto* pv = new QVBoxLayout(display);
  display_port = new RadioGroup(
      "Com Port", {"沒有", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM1 EX", "COM2 EX"}, 2,
      display);
  pv->addWidget(display_port);
  pv->addWidget(new QLabel("這裡讓你設定顯示器的設定.", display));
  pv->addWidget(new QLabel("請選擇Com Port, 然後按[測試]鈕制, 如果成功, 會有'OK'顯示在顯示器上.", display));
  displayButton = new QPushButton("測試", display);
  pv->addWidget(displayButton, 0, Qt::AlignLeft);
  pv->addStretch();
  pages->addTab(display, "顯示器");

  auto* bottom = new QHBoxLayout;
  helpButton = new QPushButton("說明 F1", this);
  NoButton = new QPushButton("關閉 Esc", this);
  bottom->addStretch();
  bottom->addWidget(helpButton);
  bottom->addWidget(NoButton);
  outer->addLayout(bottom);
  addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { NoActionExecute(); });
  connect(helpButton, &QPushButton::clicked, this, [this] { helpActionExecute(); });
  connect(NoButton, &QPushButton::clicked, this, [this] { NoActionExecute(); });

  // The default range comes from the seam's current date. The date signals are only connected
  // further down, so setting these dates does not run countHistory; it runs once, explicitly,
  // below.
  history::QDayRange r = history::defaultRange(qb::seam().now().date());
  fromDate->setDate(r.from);
  toDate->setDate(r.to);
  grid->setCell(0, 0, "資料");
  grid->setCell(1, 0, "剩餘");
  grid->setCell(2, 0, "清除");
  grid->setColWidth(0, 200);
  grid->setColWidth(1, 50);
  grid->setColWidth(2, 50);
  countHistory();
  pages->setCurrentIndex(0);
  priceDisplay->setCurrentIndex(0);

  connect(fromDate, &QDateEdit::dateChanged, this, [this] { fromDateChange(); });
  connect(toDate, &QDateEdit::dateChanged, this, [this] { fromDateChange(); });
  connect(XiButton1, &QPushButton::clicked, this, [this] { fromDateChange(); });
  connect(removeHistoryButton, &QPushButton::clicked, this, [this] { removeHistoryButtonClick(); });
  connect(backupButton, &QPushButton::clicked, this, [this] { backupButtonClick(); });
  connect(openButton, &QPushButton::clicked, this, [this] { openButtonClick(); });
  connect(displayButton, &QPushButton::clicked, this, [this] { displayButtonClick(); });
  connect(priceButton, &QPushButton::clicked, this, [this] { priceButtonClick(); });
  connect(posButton, &QPushButton::clicked, this, [this] { posButtonClick(); });
  // Centres the window over its owner's geometry; without an owner it keeps its default place.
  if (owner) move(owner->geometry().center() - rect().center());
}

// Keeps the loaded values so values() can start from them and hand back the fields the window does
// not show. Keeps the name's stored bytes so shopNameKept can tell an untouched name by comparing
// texts.
void TSettingForm::load(const SettingValues& v, const std::string& shopName) {
  loaded_ = v;
  loadedShopName_ = shopName;
  shopNameEdit->setText(qb::fromCp950(shopName));
  cashier_port->setItemIndex(v.cashier_port);
  display_port->setItemIndex(v.display_port);
  poID->setText(QString::number(v.poID));
  soID->setText(QString::number(v.soID));
  queueNo->setText(QString::number(v.queueNo));
  printCount->setText(QString::number(v.printCount));
  printReceipt->setChecked(v.printReceipt);
  inPO->setChecked(v.inPO);
  allowNegative->setChecked(v.allowNegative);
  clickNegative->setChecked(v.clickNegative);
  dec_len->setCurrentIndex(v.dec_len);
  priceDisplay->setCurrentIndex(v.priceDisplay);
}

TypedSettingNumbers TSettingForm::typedNumbers() const {
  return {poID->text().toStdString(), soID->text().toStdString(), queueNo->text().toStdString(),
          printCount->text().toStdString()};
}

// Walks up from the field towards the form and switches to whichever ancestor is a page of the tab
// widget, so the wrong field is visible before its text is selected and focused.
void TSettingForm::showWrong(TALEdit* field) {
  for (QWidget* w = field->parentWidget(); w != nullptr && w != this; w = w->parentWidget())
    if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
  field->selectAll();
  field->setFocus();
}

bool TSettingForm::mayStore() {
  // In the window's order: the shop name, then the numbers. A name left as it was loaded goes back
  // as it was, so a stored name that is longer, or holds bytes of no character, never keeps the
  // window from closing.
  if (!shopNameKept()) {
    // The typed text is first checked for characters that cannot be stored, and only then
    // converted to CP950 bytes for checkShopName; the first refusal found is the one shown.
    const QString typedName = shopNameEdit->text();
    QString refusal = qb::unstorableMessage(typedName);
    if (refusal.isEmpty()) refusal = QString::fromStdString(checkShopName(qb::toCp950(typedName)).refusal);
    if (!refusal.isEmpty()) {
      showWrong(shopNameEdit);
      showMessageBox(refusal, this);
      return false;
    }
  }

  const TypedSettingNumbers typed = typedNumbers();
  TALEdit* wrong = nullptr;
  std::string message;
  if (const auto fault = settingNumberFault(typed)) {
    // The fault's field value indexes this array, so its order must match the field enumeration:
    // poID, soID, queueNo, printCount.
    TALEdit* const fields[] = {poID, soID, queueNo, printCount};
    wrong = fields[static_cast<int>(fault->field)];
    message = fault->message;
  } else if (const auto range = settingRangeError(parseSettingNumbers(typed))) {
    const SettingNumbers n = parseSettingNumbers(typed);
    // settingRangeError checks the queue number before the print count, so an out-of-range queue
    // number is blamed first; otherwise the print count is the field refused.
    wrong = n.queueNo < 1 || n.queueNo > kMaxQueueNo ? queueNo : printCount;
    message = *range;
  } else {
    return true;
  }
  showWrong(wrong);
  showMessageBox(QString::fromStdString(message), this);
  return false;
}

// Every close that reaches done, a cancel included, is held back until mayStore accepts, because
// the main window stores the fields whatever the result.
void TSettingForm::done(int r) {
  if (!mayStore()) return;
  qb::Form::done(r);
}

SettingValues TSettingForm::values() const {
  // Parses without checking, so it relies on mayStore having accepted the typed numbers. Fields
  // the window shows overwrite the loaded copy; the rest stay as loaded.
  const SettingNumbers n = parseSettingNumbers(typedNumbers());
  SettingValues v = loaded_;
  v.cashier_port = cashier_port->itemIndex();
  v.display_port = display_port->itemIndex();
  v.poID = n.poID;
  v.soID = n.soID;
  v.queueNo = n.queueNo;
  v.printCount = n.printCount;
  v.printReceipt = printReceipt->isChecked();
  v.inPO = inPO->isChecked();
  v.allowNegative = allowNegative->isChecked();
  v.clickNegative = clickNegative->isChecked();
  v.dec_len = dec_len->currentIndex();
  v.priceDisplay = priceDisplay->currentIndex();
  return v;
}

bool TSettingForm::shopNameKept() const { return shopNameEdit->text() == qb::fromCp950(loadedShopName_); }

std::string TSettingForm::shopNameBytes() const {
  // An untouched name returns the loaded bytes unchanged, so bytes that would not survive a round
  // trip through the text field are kept as they were.
  if (shopNameKept()) return loadedShopName_;
  return checkShopName(qb::toCp950(shopNameEdit->text())).bytes;
}

history::QDayRange TSettingForm::range() const { return {fromDate->date(), toDate->date()}; }

void TSettingForm::countHistory() {
  // Remembers the selected grid row, drops all data rows and refills them from fresh counts. The
  // old row is selected again when it was a data row, so after a removal the same kind stays
  // selected.
  const int selected = grid->row();
  grid->setRowCount(1);
  lines_ = history::historyLines(ctx_.records, history::stamps(range()));
  for (const history::HistoryLine& line : lines_)
    grid->appendRow({QString::fromUtf8(line.name), QString::number(line.remaining), QString::number(line.inRange)});
  grid->setFixedRows(1);
  if (selected >= 1) grid->selectCell(0, selected);
  // Commits the session's open transaction once the counts have been read.
  ctx_.commit();
}

void TSettingForm::fromDateChange() { countHistory(); }

// Removes sales in the range, oldest first. When SalesCleanUp asks for a count, the total is
// offered as the default. A cancelled question, or text that is not a number, stops with false and
// nothing removed. A count reported as too many is refused with a message.
bool TSettingForm::removeSales(const history::StampRange& range) {
  history::SalesCleanUp sales(ctx_.records, range);
  std::size_t k = sales.total();
  if (sales.asksCount()) {
    QString typed = QString::number(sales.total());
    if (!askText("請輸入要清除數量: ", typed, this)) return false;
    const history::SalesCleanUp::Count n = sales.readCount(typed.toStdString());
    if (n.fault == history::SalesCleanUp::Count::Fault::NotANumber) return false;
    if (n.fault == history::SalesCleanUp::Count::Fault::TooMany) {
      showMessageBox("輸入數量太大.", this);
      return false;
    }
    k = n.count;
  }
  // k is still the whole total unless a count was typed.
  sales.remove(k);
  if (k < sales.total()) {
    showMessageBox(QString::number(k) + "銷售記錄己被刪除.", this);
    setModalResult(qb::mrOk);
  }
  return true;
}

void TSettingForm::removeHistoryButtonClick() {
  // Row 0 is the header, so only rows 1 to lines_.size() name a kind; any other row, including no
  // selection, does nothing.
  const int r = grid->row();
  if (r < 1 || r > static_cast<int>(lines_.size())) return;
  const history::HistoryLine& line = lines_[static_cast<std::size_t>(r - 1)];
  if (line.inRange == 0) {
    showMessageBox("沒有任何清除記錄, 請更改日期再試.", this);
    return;
  }
  if (!askYesNo("清除" + QString::number(line.inRange) + "個" + QString::fromUtf8(line.name) + "嗎?", this)) return;
  const HistoryKind kind = line.kind;
  // The range is read from the date fields now; these same fields drove the last count, so the
  // number in the question belongs to this range.
  const history::StampRange range = history::stamps(this->range());
  if (kind == HistoryKind::SaleOrders) {
    // A stopped sales clean-up returns before the commit and the recount, leaving the grid as it
    // was.
    if (!removeSales(range)) return;
  } else {
    ctx_.records.removeHistory(kind, ctx_.records.historyInRange(kind, range.from, range.to));
  }
  // Commits the removal, then recounts so the grid shows the new remaining and in-range numbers.
  ctx_.commit();
  countHistory();
}

void TSettingForm::openButtonClick() {
  // An empty slot means no device output was registered, so the message is shown instead of
  // calling it.
  if (!deviceOutput().openCashDrawer) {
    showMessageBox("收銀機功能尚未提供.", this);
    return;
  }
  // Passes the selected item index as the port: 0 for 沒有, and -1 when nothing is selected.
  deviceOutput().openCashDrawer(cashier_port->itemIndex());
}

void TSettingForm::displayButtonClick() {
  if (!deviceOutput().poleDisplay) {
    showMessageBox("顯示器功能尚未提供.", this);
    return;
  }
  // Sends a fixed test text and lamp value 1 to the selected display port, given as an item index
  // like the drawer test.
  deviceOutput().poleDisplay(display_port->itemIndex(), "12345.67", 1);
}

void TSettingForm::priceButtonClick() {
  WorkWindowRequest req;
  req.kind = WorkWindow::PriceList;
  // The price list's result decides the transaction: mrOk commits its changes, any other result
  // rolls them back.
  if (openWorkWindow(req, this) == qb::mrOk)
    ctx_.commit();
  else
    ctx_.rollback();
}

void TSettingForm::posButtonClick() {
  WorkWindowRequest req;
  req.kind = WorkWindow::ReceiptLayout;
  // The receipt layout window's result is not used, and no commit or rollback happens here.
  openWorkWindow(req, this);
}

void TSettingForm::backupButtonClick() {
  // Without a registered backup window, the shared not-available message is shown.
  if (!backupService().showWindow) {
    showMessageBox(notAvailableMessage(), this);
    return;
  }
  backupService().showWindow(this);
}

// The page is looked up under the session's root path; openHelpPage does nothing when there is
// none.
void TSettingForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\setting.htm", this); }

void TSettingForm::NoActionExecute() { setModalResult(qb::mrCancel); }
