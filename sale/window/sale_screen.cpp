/*
 * Runs the point-of-sale window in two sizes, Main and Small, over a SaleSession that holds the
 * sale's logic. Each tap, key and Enter is passed to the session, and refresh() then copies the
 * session's lines, totals, entries, customer and mode back into the widgets and applies the focus
 * the session asks for. Every handler runs inside guard(), which reports an escaping exception and
 * rolls the session back. A PrintRun opened at payment or checkout keeps one sale's drawer kick
 * and prints together until endSaleRun() drops it. The free functions at the end find a free sale
 * number, show a screen maximized and modal, and register the sale windows.
 */
#include "sale/window/sale_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/database.h"
#include "model/customer.h"
#include "model/employee.h"
#include "model/vexal_cursor.h"
#include "platform/application.h"
#include "sale/window/receipt_composer.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/printers.h"
#include "platform/rollback_hook.h"
#include "platform/seam.h"
#include "platform/string_grid.h"
#include "sale/amount_text.h"
#include "sale/item_name_lines.h"
#include "sale/window/sale_item_form.h"
#include "sale/window/sale_order_list_form.h"
#include "shell/number_format.h"
#include "shell/printer_choice.h"

using namespace qb::sale;

namespace {

// Key under which ctx_.records stores the item list's column widths. Both screen kinds use the
// same key, so widths dragged on one screen also show on the other.
constexpr int kGridCode = 0;  // the item list of both sale screens
// Starting widths of the seven item list columns, in header order. Column 6 starts at width 0, so
// it stays hidden until it is widened or a stored width replaces it.
const int kDesignWidths[7] = {1, 40, 100, 50, 50, 50, 0};

// Turns the session's cp950 bytes into display text. Every model string passes through it on its
// way to a widget.
QString q(const std::string& cp950) { return qb::fromCp950(cp950); }

// Output fields: the screen fills them in refresh(), and the user cannot type into them.
TALEdit* readOnlyEdit(QWidget* parent, const QString& name) {
  auto* e = new TALEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  return e;
}

// A raised frame used as a toggle for the item mode and the payment kind. onClick handles its taps
// and setLowered shows its state. The width is at least 56, or the caption width plus 16, and at
// most 80. For example, a 30 px caption gives 56 and a 50 px caption gives 66.
QFrame* panel(const QString& caption, const QString& name, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameStyle(QFrame::Panel | QFrame::Raised);
  f->setLineWidth(2);
  f->setAutoFillBackground(true);
  auto* l = new QLabel(caption, f);
  l->setAlignment(Qt::AlignCenter);
  auto* lay = new QVBoxLayout(f);
  lay->setContentsMargins(2, 2, 2, 2);
  lay->addWidget(l);
  f->setMinimumSize(std::max(56, l->fontMetrics().horizontalAdvance(caption) + 16), 40);
  f->setMaximumWidth(80);
  return f;
}

// A null frame is allowed because cashPanel and noCashPanel exist only on the main screen. A
// lowered frame with a valid colour is painted that colour, and every other state is light grey.
// The mode panels therefore only sink, while the payment panels also turn yellow.
void setLowered(QFrame* f, bool down, const QColor& downColour = QColor()) {
  if (f == nullptr) return;
  f->setFrameShadow(down ? QFrame::Sunken : QFrame::Raised);
  QPalette pal = f->palette();
  pal.setColor(QPalette::Window, down && downColour.isValid() ? downColour : QColor(0xF0, 0xF0, 0xF0));
  f->setPalette(pal);
}

// Runs a function after each event of one type on the watched object (a click released on a
// frame, a resize); the event goes on as usual.
class EventHook : public QObject {
 public:
  // The hook's parent is the watched object, so the hook is deleted together with it.
  EventHook(QObject* parent, QEvent::Type type, std::function<void()> f)
      : QObject(parent), type_(type), f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) f_();
    // Returning false passes the event on, so the widget still handles it normally.
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> f_;
};

// Makes every tap on a grid a click: the platform delivers the second of two quick taps as a
// double click only, which the grid would take for no click at all. Taps on an item cell come
// as fast as a cashier touches, and each of them sells.
class EveryTapClicks : public QObject {
 public:
  using QObject::QObject;
  // Replaces the double click with a press at the same position and buttons. It returns true, so
  // the grid never sees the double click itself.
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonDblClick) return false;
    const auto* m = static_cast<QMouseEvent*>(e);
    QMouseEvent press(QEvent::MouseButtonPress, m->position(), m->scenePosition(), m->globalPosition(), m->button(),
                      m->buttons(), m->modifiers(), m->pointingDevice());
    QCoreApplication::sendEvent(target, &press);
    return true;
  }
};

// A panel whose layout gives it a chosen width while the window has the room.
class PreferredSizePanel : public QWidget {
 public:
  using QWidget::QWidget;
  // updateGeometry() makes the layout read sizeHint() again and use the new width.
  void setPreferredWidth(int w) {
    width_ = w;
    updateGeometry();
  }
  // The width is 0 until setPreferredWidth() is called. The height is the plain QWidget hint.
  QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }

 private:
  int width_ = 0;
};

// The design sizes of the two screens (pixels).
struct Sizes {
  int font;               // the window's text
  int gridFont;           // the category and item grids' text
  int colWidth;           // a column of the category and item grids
  int itemRowHeight;      // a row of the item grids
  int coldHeight;         // the lower item grid
  int keyWidth, narrowKeyWidth, keyHeight;  // the keypad's keys; the fourth column is narrower
  int edit;               // an edit or button row on the pages
  int memo;               // the customer's address
  int pageButton;         // the discount buttons
  int gap;                // between controls
};

// The values follow the order of the Sizes fields. For example, colWidth is 80 on the small screen
// and 130 on the main one, so four grid columns take 320 or 520 px.
Sizes sizes(bool small) {
  if (small) return {13, 11, 80, 40, 130, 60, 50, 40, 24, 36, 32, 4};
  return {16, 16, 130, 58, 192, 80, 60, 50, 28, 44, 40, 4};
}

// Runs f when a mouse button is released on w itself. Each child gets a hook that runs nothing.
void onClick(QWidget* w, std::function<void()> f) {
  w->installEventFilter(new EventHook(w, QEvent::MouseButtonRelease, std::move(f)));
  for (QWidget* child : w->findChildren<QWidget*>())
    child->installEventFilter(new EventHook(child, QEvent::MouseButtonRelease, [] {}));
}

// The connection uses parent as its context, so it ends when the parent is deleted.
TXiButton* button(const QString& caption, const QString& name, QWidget* parent, std::function<void()> f) {
  auto* b = new TXiButton(caption, parent);
  b->setObjectName(name);
  QObject::connect(b, &TXiButton::clicked, parent, std::move(f));
  return b;
}

// The caption is read once from the action's text when the button is made.
TXiButton* actionButton(QAction* a, const QString& name, QWidget* parent) {
  auto* b = new TXiButton(a->text(), parent);
  b->setObjectName(name);
  b->setAction(a);
  return b;
}

}  // namespace

// mode arrives as an int and is cast to ReceiptMode. printActionExecute passes 1 for its first
// question and 2 for its second. The result is whatever composeReceipt returns.
bool printSale(const PrintedSale& sale, int mode, QWidget* owner, NamesCommit stored) {
  // The composer tells a failed printer itself and prints the rest.
  return composeReceipt(receiptSaleOf(sale), static_cast<ReceiptMode>(mode), receiptVariantOf(sale), owner, stored);
}

// The order of steps matters. build() creates every widget first. The session is made next, using
// the price decimals and the employee and sale number from the request. Stored column widths and
// the session's header captions then go onto the built grid, and refresh() runs last, once
// everything it writes to exists.
TSaleScreen::TSaleScreen(ShellContext& ctx, const WorkWindowRequest& request, ScreenKind kind, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), request_(request), kind_(kind) {
  setObjectName(kind == ScreenKind::Main ? "SOForm" : "SO8x6Form");
  setWindowTitle("銷售貨品表格");
  build();
  // A negative priceDecimals falls back to 2 places.
  const int decimals = priceDecimals < 0 ? 2 : priceDecimals;
  session_ = std::make_unique<SaleSession>(ctx_.session.database(), static_cast<SaleEvents&>(*this), kind, dbReference<Employee>(request.employee),
                                           request.nextSaleNumber, decimals);
  restoreColumnWidths();
  // Header cells for columns 1 and 3 take the session's captions, or fixed cp950 captions when
  // those are empty. updateItemButtonClick copies these two headers into its dialog.
  itemList->setCell(1, 0, q(session_->productIdCaption().empty() ? "\xB3\x66\xB8\xB9" : session_->productIdCaption()));
  itemList->setCell(3, 0, q(session_->productUnitCaption().empty() ? "\xB3\xE6\xA6\xEC" : session_->productUnitCaption()));
  printReceipt->setChecked(session_->printReceipt());
  historyAction->setEnabled(request.historyEnabled);
  transDate->setEnabled(false);
  timeEdit->hide();
  if (request.employee != 0) {
    employee->setText(request.employeeName);
    employeeId->setText(QString::number(request.employeeId));
  }
  if (!request.saleRecordsRight) {
    printAction->setEnabled(false);
    printAction->setVisible(false);
  }
  // Runs on each database rollback. It tells the session and redraws, and guard() handles any
  // failure. The destructor removes the listener.
  rollbackListener_ = qb::addRollbackListener([this] {
    if (session_) guard([this] {
      session_->rolledBack();
      refresh();
    });
  });
  // Opens the third page, the one holding the discount entries and buttons.
  PageControl1->setCurrentIndex(2);
  fillCategoryGrid();
  refresh();
}

TSaleScreen::~TSaleScreen() {
  // The run is released before the listener is removed.
  saleRun_.reset();
  qb::removeRollbackListener(rollbackListener_);
}

// A run kept over from the last sale, because a print was still using it, gets another try at
// ending first. A new run opens only when none is open and the sale has lines, so Enter on an
// empty sale opens none.
void TSaleScreen::openSaleRun() {
  if (saleRunOver_) endSaleRun();
  if (!saleRun_ && !session_->lines().empty()) saleRun_ = std::make_unique<qb::PrintRun>();
}

// When the run cannot end now, saleRunOver_ stays set, and refresh() and openSaleRun() try again
// later.
void TSaleScreen::endSaleRun() {
  // A print under way on top of the run (in a message's loop) keeps it until it is done.
  saleRunOver_ = saleRun_ && saleRun_->inUse();
  if (!saleRunOver_) saleRun_.reset();
}

// Every UI handler passes through here. After the exception is reported, the session is rolled
// back and the screen redrawn. session_ is checked because build() wires the handlers before the
// session exists.
void TSaleScreen::guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    qb::Application::handleEscapedException(std::current_exception());
    if (session_) {
      session_->rolledBack();
      refresh();
    }
  }
}

// ------------------------------------------------------------------ layout

void TSaleScreen::build() {
  const bool small = kind_ == ScreenKind::Small;
  const Sizes z = sizes(small);
  // Fixed font face. Its pixel size comes from the size table, so both screen kinds keep their
  // design metrics.
  QFont f("細明體");
  f.setPixelSize(z.font);
  setFont(f);
  // Buttons have no size of their own: each is as high as its row and at least as wide as its
  // caption.
  auto fit = [](TXiButton* b, int height, int minWidth = 0) {
    // For example, a 40 px caption with minWidth 60 gives 60, and a 70 px caption gives 82.
    b->setMinimumWidth(std::max(minWidth, b->fontMetrics().horizontalAdvance(b->caption()) + 12));
    b->setFixedHeight(height);
  };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  outer->addLayout(top, 1);

  // ---- left column: the lines, the pages, the keypad. As wide as the keypad needs at least;
  // the rest of the window's width goes to it once the grids on the right show all columns.
  auto* leftPanel = new QWidget(this);
  leftPanel->setObjectName("leftPanel");
  // The left column takes stretch 1 and the right panel stretch 0, so spare width goes to the
  // left.
  leftPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  top->addWidget(leftPanel, 1);
  auto* left = new QVBoxLayout(leftPanel);
  left->setContentsMargins(z.gap, z.gap, z.gap, 0);
  left->setSpacing(z.gap);
  // Row 0 is the header. Grid row r shows session line r - 1, in every handler below as well.
  itemList = new qb::StringGrid(this);
  itemList->setObjectName("itemList");
  itemList->setColCount(7);
  itemList->setRowCount(1);
  itemList->setFixedCols(0);
  itemList->setFixedRows(0);
  itemList->setRowSelect(true);
  itemList->setColSizing(true);
  itemList->setDefaultRowHeight(40);
  const char* heads[7] = {"ID", "貨號", "貨品名稱", "單位", "單價", "選項", "原價"};
  for (int c = 0; c < 7; ++c) {
    itemList->setCell(c, 0, QString::fromUtf8(heads[c]));
    itemList->setColWidth(c, kDesignWidths[c]);
  }
  // Each row is 40 px high, so 80 leaves room for the header and one line.
  itemList->setMinimumHeight(40 * 2);  // the header and a line at the least
  left->addWidget(itemList, 1);
  // A double click on a line opens the line dialog, which only the small screen shows.
  connect(itemList, &qb::StringGrid::cellClicked, this, [this](int c, int r) { guard([&] { itemListClick(c, r); }); });
  connect(itemList, &qb::StringGrid::cellDoubleClicked, this, [this](int, int) { guard([&] { updateItemButtonClick(); }); });
  // Fills the header with the grid's fixed colour and the selected line with the highlight colour.
  // On the main screen a line with a negative shown price is yellow. Columns from 4 on are
  // right-aligned.
  itemList->setDrawCellHook([this](QPainter& p, int col, int row, const QRect& r, int) {
    const bool header = row == 0;
    const bool sel = !header && session_ && row - 1 == session_->selected();
    bool negative = false;
    // The row is checked against the session's line count before the line is read.
    if (!header && kind_ == ScreenKind::Main && session_ && row - 1 < static_cast<int>(session_->lines().size()))
      negative = session_->lines()[static_cast<size_t>(row - 1)].shownPrice < 0;
    p.fillRect(r, header ? itemList->fixedColor() : sel ? palette().highlight().color() : negative ? QColor(Qt::yellow) : QColor(Qt::white));
    p.setPen(sel ? Qt::white : Qt::black);
    const QRect t = r.adjusted(1, 0, -1, 0);
    p.drawText(t, Qt::AlignVCenter | (col >= 4 ? Qt::AlignRight : Qt::AlignLeft), itemList->cell(col, row));
  });

  // Four pages of at most four rows each, so that the lines above keep the height.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  left->addWidget(PageControl1);
  // Each page is a four-column grid: labels in columns 0 and 2, and stretching fields in columns 1
  // and 3.
  auto page = [&](const QString& caption) {
    auto* w = new QWidget(PageControl1);
    PageControl1->addTab(w, caption);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(z.gap, z.gap, z.gap, z.gap);
    g->setHorizontalSpacing(z.gap);
    g->setVerticalSpacing(z.gap);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return g;
  };
  // The label goes into column c and the field into column c + 1, spanning span columns.
  auto row = [](QGridLayout* g, const QString& label, QWidget* w, int r, int c = 0, int span = 1) {
    g->addWidget(new QLabel(label), r, c);
    g->addWidget(w, r, c + 1, 1, span);
  };
  {
    QGridLayout* g = page("銷售資料");
    id = new TALEdit(this);
    id->setObjectName("id");
    id->setCharCase(TALEdit::ecUpperCase);
    id->setEnabled(false);
    transDate = new QDateTimeEdit(this);
    transDate->setObjectName("transDate");
    transDate->setDisplayFormat("yyyy/MM/dd");
    timeEdit = readOnlyEdit(this, "timeEdit");
    totalCount = readOnlyEdit(this, "totalCount");
    payMethod = readOnlyEdit(this, "payMethod");
    row(g, "銷售編號:", id, 0);
    row(g, "日期:", transDate, 1);
    g->addWidget(timeEdit, 1, 2, 1, 2);
    row(g, "總數量:", totalCount, 2);
    row(g, "收款方式:", payMethod, 3);
  }
  {
    QGridLayout* g = page("客戶資料");
    customerId = new TALEdit(this);
    customerId->setObjectName("customerId");
    customerId->setCharCase(TALEdit::ecUpperCase);
    // Enter is blanked (k = QChar()) so the edit never gets it, and the number is then looked up.
    customerId->setKeyPressHandler([this](QChar& k) {
      if (k == '\r' || k == '\n') {
        k = QChar();
        guard([&] { customerIdEnter(); });
      }
    });
    selectButton = new TXiButton("選擇", this);
    selectButton->setObjectName("selectButton");
    addCustomerButton = button("加入", "addCustomerButton", this, [this] { guard([&] { addCustomerButtonClick(); }); });
    customer = readOnlyEdit(this, "customer");
    address = new QPlainTextEdit(this);
    address->setObjectName("address");
    address->setReadOnly(true);
    address->setFixedHeight(z.memo);
    mark = readOnlyEdit(this, "mark");
    telephone = readOnlyEdit(this, "telephone");
    person = readOnlyEdit(this, "person");
    fax = readOnlyEdit(this, "fax");
    auto* number = new QHBoxLayout;
    number->setSpacing(z.gap);
    // Wide enough for an eight-character number such as the sample text.
    customerId->setMinimumWidth(customerId->fontMetrics().horizontalAdvance("M0000000"));
    number->addWidget(customerId, 1);
    fit(selectButton, z.edit);
    fit(addCustomerButton, z.edit);
    number->addWidget(selectButton);
    number->addWidget(addCustomerButton);
    g->addWidget(new QLabel("客戶編號:"), 0, 0);
    g->addLayout(number, 0, 1);
    row(g, "總值分:", mark, 0, 2);
    row(g, "客戶名稱:", customer, 1);
    row(g, "電話:", telephone, 1, 2);
    row(g, "聯絡人:", person, 2);
    row(g, "傳真:", fax, 2, 2);
    row(g, "地址:", address, 3, 0, 3);
  }
  {
    QGridLayout* g = page("其他資料");
    employeeId = readOnlyEdit(this, "employeeId");
    employee = readOnlyEdit(this, "employee");
    printReceipt = new QCheckBox("自動列印收據", this);
    printReceipt->setObjectName("printReceipt");
    printReceipt->hide();
    discount = new TALEdit(this);
    discount->setObjectName("discount");
    discountPrice = new TALEdit(this);
    discountPrice->setObjectName("discountPrice");
    queueNo = new TALEdit(this);
    queueNo->setObjectName("queueNo");
    // The same Enter rule, shared by the three entry edits: the key is swallowed, then the handler
    // runs inside guard().
    auto enter = [this](TALEdit* e, std::function<void()> f) {
      e->setKeyPressHandler([this, f](QChar& k) {
        if (k == '\r' || k == '\n') {
          k = QChar();
          guard(f);
        }
      });
    };
    enter(discount, [this] { discountEnter(); });
    enter(discountPrice, [this] { discountPriceEnter(); });
    enter(queueNo, [this] { queueNoEnter(); });
    row(g, "員工編號:", employeeId, 0);
    g->addWidget(employee, 0, 2, 1, 2);
    auto* percent = new QHBoxLayout;
    percent->setSpacing(2);
    percent->addWidget(discount, 1);
    percent->addWidget(new QLabel("%"));
    percent->addSpacing(z.gap);
    g->addWidget(new QLabel("折扣比例:"), 1, 0);
    g->addLayout(percent, 1, 1);
    row(g, "贈卷金額:", discountPrice, 1, 2);
    row(g, "輪侯編號:", queueNo, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(z.gap);
    // Each button passes its number to discountButtonClick: 20, 15 or 10.
    eightyButton = button("八折", "eightyButton", this, [this] { guard([&] { discountButtonClick(20); }); });
    buttons->addWidget(eightyButton);
    // Only the main screen has the 15 button. On the small one eighty5Button stays null, which the
    // loops over these buttons check for.
    if (!small) {
      eighty5Button = button("八五折", "eighty5Button", this, [this] { guard([&] { discountButtonClick(15); }); });
      buttons->addWidget(eighty5Button);
    }
    ninetyButton = button("九折", "ninetyButton", this, [this] { guard([&] { discountButtonClick(10); }); });
    buttons->addWidget(ninetyButton);
    cancelDiscountButton =
        button("取消折扣贈卷", "cancelDiscountButton", this, [this] { guard([&] { cancelDiscountButtonClick(); }); });
    buttons->addWidget(cancelDiscountButton);
    // Skips the null eighty5Button of the small screen.
    for (TXiButton* b : {eightyButton, eighty5Button, ninetyButton, cancelDiscountButton})
      if (b != nullptr) fit(b, z.pageButton);
    g->addLayout(buttons, 3, 0, 1, 4);
    g->addWidget(printReceipt, 4, 0);
  }
  {
    QGridLayout* g = page(small ? "備註" : "外賣備註");
    remark = new QPlainTextEdit(this);
    remark->setObjectName("remark");
    g->addWidget(remark, 0, 0, 1, 4);
    // Every change is written to the session as cp950 bytes.
    connect(remark, &QPlainTextEdit::textChanged, this, [this] {
      // A character that cannot be stored stands as "?" in the session until checkout refuses it.
      if (session_) session_->setEntry(Entry::Remark, qb::writeCp950(remark->toPlainText()).bytes);
    });
    // On the main screen only, a tap on the remark or opening its page (index 3) sends the keypad
    // into it.
    if (!small) {
      onClick(remark, [this] { setKeypadTarget(Entry::Remark); });
      connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 3) setKeypadTarget(Entry::Remark);
      });
    }
  }
  // Edits as high as the buttons beside them.
  for (QWidget* w : PageControl1->findChildren<QWidget*>())
    if (qobject_cast<TALEdit*>(w) != nullptr || qobject_cast<QDateTimeEdit*>(w) != nullptr) w->setFixedHeight(z.edit);
  // The tab widget is fixed at its minimum height, so all extra height goes to the item list above
  // it.
  PageControl1->setFixedHeight(PageControl1->minimumSizeHint().height());

  // ---- keypad and amounts: the keys at their design size, the amounts beside them, each
  // under its caption.
  auto* pad = new QWidget(this);
  pad->setObjectName("Panel2");
  auto* padLayout = new QHBoxLayout(pad);
  padLayout->setContentsMargins(0, 0, 0, z.gap);
  padLayout->setSpacing(2 * z.gap);
  auto* grid = new QGridLayout;
  grid->setSpacing(z.gap);
  padLayout->addLayout(grid);
  // Twelve keys in four rows of three: key i goes to row i / 3 and column i % 3. For example, "0"
  // at index 10 sits in row 3, column 1.
  QStringList captions = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "C", "0", "Enter"};
  for (int i = 0; i < captions.size(); ++i) {
    auto* k = new QPushButton(captions[i], pad);
    k->setFixedSize(z.keyWidth, z.keyHeight);
    grid->addWidget(k, i / 3, i % 3);
    keys << k;
  }
  // A narrower fourth column: "-", "20" and "100" on the main screen, only "20" and "100" on the
  // small one, from row 0 down.
  QStringList extra = small ? QStringList{"20", "100"} : QStringList{"-", "20", "100"};
  for (int i = 0; i < extra.size(); ++i) {
    auto* k = new QPushButton(extra[i], pad);
    k->setFixedSize(z.narrowKeyWidth, z.keyHeight);
    grid->addWidget(k, i, 3);
    keys << k;
  }
  for (QPushButton* k : keys) {
    // Keys never take focus, so the edit being typed into keeps it. keypadClick reads that edit's
    // focus and selection.
    k->setFocusPolicy(Qt::NoFocus);
    // The key's caption is the code keypadClick passes to the session.
    connect(k, &QPushButton::clicked, this, [this, k] { guard([&] { keypadClick(k->text()); }); });
  }
  auto* amounts = new QVBoxLayout;
  amounts->setSpacing(0);
  padLayout->addLayout(amounts);
  padLayout->addStretch();
  totalAmount = readOnlyEdit(this, "totalAmount");
  receive = new TALEdit(this);
  receive->setObjectName("receive");
  change = readOnlyEdit(this, "change");
  // All three amount edits, the read-only ones too, treat Enter as taking the payment.
  for (TALEdit* e : {totalAmount, receive, change}) {
    e->setTextAlignment(Qt::AlignRight);
    e->setFixedSize(120, 38);
    e->setKeyPressHandler([this](QChar& k) {
      if (k == '\r' || k == '\n') {
        k = QChar();
        guard([&] { receiveEnter(); });
      }
    });
  }
  {
    QPalette p = totalAmount->palette();
    p.setColor(QPalette::Text, Qt::blue);
    totalAmount->setPalette(p);
    p = change->palette();
    p.setColor(QPalette::Text, QColor(0, 128, 0));
    change->setPalette(p);
  }
  // On the small screen the total and change fields are disabled.
  if (small) {
    totalAmount->setEnabled(false);
    change->setEnabled(false);
  }
  const QString amountCaptions[3] = {"應收:", "收取:", "找贖:"};
  TALEdit* amountEdits[3] = {totalAmount, receive, change};
  for (int i = 0; i < 3; ++i) {
    amounts->addWidget(new QLabel(amountCaptions[i]));
    amounts->addWidget(amountEdits[i]);
    if (i < 2) amounts->addSpacing(z.gap);
  }
  amounts->addStretch();
  left->addWidget(pad);
  // textEdited fires only for the user's own typing, not for setText. So syncEntries() writing
  // these edits does not send their text back to the session.
  connect(receive, &QLineEdit::textEdited, this, [this](const QString& t) { session_->setEntry(Entry::Receive, t.toStdString()); });
  connect(discount, &QLineEdit::textEdited, this, [this](const QString& t) { session_->setEntry(Entry::Discount, t.toStdString()); });
  connect(discountPrice, &QLineEdit::textEdited, this,
          [this](const QString& t) { session_->setEntry(Entry::Coupon, t.toStdString()); });
  connect(queueNo, &QLineEdit::textEdited, this, [this](const QString& t) { session_->setEntry(Entry::QueueNo, t.toStdString()); });
  // A tap on an entry edit makes the keypad type into it.
  onClick(receive, [this] { setKeypadTarget(Entry::Receive); });
  onClick(discount, [this] { setKeypadTarget(Entry::Discount); });
  onClick(discountPrice, [this] { setKeypadTarget(Entry::Coupon); });
  onClick(queueNo, [this] { setKeypadTarget(Entry::QueueNo); });
  // A tap on the customer number opens the on-screen keypad (customerIdClick).
  onClick(customerId, [this] { guard([&] { customerIdClick(); }); });

  // ---- right: mode panels and grids, as wide as the four columns of the grids while the window
  // has the room, narrower (the grids then scroll) only on a smaller screen.
  buildGrids(this);
  auto* rightPanel = new PreferredSizePanel(this);
  menuPanel = rightPanel;
  menuPanel->setObjectName("menuPanel");
  menuPanel->setAutoFillBackground(true);
  {
    QPalette p = menuPanel->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0xC0, 0x80));
    menuPanel->setPalette(p);
  }
  top->addWidget(menuPanel, 0);
  auto* right = new QVBoxLayout(menuPanel);
  right->setContentsMargins(z.gap, z.gap, z.gap, z.gap);
  right->setSpacing(z.gap);
  // Four columns plus the grid's two frame edges plus a scroll bar. For example, on the main
  // screen with a frame of 1 and a 17 px scroll bar this is 520 + 2 + 17 = 539, and the panel asks
  // for 547 with its margins.
  const int gridWidth = 4 * z.colWidth + 2 * hotItem->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  rightPanel->setPreferredWidth(gridWidth + 2 * z.gap);
  actionPanel = new QWidget(menuPanel);
  actionPanel->setObjectName("actionPanel");
  auto* ap = new QHBoxLayout(actionPanel);
  ap->setContentsMargins(0, 0, 0, 0);
  ap->setSpacing(z.gap);
  deleteItemButton = button("減", "deleteItemButton", this, [this] { guard([&] { deleteItemButtonClick(); }); });
  deleteItemButton->setToolTip("減貨品");
  deleteItemButton->setFixedSize(80, 40);
  updateItemButton = button("改", "updateItemButton", this, [this] { guard([&] { updateItemButtonClick(); }); });
  updateItemButton->setFixedSize(3, 40);
  productPanel = panel("單餐", "productPanel", actionPanel);
  packagePanel = panel("套餐", "packagePanel", actionPanel);
  optionPanel = panel("選項", "optionPanel", actionPanel);
  onClick(productPanel, [this] { guard([&] { modeClick(ItemMode::Products); }); });
  onClick(packagePanel, [this] { guard([&] { modeClick(ItemMode::Packages); }); });
  onClick(optionPanel, [this] { guard([&] { modeClick(ItemMode::Options); }); });
  ap->addWidget(deleteItemButton);
  ap->addWidget(updateItemButton);
  ap->addStretch();
  ap->addWidget(productPanel);
  ap->addWidget(packagePanel);
  ap->addWidget(optionPanel);
  // From the top: the action row, the categories, the upper item grid (which takes the spare
  // height), and the lower item grid at its fixed height.
  right->addWidget(actionPanel);
  right->addWidget(category);
  right->addWidget(hotItem, 1);
  right->addWidget(coldItem);

  // ---- bottom bar and actions
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { guard([&] { helpActionExecute(); }); });
  selectCustomerAction =
      addKeyAction("選擇", QKeySequence(Qt::Key_F3), [this] { guard([&] { selectCustomerActionExecute(); }); });
  saveAction = addKeyAction("收銀 F4", QKeySequence(Qt::Key_F4), [this] { guard([&] { saveActionExecute(); }); });
  reportAction = addKeyAction("銷售簡報 F5", QKeySequence(Qt::Key_F5), [this] { guard([&] { reportActionExecute(); }); });
  drawerAction = addKeyAction("收銀機 F6", QKeySequence(Qt::Key_F6), [this] { guard([&] { drawerActionExecute(); }); });
  historyAction =
      addKeyAction("以往銷售記錄 F7", QKeySequence(Qt::Key_F7), [this] { guard([&] { historyActionExecute(); }); });
  printAction = addKeyAction("列印收據 F11", QKeySequence(Qt::Key_F11), [this] { guard([&] { printActionExecute(); }); });
  cancelAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { guard([&] { cancelActionExecute(); }); });
  // The page's select button runs the same action as F3.
  selectButton->setAction(selectCustomerAction);
  selectButton->setCaption("選擇");
  drawerAction->setToolTip("開啟收銀機");
  saveAction->setToolTip("儲存資料");
  printAction->setToolTip("列印資料");

  auto* bar = new QWidget(this);
  bar->setObjectName("Panel1");
  // Its width in one row does not bound the window's: a narrower window has it in two.
  bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  barLayout_ = new QVBoxLayout(bar);
  barLayout_->setContentsMargins(z.gap, z.gap, z.gap, z.gap);
  barRow0_ = new QHBoxLayout;
  barRow1_ = new QHBoxLayout;
  for (QBoxLayout* l : {barRow0_, barRow1_}) {
    l->setSpacing(z.gap);
    barLayout_->addLayout(l);
  }
  // The history button is kept as a member. The rest of the left side lives only in barLeft_.
  historyButton = actionButton(historyAction, "historyButton", bar);
  barLeft_ = {actionButton(helpAction, "helpButton", bar), actionButton(reportAction, "reportButton", bar),
              actionButton(drawerAction, "drawerButton", bar), historyButton,
              actionButton(printAction, "printButton", bar), actionButton(cancelAction, "cancelButton", bar)};
  closeButton = button("關閉", "closeButton", bar, [this] { guard([&] { closeButtonClick(); }); });
  barLeft_.push_back(closeButton);
  // The cast holds because every entry of barLeft_ is a TXiButton. Each is 40 px high and at least
  // 60 wide.
  for (QWidget* b : barLeft_) fit(static_cast<TXiButton*>(b), 40, 60);
  // The cash and non-cash toggles exist on the main screen only.
  if (!small) {
    noCashPanel = panel("非現金", "noCashPanel", bar);
    cashPanel = panel("現金", "cashPanel", bar);
    onClick(noCashPanel, [this] { guard([&] { paymentClick(false); }); });
    onClick(cashPanel, [this] { guard([&] { paymentClick(true); }); });
    barRight_ = {noCashPanel, cashPanel};
  }
  saveButton = actionButton(saveAction, "saveButton", bar);
  saveButton->setFixedSize(120, 40);
  barRight_.push_back(saveButton);
  outer->addWidget(bar);
  // The bar is arranged once for the design width. resizeEvent arranges it again for the real
  // width.
  arrangeBar(small ? 800 : 1024);

  resize(small ? QSize(800, 600) : QSize(1024, 740));
}

// The bar in one row when the window is wide enough for all of it, else in two: the actions on
// the first row, the payment kind and checkout at the right of the second. A button hidden with
// its action takes no room.
void TSaleScreen::arrangeBar(int width) {
  // needed adds the margins plus each shown widget's minimum width and one spacing. For example,
  // margins of 4 + 4 and seven shown buttons of 60 with spacing 4 give 8 + 7 × 64 = 456, before
  // the right side is added.
  const QMargins m = barLayout_->contentsMargins();
  int needed = m.left() + m.right();
  for (const std::vector<QWidget*>* side : {&barLeft_, &barRight_})
    for (QWidget* w : *side)
      if (!w->isHidden()) needed += w->minimumWidth() + barRow0_->spacing();
  const int rows = needed <= width ? 1 : 2;
  // Nothing is rebuilt while the row count stays the same, so repeated resizes cost little.
  if (rows == barRows_) return;
  barRows_ = rows;
  for (QBoxLayout* l : {barRow0_, barRow1_})
    while (QLayoutItem* item = l->takeAt(0)) delete item;  // the widgets stay
  for (QWidget* w : barLeft_) barRow0_->addWidget(w);
  QBoxLayout* last = rows == 1 ? barRow0_ : barRow1_;
  last->addStretch();
  for (QWidget* w : barRight_) last->addWidget(w);
  // With one row, row 1 is empty and needs no gap. With two, the rows are as far apart as the top
  // margin.
  barLayout_->setSpacing(rows == 1 ? 0 : m.top());
}

void TSaleScreen::resizeEvent(QResizeEvent* e) {
  qb::Form::resizeEvent(e);
  // barLayout_ is still null for resizes that come before build() has made the bar.
  if (barLayout_ != nullptr) arrangeBar(width());
}

// The category grid shows all its rows up to three (more scroll), also above the scroll bar it
// gets on a screen too narrow for its four columns.
void TSaleScreen::fitCategoryHeight() {
  // For example, 5 categories are 2 rows, giving 2 × 40 + 10 = 90 px. With 13 categories the 4
  // rows are capped at 3, giving 130 px. Either way the scroll bar height is added when the
  // columns do not fit.
  if (category == nullptr) return;
  const int rows = std::min(category->rowCount(), 3);
  const int narrow = category->width() < category->totalColWidth() + 2 * category->frameWidth()
                         ? style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                         : 0;
  category->setFixedHeight(rows * 40 + 10 + narrow);
}

void TSaleScreen::buildGrids(QWidget* parent) {
  const Sizes z = sizes(kind_ == ScreenKind::Small);
  // All three grids have four columns. Only the category grid's row height differs, and none may
  // be narrower than two columns.
  auto make = [&](const QString& name, int rowHeight, const QColor& colour) {
    auto* g = new qb::StringGrid(parent);
    g->setObjectName(name);
    g->setColCount(4);
    g->setRowCount(1);
    g->setFixedCols(0);
    g->setFixedRows(0);
    g->setDefaultColWidth(z.colWidth);
    g->setDefaultRowHeight(rowHeight);
    g->setFixedColor(colour);
    QFont f = font();
    f.setPixelSize(z.gridFont);
    g->setFont(f);
    g->setMinimumWidth(2 * z.colWidth);
    return g;
  };
  category = make("category", 40, QColor(0xC0, 0xFF, 0xC0));
  // The height is fitted again on each resize, because a narrower width can bring in a horizontal
  // scroll bar.
  category->installEventFilter(new EventHook(category, QEvent::Resize, [this] { fitCategoryHeight(); }));
  hotItem = make("hotItem", z.itemRowHeight, QColor(0xC0, 0xFF, 0xFF));
  coldItem = make("coldItem", z.itemRowHeight, QColor(0xC0, 0xFF, 0xFF));
  // The lower item grid has a fixed height. The upper one is at least one row high and takes the
  // rest.
  coldItem->setFixedHeight(z.coldHeight);
  hotItem->setMinimumHeight(z.itemRowHeight + 2 * hotItem->frameWidth());
  connect(category, &qb::StringGrid::cellClicked, this, [this](int c, int r) { guard([&] { categoryTouched(c, r); }); });
  for (qb::StringGrid* g : {hotItem, coldItem}) {
    // The filter sits on the viewport, where the grid's mouse events arrive.
    g->viewport()->installEventFilter(new EveryTapClicks(g));
    connect(g, &qb::StringGrid::cellClicked, this, [this, g](int c, int r) { guard([&] { itemTouched(g, c, r); }); });
    g->setDrawCellHook([this, g](QPainter& p, int col, int row, const QRect& r, int state) {
      drawItemCell(g, p, col, row, r, state);
    });
  }
  category->setDrawCellHook([this](QPainter& p, int col, int row, const QRect& r, int) {
    // The selected category is highlighted; every other cell has the grid's own colour.
    const bool sel = category->selection().contains(col, row);
    p.fillRect(r, sel ? palette().highlight().color() : category->fixedColor());
    p.setPen(sel ? Qt::white : Qt::black);
    p.drawText(r, Qt::AlignCenter, category->cell(col, row));
  });
}

void TSaleScreen::drawItemCell(qb::StringGrid* grid, QPainter& p, int col, int row, const QRect& r, int) {
  const auto sel = grid->selection();
  // A left of -1 means nothing is selected, which is how fillItemGrid and itemTouched clear the
  // grid on the main screen.
  const bool chosen = sel.left != -1 && sel.contains(col, row);
  p.fillRect(r, chosen ? palette().highlight().color() : grid->fixedColor());
  p.setPen(chosen ? Qt::white : Qt::black);
  // The name's stored bytes again, which the wrap rule counts and cuts (drawn only: a byte of no
  // character, shown as U+FFFD, comes back as "?").
  const std::string name = qb::writeCp950(grid->cell(col, row)).bytes;
  // Names under 15 bytes are drawn centred on one line. Longer ones are split by itemNameLines
  // into stacked lines, each 3 px below the one before.
  if (name.size() < 15) {
    p.drawText(r, Qt::AlignCenter, grid->cell(col, row));
    return;
  }
  const std::vector<std::string> lines = itemNameLines(name);
  const int h = p.fontMetrics().height();
  int y = r.top() + 3;
  for (size_t i = 0; i < lines.size(); ++i) {
    const QString t = q(lines[i]);
    const bool last = i + 1 == lines.size();
    // A last line over 14 bytes gets all the height left in the cell and is centred vertically in
    // it. Every other line gets one text line's height.
    if (last && lines[i].size() > 14)
      p.drawText(QRect(r.left(), y, r.width(), r.bottom() - y), Qt::AlignLeft | Qt::AlignVCenter, t);
    else
      p.drawText(QRect(r.left(), y, r.width(), h), Qt::AlignHCenter | Qt::AlignTop, t);
    y += h + 3;
  }
}

// ------------------------------------------------------------------ filling

void TSaleScreen::fillCategoryGrid() {
  const auto& cells = session_->categories();
  // Rows are the cell count divided by 4, rounded up, with at least 1. For example, 9 categories
  // give (9 + 3) / 4 = 3 rows, and cells 9 to 11 are left blank.
  const int rows = std::max<int>(1, (static_cast<int>(cells.size()) + 3) / 4);
  category->setRowCount(rows);
  for (int i = 0; i < rows * 4; ++i)
    category->setCell(i % 4, i / 4, i < static_cast<int>(cells.size()) ? q(cells[static_cast<size_t>(i)].name) : QString());
  // Selects column 0 of the row holding the chosen category. For example, category 6 selects row
  // 1. A negative choice selects row 0.
  category->selectCell(0, std::max(0, session_->selectedCategory()) / 4);
  fitCategoryHeight();
  fillItemGrid(hotItem, session_->hotItems());
  fillItemGrid(coldItem, session_->coldItems());
}

void TSaleScreen::fillItemGrid(qb::StringGrid* grid, const std::vector<Cell>& cells) {
  const int rows = std::max<int>(1, (static_cast<int>(cells.size()) + 3) / 4);
  grid->setRowCount(rows);
  for (int i = 0; i < rows * 4; ++i)
    grid->setCell(i % 4, i / 4, i < static_cast<int>(cells.size()) ? q(cells[static_cast<size_t>(i)].name) : QString());
  // The main screen shows no item as selected. The small screen leaves the grid's selection as it
  // was.
  if (kind_ == ScreenKind::Main) grid->setSelection({-1, -1, -1, -1});
}

void TSaleScreen::restoreColumnWidths() {
  const std::vector<int> saved = ctx_.records.colWidths(kGridCode);
  bool any = false;
  // Widths of -1 or less mean nothing is stored for that column. With none stored, the design
  // widths are written out instead, and the grid keeps them.
  for (int w : saved) any = any || w >= 0;
  if (!any) {
    storeColumnWidths();
    return;
  }
  for (int c = 0; c < 7 && c < static_cast<int>(saved.size()); ++c) {
    if (saved[c] < 0) continue;
    // Any column but 0 stored narrower than 5 px is hidden, at width 0. For example, a stored 3
    // for column 2 hides it, while column 0 keeps even its 1.
    itemList->setColWidth(c, c != 0 && saved[c] < 5 ? 0 : saved[c]);
  }
}

void TSaleScreen::storeColumnWidths() {
  std::vector<int> widths;
  for (int c = 0; c < 7; ++c) widths.push_back(itemList->colWidth(c));
  ctx_.records.storeColWidths(kGridCode, widths);
}

void TSaleScreen::refresh() {
  // A sale whose lines are all gone is over, and so is its print run.
  if (saleRun_ && (saleRunOver_ || session_->lines().empty())) endSaleRun();
  const SaleSession& s = *session_;
  const auto& lines = s.lines();
  // The line count and selected row from before the redraw decide below whether the list must
  // scroll.
  const int linesBefore = itemList->rowCount() - 1;
  const int selectedBefore = itemList->selection().top;
  itemList->setRowCount(static_cast<int>(lines.size()) + 1);
  // The header is a fixed row only while there are lines below it.
  itemList->setFixedRows(lines.empty() ? 0 : 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const SaleLine& l = lines[i];
    const int r = static_cast<int>(i) + 1;
    itemList->setCell(0, r, QString::number(l.item));
    itemList->setCell(1, r, q(l.productId));
    itemList->setCell(2, r, q(s.shownName(l)));
    itemList->setCell(3, r, q(l.unitName));
    itemList->setCell(4, r, QString::fromStdString(s.amountText(l.shownPrice)));
    itemList->setCell(5, r, q(l.option));
    itemList->setCell(6, r, QString::fromStdString(s.amountText(l.originalPrice)));
  }
  // The selection spans all seven columns of the session's selected line.
  if (s.selected() >= 0)
    itemList->setSelection({0, s.selected() + 1, 6, s.selected() + 1});
  else
    itemList->setSelection({-1, -1, -1, -1});
  // The main screen keeps the line it selects in view; the 800x600 screen, which leaves the
  // selection where it was, the line just added.
  const int count = static_cast<int>(lines.size());
  if (kind_ == ScreenKind::Main) {
    if (s.selected() >= 0 && (count > linesBefore || s.selected() + 1 != selectedBefore)) revealLine(s.selected() + 1);
  } else if (count > linesBefore) {
    revealLine(count);
  }
  itemList->viewport()->update();
  id->setText(QString::number(s.saleNumber()));
  transDate->setDateTime(QDateTime::fromSecsSinceEpoch(s.transDate().stamp));
  totalCount->setText(QString::fromStdString(s.countText()));
  totalAmount->setText(QString::fromStdString(s.totalText()));
  change->setText(QString::fromStdString(s.changeText()));
  syncEntries();
  const auto& c = s.customer();
  customerId->setText(q(c.number));
  customer->setText(q(c.name));
  address->setPlainText(q(c.address));
  mark->setText(QString::fromStdString(s.amountText(c.mark)));
  telephone->setText(q(c.telephone));
  person->setText(q(c.person));
  fax->setText(q(c.fax));
  // What was typed stays while the session holds it, a character it cannot hold included.
  if (qb::writeCp950(remark->toPlainText()).bytes != s.entry(Entry::Remark)) {
    const QSignalBlocker block(remark);
    remark->setPlainText(q(s.entry(Entry::Remark)));
  }
  // Each mode panel sinks when its mode is the session's. A payment panel turns yellow when it
  // matches the session's cash setting.
  setLowered(productPanel, s.mode() == ItemMode::Products);
  setLowered(packagePanel, s.mode() == ItemMode::Packages);
  setLowered(optionPanel, s.mode() == ItemMode::Options);
  setLowered(cashPanel, s.isCash(), Qt::yellow);
  setLowered(noCashPanel, !s.isCash(), Qt::yellow);
  // Focus comes last, after the new texts, so selectAll() selects what is now shown.
  applyFocus();
}

// Scrolls by the pixel amount the row sticks out. For example, with a 40 px header and the row's
// top at 20, the list scrolls up 20 px.
void TSaleScreen::revealLine(int row) {
  const QRect r = itemList->cellRect(0, row);
  const int top = itemList->fixedRows() > 0 ? itemList->rowHeight(0) : 0;  // below the header
  const int bottom = itemList->viewport()->height();
  QScrollBar* v = itemList->verticalScrollBar();
  if (r.top() < top)
    v->setValue(v->value() - (top - r.top()));
  else if (r.top() + r.height() > bottom)
    v->setValue(v->value() + r.top() + r.height() - bottom);
}

void TSaleScreen::syncEntries() {
  const SaleSession& s = *session_;
  receive->setText(QString::fromStdString(s.entry(Entry::Receive)));
  // The received amount is fully selected when the session says so, so that the next key replaces
  // it.
  if (s.receiveSelected()) receive->selectAll();
  discount->setText(QString::fromStdString(s.entry(Entry::Discount)));
  discountPrice->setText(QString::fromStdString(s.entry(Entry::Coupon)));
  queueNo->setText(QString::fromStdString(s.entry(Entry::QueueNo)));
}

// The received amount takes focus only while it is enabled; loadSaleOrder disables it when viewing
// an order.
void TSaleScreen::applyFocus() {
  switch (session_->takeFocus()) {
    case Focus::Receive:
      if (receive->isEnabled()) {
        receive->setFocus();
        receive->selectAll();
      }
      break;
    case Focus::SaveButton: saveButton->setFocus(); break;
    case Focus::CustomerId:
      customerId->setFocus();
      customerId->selectAll();
      break;
    // The sale number is selected either way, but takes focus only while enabled.
    case Focus::SaleNumber:
      id->selectAll();
      if (id->isEnabled()) id->setFocus();
      break;
    case Focus::None: break;
  }
}

// ------------------------------------------------------------------ handlers

void TSaleScreen::setKeypadTarget(Entry e) { session_->setKeypadTarget(e); }

void TSaleScreen::keypadClick(const QString& key) {
  TALEdit* target = nullptr;
  // Maps the session's keypad target to its edit. The remark has none and is handled by itself.
  switch (session_->keypadTarget()) {
    case Entry::Receive: target = receive; break;
    case Entry::Discount: target = discount; break;
    case Entry::Coupon: target = discountPrice; break;
    case Entry::QueueNo: target = queueNo; break;
    case Entry::Remark: break;
  }
  // In the remark, "C" clears it, Enter does nothing, and every other key ("20", "100" and "-"
  // included) is inserted as text.
  if (session_->keypadTarget() == Entry::Remark) {
    // The remark takes the keys as text.
    if (key == "C") remark->clear();
    else if (key != "Enter") remark->insertPlainText(key);
    return;
  }
  // Enter, 20 and 100 on the received amount may take the payment, which kicks the drawer.
  if (session_->keypadTarget() == Entry::Receive) openSaleRun();
  // The session learns how the target edit stands: Whole if all its text is selected, Part if some
  // is, None if it has focus with nothing selected. The optional is left empty when the edit has
  // no focus.
  std::optional<TextSelection> sel;
  if (target != nullptr && target->hasSelectedText())
    sel = target->selectedText() == target->text() ? TextSelection::Whole : TextSelection::Part;
  else if (target != nullptr && target->hasFocus())
    sel = TextSelection::None;
  session_->keypad(key.toStdString(), sel);
  refresh();
}

void TSaleScreen::itemTouched(qb::StringGrid* grid, int col, int row) {
  const auto& cells = grid == hotItem ? session_->hotItems() : session_->coldItems();
  // Cells are numbered row by row. For example, row 2, column 1 is item 9. A tap on a blank cell
  // past the list does nothing.
  const size_t i = static_cast<size_t>(row * 4 + col);
  if (i >= cells.size()) return;
  session_->touchItem(cells[i]);
  refresh();
  // On the main screen the tapped cell does not stay highlighted.
  if (kind_ == ScreenKind::Main) grid->setSelection({-1, -1, -1, -1});
}

void TSaleScreen::categoryTouched(int col, int row) {
  // The index goes to the session unchecked, including that of a blank cell.
  session_->selectCategory(row * 4 + col);
  fillItemGrid(hotItem, session_->hotItems());
  fillItemGrid(coldItem, session_->coldItems());
}

void TSaleScreen::itemListClick(int col, int row) {
  const auto before = session_->mode();
  // A tap on the header passes line -1. A tap on a line can switch the item mode, and then the
  // category grid is filled again.
  session_->clickLine(row - 1, col);
  if (session_->mode() != before) fillCategoryGrid();
  refresh();
}

void TSaleScreen::modeClick(ItemMode mode) {
  session_->setMode(mode);
  fillCategoryGrid();
  refresh();
}

void TSaleScreen::deleteItemButtonClick() {
  session_->deleteLine();
  refresh();
}

void TSaleScreen::updateItemButtonClick() {
  // Only the small screen edits a line, and only with a line selected.
  if (kind_ == ScreenKind::Main || session_->selected() < 0) return;
  const SaleLine& line = session_->lines()[static_cast<size_t>(session_->selected())];
  TSIForm dialog(this);
  // The dialog's labels take the item list's header captions.
  dialog.productID->setText(itemList->cell(1, 0));
  dialog.productUnit->setText(itemList->cell(3, 0));
  dialog.customerRef = session_->customerRef();
  dialog.customer->setText(customer->text());
  dialog.fillPriceHistory(dbReference<Product>(line.product));
  dialog.selectProductButton->hide();
  dialog.id->setEnabled(false);
  dialog.price->setText(formatNumber(line.price, priceDecimals));
  dialog.quantity->setText(formatQuantity(line.quantity));
  // The line is changed only when the dialog ends with OK.
  if (dialog.showModal() != qb::mrOk) return;
  const auto p = qb::readNumber(dialog.price->text().toStdString());
  const auto n = qb::readNumber(dialog.quantity->text().toStdString());
  if (!p || !n) return;  // the dialog lets only numbers through
  session_->changeLine(*p, *n);
  refresh();
}

void TSaleScreen::discountButtonClick(int percent) {
  session_->discountButton(percent);
  refresh();
}

void TSaleScreen::cancelDiscountButtonClick() {
  session_->cancelLineDiscount();
  refresh();
}

void TSaleScreen::discountEnter() {
  // The edit's current text is stored before the Enter action, so the session acts on exactly what
  // is shown.
  session_->setEntry(Entry::Discount, discount->text().toStdString());
  session_->enterDiscount();
  refresh();
}

void TSaleScreen::discountPriceEnter() {
  session_->setEntry(Entry::Coupon, discountPrice->text().toStdString());
  session_->enterCoupon();
  refresh();
}

void TSaleScreen::queueNoEnter() {
  session_->setEntry(Entry::QueueNo, queueNo->text().toStdString());
  session_->enterQueueNo();
  refresh();
}

void TSaleScreen::receiveEnter() {
  session_->setEntry(Entry::Receive, receive->text().toStdString());
  // The run is opened before the payment is taken, so its drawer kick and prints fall within it.
  openSaleRun();  // the drawer kick, and later the printing, within the sale's time
  session_->enterPayment();
  refresh();
}

void TSaleScreen::customerIdEnter() {
  // The typed number is turned into the cp950 form used for the lookup.
  session_->enterCustomerNumber(qb::searchCp950(customerId->text()));
  refresh();
}

void TSaleScreen::customerIdClick() {
  QString text = customerId->text();
  // Nothing happens when the on-screen keypad is closed without a value.
  if (!qb::seam().keypad(text, this)) return;
  customerId->setText(text);
  customerIdEnter();
}

void TSaleScreen::selectCustomerActionExecute() {
  WorkWindowRequest req;
  req.kind = WorkWindow::CustomerPicker;
  RecordId chosen = 0;
  // The picker writes its choice into chosen, which stays 0 when nothing is picked.
  req.chosenRecord = &chosen;
  // A chosen customer is applied. Closing the picker without one clears the customer, but only
  // when the picker window is registered.
  if (openWorkWindow(req, this) == qb::mrOk && chosen != 0)
    session_->applyCustomer(dbReference<Customer>(chosen));
  else if (workWindowAvailable(WorkWindow::CustomerPicker))
    session_->clearCustomer();
  refresh();
}

void TSaleScreen::addCustomerButtonClick() {
  WorkWindowRequest req;
  req.kind = WorkWindow::NewCustomer;
  RecordId added = 0;
  req.chosenRecord = &added;
  if (openWorkWindow(req, this) == qb::mrOk && added != 0) session_->applyCustomer(dbReference<Customer>(added));
  refresh();
}

void TSaleScreen::paymentClick(bool cash) {
  session_->setCash(cash);
  refresh();
}

bool TSaleScreen::remarkStorable() {
  if (qb::unstorableCharacter(remark->toPlainText()).isEmpty()) return true;
  // The remark's page is shown before the message about the character it cannot store.
  PageControl1->setCurrentIndex(PageControl1->indexOf(remark->parentWidget()));
  return storableFieldsOrSay({remark}, this);
}

void TSaleScreen::saveActionExecute() {
  // The action is disabled while a checkout runs, which stops a second F4 arriving during it (for
  // example from a message's event loop).
  if (!saveAction->isEnabled()) return;
  if (!remarkStorable()) return;  // the sale stays as it is, nothing printed or stored
  saveAction->setEnabled(false);
  CheckoutResult r = CheckoutResult::Refused;
  openSaleRun();  // every copy of the sale within the sale's one time for the print server
  try {
    r = session_->checkout();
  } catch (...) {
    // A checkout that failed half-way (a failed write to the disk) leaves F4 for the next try.
    saveAction->setEnabled(true);
    throw;
  }
  saveAction->setEnabled(true);
  // A refused checkout keeps the run for the next try. Every other result ends it.
  if (r != CheckoutResult::Refused) endSaleRun();
  if (r == CheckoutResult::ViewClose) {
    setModalResult(qb::mrOk);
    return;
  }
  if (r == CheckoutResult::Stored && !session_->numberLeft()) {
    setModalResult(qb::mrCancel);  // the session said that no number is left for another sale
    return;
  }
  // After a stored sale the screen goes back to the third page with fresh categories.
  if (r == CheckoutResult::Stored) {
    PageControl1->setCurrentIndex(2);
    fillCategoryGrid();
  }
  refresh();
}

void TSaleScreen::cancelActionExecute() {
  // On a stored order being viewed, Esc rolls back what the view changed and closes without
  // asking.
  if (viewMode()) {
    ctx_.session.database().rollback();
    setModalResult(qb::mrCancel);
    return;
  }
  if (!askYesNo("取消此單?", this)) return;
  endSaleRun();
  session_->cancelSale();
  PageControl1->setCurrentIndex(2);
  fillCategoryGrid();
  refresh();
}

void TSaleScreen::closeButtonClick() { setModalResult(qb::mrCancel); }

void TSaleScreen::done(int r) {
  // closing_ is set only around the base done(), so a nested call during it returns at once.
  if (closing_) return;
  bool closeIt = true;
  // If the close is refused, the window stays open with the sale. An exception inside is reported
  // by guard, closeIt stays true, and the window still closes.
  guard([&] {
    if (!session_->lines().empty() && !viewMode() && !askYesNo("取消此單嗎?", this)) {
      closeIt = false;
      return;
    }
    // Only an OK close hands the sale's customer, employee and remark back to the request's view
    // result.
    if (request_.viewResult != nullptr && r == qb::mrOk) {
      request_.viewResult->customer = session_->customer().id;
      request_.viewResult->employee = session_->employee().getOid();
      request_.viewResult->remark = q(session_->entry(Entry::Remark));
    }
    // The order matters: the run ends, the session closes, the column widths are stored, and the
    // context commits everything at once.
    endSaleRun();
    session_->close(r == qb::mrOk);
    storeColumnWidths();
    ctx_.commit();
  });
  if (!closeIt) return;
  closing_ = true;
  qb::Form::done(r);
  closing_ = false;
}

void TSaleScreen::printActionExecute() {
  if (!printAction->isEnabled()) return;
  if (!session_->canPrint()) return;
  // The main screen refuses a remark it cannot store before printing.
  if (kind_ == ScreenKind::Main && !remarkStorable()) return;  // the receipt would show "?" for it
  const PrintedSale sale = session_->printedSale();
  // Each print asked for is an action of its own, also in the middle of a sale, told when done.
  // What it stores of the printers (the names a file stored before names were kept takes from the
  // listing) is committed at once, or, in the middle of a sale, left with the sale's own work. A
  // stored sale on view changes nothing of its own, so the view commits it with whatever else it
  // holds (its column widths): Esc, which drops what a view changed, does not drop it.
  const NamesCommit stored = viewMode() ? NamesCommit::ByCaller : NamesCommit::AtOnce;
  const auto printAlone = [&](int mode) {
    // Each print has a run of its own, opened with kAlone. Its failures are reported as soon as it
    // ends.
    qb::PrintRun run(qb::PrintRun::kAlone);
    print(sale, mode, stored);
    tellPrintFailures(this);
  };
  if (askYesNo("列印收銀收據?", this)) printAlone(1);
  if (askYesNo("列印厨房或水吧收據?", this)) printAlone(2);
  if (!viewMode()) return;
  const dbDatabase& db = ctx_.session.database();
  // A view commits only when the database is modified or a transaction failed, and any failure of
  // that commit is shown.
  if (!db.isModified() && !db.transactionFailed()) return;
  const QString failure = qb::storeWhilePrinting([&] { ctx_.commit(); }, NamesCommit::AtOnce);
  if (!failure.isEmpty()) showMessageBox(failure, this);
}

void TSaleScreen::historyActionExecute() {
  // History and the summary open only between sales.
  if (!historyAction->isEnabled() || !session_->betweenSales()) return;
  WorkWindowRequest req;
  req.kind = WorkWindow::SaleOrders;
  req.historyMode = true;
  req.customerNumber = customerId->text();
  openWorkWindow(req, this);
}

void TSaleScreen::reportActionExecute() {
  if (!session_->betweenSales()) return;
  WorkWindowRequest req;
  req.kind = WorkWindow::SalesSummary;
  openWorkWindow(req, this);
}

void TSaleScreen::drawerActionExecute() { session_->openDrawer(); }

void TSaleScreen::helpActionExecute() { openHelpPage(ctx_, "\\help\\sale.htm", this); }

// Turns the screen into a viewer of a stored order. The right panel and the history action go
// away, the entry fields and discount buttons are disabled, and F4 is disabled for a cancelled
// order.
void TSaleScreen::loadSaleOrder(RecordId order) {
  session_->loadSaleOrder(order);
  menuPanel->hide();
  historyAction->setEnabled(false);
  historyAction->setVisible(false);
  for (QWidget* w : std::initializer_list<QWidget*>{id, discount, discountPrice, receive, change, transDate})
    w->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{eightyButton, eighty5Button, ninetyButton, cancelDiscountButton})
    if (w != nullptr) w->setEnabled(false);
  if (session_->printedSale().cancelled) saveAction->setEnabled(false);
  // The order's time of day is shown beside its date.
  timeEdit->setText(timeOfDayText(session_->transDate()));
  timeEdit->show();
  if (session_->employee().getOid() != 0) {
    vexalCursor<Employee> e;
    // The employee's name and number are read from its record. They are set only when the record
    // exists, and a null name shows as empty.
    if (e.moveToExisting(session_->employee()) != nullptr) {
      employee->setText(q(e.record.name ? e.record.name : ""));
      employeeId->setText(QString::number(e.record.id));
    }
  }
  refresh();
}

// ------------------------------------------------------------------ devices and printing

void TSaleScreen::message(const std::string& utf8) { showMessageBox(QString::fromUtf8(utf8), this); }

void TSaleScreen::openDrawer(int port) {
  // Each device output is optional: when it is not set, nothing happens.
  if (deviceOutput().openCashDrawer) deviceOutput().openCashDrawer(port);
}

void TSaleScreen::poleDisplay(int port, const std::string& text, int lamp) {
  if (deviceOutput().poleDisplay) deviceOutput().poleDisplay(port, QString::fromStdString(text), lamp);
}

bool TSaleScreen::print(const PrintedSale& sale, int mode, NamesCommit stored) {
  return printSale(sale, mode, this, stored);
}

void TSaleScreen::printingDone() { tellPrintFailures(this); }

void TSaleScreen::failedAfterStore(std::exception_ptr error) {
  showMessageBox(QString::fromUtf8(SaleSession::storedThenFailedMessage()) + qb::Application::exceptionText(error),
                 this);
}

bool TSaleScreen::endsProcess(std::exception_ptr error) const {
  // Only qb::ProcessExit counts as ending the process; any other error gives false.
  try {
    std::rethrow_exception(error);
  } catch (const qb::ProcessExit&) {
    return true;
  } catch (...) {
    return false;
  }
}

// ------------------------------------------------------------------ the two screens

TSOForm::TSOForm(ShellContext& ctx, const WorkWindowRequest& request, QWidget* owner)
    : TSaleScreen(ctx, request, ScreenKind::Main, owner) {
  // A request with an order to view shows that order once the screen is built.
  if (request.viewSaleOrder != 0) loadSaleOrder(request.viewSaleOrder);
}

// The small screen opens only new sales; the request's order to view is not read here.
TSO8x6Form::TSO8x6Form(ShellContext& ctx, const WorkWindowRequest& request, QWidget* owner)
    : TSaleScreen(ctx, request, ScreenKind::Small, owner) {}

int showSaleScreen(ShellContext& ctx, const WorkWindowRequest& request, ScreenKind kind, QWidget* owner) {
  WorkWindowRequest opened = request;
  // Only a new sale looks for a free number. When the search gives a refusal, its message is shown
  // and the screen never opens.
  if (request.viewSaleOrder == 0) {
    // The one search for a free number; the session then finds the number it opens on free.
    const NewSaleNumber number = newSaleNumber(request.nextSaleNumber);
    if (number.refusal != nullptr) {
      showMessageBox(QString::fromUtf8(number.refusal), owner);
      return qb::mrCancel;
    }
    opened.nextSaleNumber = number.number;
  }
  std::unique_ptr<TSaleScreen> form;
  if (kind == ScreenKind::Main)
    form = std::make_unique<TSOForm>(ctx, opened, owner);
  else
    form = std::make_unique<TSO8x6Form>(ctx, opened, owner);
  // The screen opens maximized. Its modal result is returned, and the form is deleted when this
  // function returns.
  form->setWindowState(Qt::WindowMaximized);
  return form->showModal();
}

void registerSaleWindows(ShellContext& ctx) {
  registerSaleLineDialog();
  // The main and 800x600 screens differ only in their screen kind.
  registerWorkWindow(WorkWindow::SaleScreen, [&ctx](const WorkWindowRequest& req, QWidget* owner) {
    return showSaleScreen(ctx, req, ScreenKind::Main, owner);
  });
  registerWorkWindow(WorkWindow::SaleOrders, [&ctx](const WorkWindowRequest& req, QWidget* owner) {
    TSOListForm list(ctx, owner);
    // The order list either shows one customer's history or applies the request's rights.
    if (req.historyMode)
      list.showHistory(req.customerNumber);
    else
      list.applyRights(req.rights);
    return list.showModal();
  });
  registerWorkWindow(WorkWindow::SaleScreen800, [&ctx](const WorkWindowRequest& req, QWidget* owner) {
    return showSaleScreen(ctx, req, ScreenKind::Small, owner);
  });
}
