#pragma once
// TPOForm ("採購貨品表格"): the editor of one purchase order: number, date, supplier, remark and
// its lines (ordered quantity, received quantity, unit price). The lines and their stock moves
// (purchasing/purchase_lines.h) are written at once into the open transaction; the editor never
// writes the PurchaseOrder record and never commits.
//
// How the order list uses it:
//   TPOForm editor(ctx, this);
//   // a new order: commit first, then   editor.id->setText(QString::number(proposed));
//   // an existing order (not cancelled): editor.showOrder(ref);   (no commit first)
//   while (editor.showModal() == qb::mrOk) {
//     std::optional<std::int32_t> n = editor.orderNumber();    // a whole int4
//     ... a taken number: showMessageBox("採購編號已存在", this); continue;
//     PurchaseOrder rec;                     // or the record of a for-update cursor on the order
//     if (!editor.storeOrder(rec)) continue;
//     insertRecord(rec) / cursor.update();   // before the editor is destroyed (remark bytes)
//     ctx.commit(); break;
//   }
//   // otherwise the editor has rolled back already (ctx.rollback()); the list may do it again.
//
// showModal() gives 1 after a save (F4: a whole int4 order number, at least one line
// and a remark that can be stored, "「X」不能儲存." naming the character otherwise, the editor and
// its lines staying as they are) and 2 after Esc or the close box, and also when the open
// transaction was rolled back under the editor (a failed handler): then its lines are gone and it
// closes as cancelled. An unsaved close rolls the transaction back, undoing lines, stock, and
// products and suppliers created from the editor. Each showModal() starts with orderSaved false.

#include <QDateEdit>
#include <QTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/product.h"
#include "model/purchase_order.h"
#include "model/supplier.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "purchasing/purchase_lines.h"
#include "shell/services.h"
#include "shell/shell_context.h"

class QAction;

class TPOForm : public qb::Form {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 2;

  explicit TPOForm(ShellContext& ctx, QWidget* owner = nullptr);
  ~TPOForm() override;

  // Shows the window modally (see above); an unsaved close rolls back.
  int showModal();

  // Loads an existing order into the window; its lines become the editor's lines.
  void showOrder(const dbReference<PurchaseOrder>& order);
  // The number in `id`: a whole int4, otherwise nullopt.
  std::optional<std::int32_t> orderNumber() const;
  // Checks number and lines (message and false on a fault), then fills id, supplier, transDate,
  // remark (kept alive by the editor) and purchaseItems (every line, in grid order).
  bool storeOrder(PurchaseOrder& record);
  // Adds or merges a line and puts the received quantity into stock.
  void addPurchaseLine(double ordered, double received, double price, const dbReference<Product>& product);
  // The order's supplier, unless it was removed ("供應商編號 '...' 己被刪除, 不能採購.").
  void showSupplier(const dbReference<Supplier>& supplier);

  void saveActionExecute();
  void cancelActionExecute();
  void printActionExecute();
  void helpActionExecute();
  void barcodeKeyPress();   // Enter in `barcode`
  void quantityKeyPress();  // Enter in `quantity` or `remain`
  void insertItemButtonClick();
  void updateItemButtonClick();
  void deleteItemButtonClick();
  void inAllButtonClick();
  void supplierIdKeyPress();  // Enter in `supplierId`
  void selectButtonClick();
  void addSupplierButtonClick();

  // The lines as the grid shows them; print reads this table.
  const qb::GridTable& table() const { return table_; }
  const purchasing::PurchaseLines& lines() const { return lines_; }

  dbReference<Supplier> orderSupplier;
  dbReference<PurchaseOrder> editedOrder;  // null for a new order
  bool orderSaved = false;
  // The catalogue's windows (productWindows(), shell/services.h), children of the editor.
  std::unique_ptr<ProductPicker> productPicker;       // built at the first "加", kept while the editor lives
  std::unique_ptr<NewProductEditor> productEditor;    // built at the first unknown code, until the editor closes

  QPushButton* inAllButton;
  qb::StringGrid* itemList;
  TALEdit* barcode;
  TALEdit* quantity;
  TALEdit* remain;
  QPushButton* insertItemButton;
  QPushButton* updateItemButton;
  QPushButton* deleteItemButton;
  QTabWidget* pages;
  TALEdit* id;
  QDateEdit* transDate;
  TALEdit* supplierId;
  QPushButton* selectButton;
  QPushButton* addSupplierButton;
  TALEdit* supplier;
  QPlainTextEdit* address;
  TALEdit* person;
  TALEdit* telephone;
  QPlainTextEdit* remark;
  TALEdit* totalCount;
  TALEdit* totalAmount;
  QAction* helpAction;
  QAction* printAction;
  QAction* saveAction;
  QAction* cancelAction;
  QPushButton* helpButton;
  QPushButton* poPrint;
  QPushButton* saveButton;
  QPushButton* cancelButton;

 private:
  // Shows the lines again (keeping the selection) with their totals.
  void showLines();
  // The line of the grid's selected row, or -1 for the title row / none.
  int selectedLine() const;
  void showRemain(double stock);
  // The product with the typed code, created through the product editor when none has it; null
  // when the user gave up.
  bool createProduct(const QString& code);
  void formClose();
  // The number and line checks of save and store; false after the message.
  bool checkOrder();
  // The table's widths under grid code 2 (column 0 the hidden line id).
  void storeWidths();

  ShellContext& ctx_;
  purchasing::PurchaseLines lines_;
  qb::GridTable table_;
  std::string numberTitle_;  // UTF-8 titles of the number and unit columns
  std::string unitTitle_;
  std::string textBuffer_;
  QTime timeOfDay_;
  int rollbackListener_ = 0;
  bool rolledBackUnder_ = false;
  bool ownRollback_ = false;
};
