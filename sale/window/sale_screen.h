#pragma once
// The sale screens: one window class over one SaleSession (sale/sale_session.h), laid out as the
// counter's touch screen: the sale lines (`itemList`), four pages of sale, customer, other and
// remark fields, the keypad with the total, received amount and change, the mode panels and the
// category and item grids, and the bar of actions. TSOForm (1024 x 740) and TSO8x6Form
// (800 x 600) are this window with the session's main or small kind.
//
// At the size it is made for, each screen shows every button, several sale lines and the four
// columns of the category and item grids without scrolling; the left column takes what the
// window has beyond that. On a smaller screen every button still shows: the grids scroll
// sideways and the bar of actions takes two rows.
//
// A remark with a character that cannot be stored is kept as typed; checkout (F4, also the view
// mode's) and the receipt's print (F11) refuse it, naming the character, with the sale left as it
// is. A customer number with such a character is an unknown number.
//
// A new sale needs a sale number (qb::sale::newSaleNumber): the screen opens on the first free one
// from the settings' next number, so a sale keyed in is not refused for its number. When none is
// left, or the next one is below 1, showSaleScreen says so, with what the owner does about it, and
// opens no screen; the screen that stored the sale of the last free number says that the sale was
// stored (and printed) and that no number is left, and closes.
//
// Every handler runs inside a guard: an exception is shown by the error box, which rolls the
// sale back (checkout lets none escape once the sale is committed: a failure after that is told
// with the sale said to be stored); every rollback of the open transaction (a listener on
// platform/rollback_hook.h) clears the screen and says so. Messages and questions go through the dialogs seam, the drawer
// and the pole display through deviceOutput(), printing through printSale().
//
// A sale's drawer kick at 收取 and its checkout's printing are one print run (platform/printers.h),
// so a print server that does not answer costs the sale its 10 s once: the run opens at 收取 or F4,
// whichever comes first in a sale with lines, and ends with the sale (checked out, cancelled, rolled
// back or closed). Between sales the drawer action (F6) has a run of its own.

#include <QList>
#include <memory>

#include "platform/form.h"
#include "sale/sale_session.h"
#include "shell/services.h"
#include "shell/shell_context.h"

class QAction;
class QBoxLayout;
class QResizeEvent;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QFrame;
class TALEdit;
class TXiButton;

namespace qb {
class PrintRun;
class StringGrid;
}

class TSaleScreen : public qb::Form, private qb::sale::SaleEvents {
  Q_OBJECT
 public:
  TSaleScreen(ShellContext& ctx, const WorkWindowRequest& request, qb::sale::ScreenKind kind, QWidget* owner);
  ~TSaleScreen() override;

  qb::sale::SaleSession& session() { return *session_; }

  // ---- components (names as the screen's own)
  qb::StringGrid* itemList;
  QTabWidget* PageControl1;
  TALEdit* id;
  QDateTimeEdit* transDate;
  TALEdit* timeEdit;
  TALEdit* totalCount;
  TALEdit* payMethod;
  TALEdit* customerId;
  TXiButton* selectButton;
  TXiButton* addCustomerButton;
  TALEdit* customer;
  QPlainTextEdit* address;
  TALEdit* mark;
  TALEdit* telephone;
  TALEdit* person;
  TALEdit* fax;
  TALEdit* employeeId;
  TALEdit* employee;
  QCheckBox* printReceipt;
  TALEdit* discount;
  TALEdit* discountPrice;
  TALEdit* queueNo;
  TXiButton* eightyButton;
  TXiButton* eighty5Button = nullptr;  // main screen only
  TXiButton* ninetyButton;
  TXiButton* cancelDiscountButton;
  QPlainTextEdit* remark;
  QList<QPushButton*> keys;  // the keypad
  TALEdit* totalAmount;
  TALEdit* receive;
  TALEdit* change;
  QWidget* menuPanel;
  QWidget* actionPanel;
  TXiButton* deleteItemButton;
  TXiButton* updateItemButton;
  QFrame* productPanel;
  QFrame* packagePanel;
  QFrame* optionPanel;
  qb::StringGrid* category = nullptr;
  qb::StringGrid* hotItem;
  qb::StringGrid* coldItem;
  QFrame* noCashPanel = nullptr;  // main screen only
  QFrame* cashPanel = nullptr;
  TXiButton* closeButton;
  TXiButton* saveButton;
  TXiButton* historyButton;  // hidden with its action while a stored sale is viewed

  QAction* helpAction;
  QAction* selectCustomerAction;
  QAction* saveAction;
  QAction* reportAction;
  QAction* drawerAction;
  QAction* historyAction;
  QAction* printAction;
  QAction* cancelAction;

  // ---- handlers
  void keypadClick(const QString& key);
  void itemTouched(qb::StringGrid* grid, int col, int row);
  void categoryTouched(int col, int row);
  void itemListClick(int col, int row);
  void modeClick(qb::sale::ItemMode mode);
  void deleteItemButtonClick();
  void updateItemButtonClick();
  void discountButtonClick(int percent);
  void cancelDiscountButtonClick();
  void discountEnter();
  void discountPriceEnter();
  void queueNoEnter();
  void receiveEnter();
  void customerIdEnter();
  void customerIdClick();
  void selectCustomerActionExecute();
  void addCustomerButtonClick();
  void paymentClick(bool cash);
  void saveActionExecute();
  void cancelActionExecute();
  void closeButtonClick();
  void printActionExecute();
  void historyActionExecute();
  void reportActionExecute();
  void drawerActionExecute();
  void helpActionExecute();
  void setKeypadTarget(qb::sale::Entry e);

  // Shows a stored sale for correcting its customer and remark (view mode, main screen); the
  // history action (F7) and its button are disabled and hidden.
  void loadSaleOrder(RecordId order);
  bool viewMode() const { return session_->viewMode(); }

  // What the screen shows, written again from the session.
  void refresh();

 protected:
  void done(int r) override;
  void resizeEvent(QResizeEvent* e) override;
  // Runs a handler; an exception goes to the error box (which rolls back).
  void guard(const std::function<void()>& handler);

 private:
  void build();
  void buildGrids(QWidget* parent);
  void arrangeBar(int width);
  void fitCategoryHeight();
  void fillCategoryGrid();
  void fillItemGrid(qb::StringGrid* grid, const std::vector<qb::sale::Cell>& cells);
  void drawItemCell(qb::StringGrid* grid, QPainter& p, int col, int row, const QRect& r, int state);
  void applyFocus();
  // Scrolls the line list so that `row` shows whole below the header.
  void revealLine(int row);
  void restoreColumnWidths();
  void storeColumnWidths();
  void syncEntries();
  // The remark can be stored and printed; otherwise its page shows, "「X」不能儲存." names the
  // character and the remark takes the focus.
  bool remarkStorable();

  // SaleEvents
  void message(const std::string& utf8) override;
  void openDrawer(int port) override;
  void poleDisplay(int port, const std::string& text, int lamp) override;
  bool print(const qb::sale::PrintedSale& sale, int mode, NamesCommit stored) override;
  void printingDone() override;
  // Told as what it is, the sale being stored: "此單已儲存. 儲存後出錯: " and the error box's text.
  void failedAfterStore(std::exception_ptr error) override;
  bool endsProcess(std::exception_ptr error) const override;  // the seam's process exit

  // The print run of the sale on screen: opened for a sale with lines, kept until it ends.
  void openSaleRun();
  void endSaleRun();

  ShellContext& ctx_;
  WorkWindowRequest request_;
  qb::sale::ScreenKind kind_;
  std::unique_ptr<qb::sale::SaleSession> session_;
  int rollbackListener_ = 0;
  bool closing_ = false;
  std::unique_ptr<qb::PrintRun> saleRun_;
  bool saleRunOver_ = false;  // the sale ended while its run was in use: it ends when it no longer is
  std::vector<std::vector<qb::sale::Cell>> itemCells_;  // per item grid: hot, cold
  // The bottom bar: its actions, then the payment kind and checkout; in one row or two.
  QBoxLayout* barLayout_ = nullptr;
  QBoxLayout* barRow0_ = nullptr;
  QBoxLayout* barRow1_ = nullptr;
  std::vector<QWidget*> barLeft_, barRight_;
  int barRows_ = 0;
};

// The receipt and tickets of a sale (mode 0 both, 1 the receipt, 2 the tickets), as the
// receipt composer prints them (`stored`: who commits what it stores of the printers); true when
// some job went out and every one did.
bool printSale(const qb::sale::PrintedSale& sale, int mode, QWidget* owner, NamesCommit stored);

class TSOForm : public TSaleScreen {
  Q_OBJECT
 public:
  TSOForm(ShellContext& ctx, const WorkWindowRequest& request, QWidget* owner = nullptr);
};

class TSO8x6Form : public TSaleScreen {
  Q_OBJECT
 public:
  TSO8x6Form(ShellContext& ctx, const WorkWindowRequest& request, QWidget* owner = nullptr);
};

// Shows a sale screen of `kind` for the request, maximised, and gives its modal result. A new sale
// opens on newSaleNumber() of the request's next sale number, found once here; for one that cannot
// be numbered, only the message over `owner` and qb::mrCancel.
int showSaleScreen(ShellContext& ctx, const WorkWindowRequest& request, qb::sale::ScreenKind kind, QWidget* owner);

// Registers the sale screens (F2 and Ctrl+T of the main window, and the sale-order list's view)
// and the sale-line dialog for other editors (WorkWindow::SaleLine).
void registerSaleWindows(ShellContext& ctx);
