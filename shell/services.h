#pragma once
// The services the shell's windows call in other parts of the program, each a replaceable slot:
// - work windows of the other subsystems (sale screens, catalogue, purchasing, reports), opened
//   by one factory call; a window nobody has registered shows "此視窗尚未提供." and nothing else
//   happens. The windows of one subsystem open another's the same way (the package editor's
//   sale-line dialog), or keep one made by its subsystem's maker (the product picker and the
//   new-product editor of the purchasing and report windows), so that no subsystem's windows
//   link another's;
// - the backup window's automatic backup at start, the backup on leaving and the backup window;
// - the device output (cash drawer, pole display) used by the settings window's test buttons.
// The program's start-up fills the slots of the parts it has; tests fill them with recorders.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "common/typed_number.h"
#include "engine286/reference.h"
#include "shell/rules/rights.h"
#include "shell/rules/shell_records.h"

class QWidget;
struct Product;

enum class WorkWindow {
  SaleScreen,     // TSOForm, new sale (F2)
  SaleScreen800,  // TSO8x6Form, new sale (Ctrl+T)
  SaleOrders,     // TSOListForm
  PurchaseOrders,
  StockCorrections,
  Customers,
  Suppliers,
  Products,
  Packages,
  Options,
  Reports,
  Expenses,
  CashBook,
  SalesSummary,   // TProfitForm
  PriceList,      // TPriceListForm: modal result 1 = commit, otherwise roll back
  ReceiptLayout,  // TPOSReceiptForm set-up
  EmployeeReport, // TEmployeeReportForm for `employee`
  CustomerPicker, // TCustomerListForm with its action panel hidden: modal result 1 = a customer chosen
  NewCustomer,    // TCustomerForm at the counter: modal result 1 = a customer inserted
  OptionReport,   // TOptionReportForm for the request's period
  SalesChart,     // TSaleReportForm
  ProductReport,  // TProductReportForm for `product` (the product editor's 貨品報表)
  // The stock-correction editor (TStockForm) for `product` alone, as the product list's
  // 存貨更正 button opens it: its product fixed (no product choice, number disabled), the
  // logged-in employee shown. On 確定 the opener stores the correction (the product's
  // totalQuantity moves by the quantity, the record takes the product's averagePrice) and
  // commits; modal result 1 after a stored correction, 2 after a cancel (nothing changed).
  ProductStockCorrection,
  SaleLine,       // TSIForm for another editor's line: `saleLine` in and out (SaleLineEntry)
};

struct SaleLineEntry;

// What a sale screen opened in view mode hands back to the sale-order list when it closes.
struct SaleViewResult {
  RecordId customer = 0;  // the sale's customer as corrected on the screen (0 = none)
  RecordId employee = 0;
  QString remark;
};

// The report centre opened with a report already built (supplier and customer editors): with the
// request's period, the report limited to the partner, then the window caption.
struct ReportCentrePreset {
  enum class Report {
    None,              // nothing preset (the main window)
    ProductPurchases,  // 貨品採購 for `partner`, a supplier (poButtonClick)
    ProductSales,      // 貨品銷售 for `partner`, a customer (soButtonClick)
  };
  Report report = Report::None;
  RecordId partner = 0;    // supplier or customer object id
  QString caption;         // set after the report is built; empty keeps the report's own
};

// What the opener hands a work window.
struct WorkWindowRequest {
  WorkWindow kind = WorkWindow::Reports;
  rights::ListRights rights;         // list windows
  // Sale screens.
  bool historyEnabled = true;        // the screen's history action (= the main window's saleAction)
  bool saleRecordsRight = true;      // permission bit 2: manual receipt print
  int nextSaleNumber = 0;            // soID of Setting
  RecordId employee = 0;             // currentEmployee (sale screens), the report's employee
  QString employeeName;
  int employeeId = 0;
  // Sale screen opened by the sale-order list to view and correct a stored sale (0 = a new sale).
  RecordId viewSaleOrder = 0;
  SaleViewResult* viewResult = nullptr;  // filled when the screen closes with modal result 1
  // Sale-order list in history mode (action panel hidden, state "未注銷") for one customer number.
  bool historyMode = false;
  QString customerNumber;
  // Pickers and editors that give a record back: on modal result 1 the window writes the chosen
  // record (customer picker) or the record it inserted inside the open transaction (new customer:
  // number checked against the stored customers, the customer category's count raised) here.
  RecordId* chosenRecord = nullptr;
  // Report windows: the period as dbDateTime stamps (-1 keeps the window's default), and the
  // report centre's preset.
  std::int32_t periodFrom = -1;
  std::int32_t periodTo = -1;
  ReportCentrePreset reportPreset;
  RecordId product = 0;              // the product of ProductReport and ProductStockCorrection
  SaleLineEntry* saleLine = nullptr; // SaleLine
};

// Builds, shows modally and deletes the window; gives its modal result.
using WorkWindowOpener = std::function<int(const WorkWindowRequest&, QWidget* owner)>;

void registerWorkWindow(WorkWindow kind, WorkWindowOpener opener);
void clearWorkWindows();  // also the makers of productWindows()
bool workWindowAvailable(WorkWindow kind);
// Opens the registered window, or shows the not-yet-available message and gives 2.
int openWorkWindow(const WorkWindowRequest& request, QWidget* owner);
QString notAvailableMessage();

// ---- Windows of one subsystem that another's windows fill, keep and show again

// The sale-line dialog (the sale subsystem's TSIForm) as another editor uses it for one line (the
// package editor's items): WorkWindow::SaleLine with `saleLine` set. The dialog stores nothing.
struct SaleLineEntry {
  // In. The captions of the number and unit fields (empty keeps the dialog's own). A line being
  // changed (`changing`) shows its `product` with the product's price history, its number cannot
  // be changed and no other product can be chosen; it shows `price` and `quantity`. A new line
  // opens `pickProduct` at once.
  QString numberHeading;
  QString unitHeading;
  bool changing = false;
  dbReference<Product> product;
  double price = 0;
  double quantity = 0;
  std::function<dbReference<Product>(QWidget* owner)> pickProduct;
  // Out, on modal result 1: the product chosen, and the quantity and price as typed, read by the
  // dialog's own fields (a refusal carries the dialog's message).
  dbReference<Product> chosenProduct;
  qb::CheckedNumber typedQuantity;
  qb::CheckedNumber typedPrice;
};

// The product list as a picker (the catalogue's TProductListForm with its action panel hidden).
// A window that picks again and again keeps one: its filters, sort and selection stay.
class ProductPicker {
 public:
  virtual ~ProductPicker() = default;
  // Shows the list modally: the chosen product, or a null reference when it was closed without a
  // choice.
  virtual dbReference<Product> pickProduct() = 0;
};

// The product editor for a code no product has (the purchase-order editor's unknown code). Its
// opener keeps it while it lives, so it keeps the category chosen last.
class NewProductEditor {
 public:
  virtual ~NewProductEditor() = default;
  // Shows the editor for a new product numbered and named `code`, without opening stock, until a
  // product whose number no product holds is stored (inserted into the open transaction: true)
  // or the editor is closed (false). A number taken is refused with "貨品編號已存在." and the
  // editor shows again.
  virtual bool enterProduct(const QString& code) = 0;
};

// The makers of those windows, registered by their subsystem; owned by the caller, shown over
// `owner`. An unregistered maker gives null after saying the window is not available.
struct ProductWindows {
  // `stockOnly`: the list shows stock products only.
  std::function<std::unique_ptr<ProductPicker>(QWidget* owner, bool stockOnly)> picker;
  // `numberTitle`, `unitTitle`: the captions of the number and unit fields.
  std::function<std::unique_ptr<NewProductEditor>(QWidget* owner, const QString& numberTitle,
                                                  const QString& unitTitle)>
      newProductEditor;
};
ProductWindows& productWindows();
std::unique_ptr<ProductPicker> makeProductPicker(QWidget* owner, bool stockOnly);
std::unique_ptr<NewProductEditor> makeNewProductEditor(QWidget* owner, const QString& numberTitle,
                                                       const QString& unitTitle);
// A picker made for one choice: the chosen product, or null (closed without a choice, or no
// picker registered).
dbReference<Product> pickOneProduct(QWidget* owner, bool stockOnly);

struct BackupService {
  std::function<void(QWidget* owner)> dailyBackup;  // at start: when due
  std::function<void(QWidget* owner)> exitBackup;   // on leaving: when set up
  std::function<void(QWidget* owner)> showWindow;   // the backup window, modal
};
BackupService& backupService();

struct DeviceOutput {
  std::function<void(int cashierPort)> openCashDrawer;
  std::function<void(int displayPort, const QString& text, int lamp)> poleDisplay;
};
DeviceOutput& deviceOutput();
