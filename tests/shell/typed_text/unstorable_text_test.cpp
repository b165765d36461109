// Text that cannot be stored (a character neither code page 950 nor its Hong Kong supplement
// holds) across the program's editors and lists, each opened from its list as the user opens it,
// under offscreen with the scripted seam, on a real database: an editor refuses it by name and
// stays open with what was typed, storing nothing; a search field holding it finds nothing.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/window/option_form.h"
#include "catalogue/window/option_list_form.h"
#include "catalogue/window/package_form.h"
#include "catalogue/window/package_list_form.h"
#include "catalogue/window/product_list_form.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/modal_result.h"
#include "purchasing/window/partner_form.h"
#include "purchasing/window/partner_list_form.h"
#include "purchasing/window/po_form.h"
#include "purchasing/window/po_list_form.h"
#include "purchasing/window/stock_form.h"
#include "purchasing/window/stock_list_form.h"
#include "reports/window/cash_form.h"
#include "reports/window/cash_list_form.h"
#include "reports/window/expense_form.h"
#include "reports/window/expense_list_form.h"
#include "sale/window/sale_order_list_form.h"
#include "shell/employee_form.h"
#include "shell/employee_list_form.h"
#include "trade_records.h"
#include "window_test.h"

namespace {

// Each editor is opened the way a user opens it, with the scripted seam standing in for the user.
// expectRefusal queues a modal of the editor's class that closes with mrCancel. Its callback fills
// one field with kTyped, expects kRefused and calls save. It then checks that the editor is still
// open and still holds the text. The list's insert or update action then opens that editor. Each
// case compares what is stored of the editor's kind before and after, with the session rolled back
// between. The second test searches each list with an empty field, then "ZZZZ", then kTyped, and
// expects kTyped to find as many rows as "ZZZZ".
const QString kTyped = QStringLiteral("雞翼😀");
// The refusal quotes only the emoji, not the whole typed text, so an editor must pick out the one
// character that cannot be stored.
const QString kRefused = QStringLiteral("「😀」不能儲存.");

// Runs a select-all on a fresh cursor and gives back the count as a string. That makes it the same
// type as the package case, whose stored() gives back a name.
template <class T>
std::string countOf() {
  vexalCursor<T> c;
  return std::to_string(c.selectAll());
}

// Reads the field back whether it is a one-line or a plain-text editor. Any other widget fails the
// test and gives an empty string, which then does not equal kTyped.
QString typedText(const QWidget* field) {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->toPlainText();
  ADD_FAILURE() << "no text field";
  return {};
}

// Seeds one record of each kind that the editors and lists touch, so every list has a row to
// select or to find.
class UnstorableText : public qbtest::WindowTest {
 protected:
  UnstorableText() {
    shopName = "Shop";
    priceDecimals = 2;
    openDatabase();
    qbtest::addSetting("編號", "單位");
    qbtest::addConfig(0);
    const auto drinks = qbtest::addProductCategory("Drinks", "D", 1);
    const auto cup = qbtest::addUnit("cup");
    tea = qbtest::addProduct({.id = "A1", .name = "Tea", .purchasePrice = 3, .category = drinks, .unit = cup});
    qbtest::addPackage("Set", {{.product = tea, .quantity = 1, .price = 10}});
    qbtest::addOptionCategory("Extra");
    qbtest::addExpenseCategory("Rent");
    qbtest::addCustomer("C1", "Ann");
    qbtest::addSupplier("S1", "Farm");
    qbtest::addStaff(1, "Amy");
    const dbDateTime today(2024, 1, 2, 10, 0, 0);  // the scripted clock's day
    qbtest::addSale({.id = 1, .date = today, .lines = {{.product = tea, .quantity = 1, .price = 10}}});
    qbtest::addPurchase({.id = 1, .date = today, .lines = {{.product = tea, .ordered = 2, .price = 3}}});
    qbtest::addStockCorrection(tea, today, 1, 3, "count");
    qbtest::addExpense(today, 50, false);
    qbtest::addCashEntry(today, 20);
    // Commits the seed, so the rollback after each case undoes only what a window left
    // uncommitted, never these records.
    ctx.commit();
  }

  // The next modal window is an E: `fill` types into it, the text that cannot be stored in the
  // field it gives back; the editor's save refuses it by name and the editor stays open with what
  // was typed (`kept` checks what else it keeps); then the user cancels it.
  template <class E>
  void expectRefusal(std::function<QWidget*(E&)> fill, void (E::*save)(), std::function<void(E&)> kept = {}) {
    // The message is queued before save is called, so it is waiting when save shows it. Closing
    // with mrCancel afterwards dismisses the editor as the user would.
    ui.expectModal<E>(qb::mrCancel, [this, fill, save, kept](E& e) {
      QWidget* field = fill(e);
      ui.expectMessage(kRefused);
      (e.*save)();
      // mrNone shows that save left the editor open instead of closing it.
      EXPECT_EQ(e.modalResult(), qb::mrNone) << "the editor stays open";
      EXPECT_EQ(typedText(field), kTyped) << "with what was typed";
      if (kept) kept(e);
    });
  }

  // The seeded product, which the package, sale, purchase and stock correction refer to.
  dbReference<Product> tea;
};

TEST_F(UnstorableText, EveryEditorRefusesItNamingTheCharacterAndStoresNothing) {
  struct Case {
    const char* editor;
    std::function<void()> open;          // scripts the editor, then opens it from its list
    std::function<std::string()> stored;  // what is stored of the editor's kind
  } cases[] = {
      {"option",
       [&] {
         // The category and price are given valid values, so only the name holds the text that
         // cannot be stored.
         expectRefusal<TOptionForm>(
             [](TOptionForm& f) {
               f.category->setCurrentIndex(0);
               f.price->setText("2");
               f.name->setText(kTyped);
               return f.name;
             },
             &TOptionForm::YesActionExecute);
         TOptionListForm(ctx).insertActionExecute();
       },
       countOf<Option>},
      {"package, changed",
       [&] {
         expectRefusal<TPackageForm>(
             [](TPackageForm& f) {
               f.name->setText(kTyped);
               return f.name;
             },
             &TPackageForm::YesActionExecute, [](TPackageForm& f) { EXPECT_EQ(f.grid->rowCount(), 2); });
         TPackageListForm list(ctx);
         // Selects row 1, the seeded package below the grid's title row, so that update opens that
         // package.
         list.grid->selectCell(0, 1);
         list.updateActionExecute();
       },
       [] {
         // An update changes no count, so this case compares the sole package's name. Any count
         // other than one gives "?".
         vexalCursor<Package> c;
         return c.selectAll() == 1 ? std::string(c.record.name) : std::string("?");
       }},
      {"customer",
       [&] {
         expectRefusal<TCustomerForm>(
             [](TCustomerForm& f) {
               f.name->setText(kTyped);
               return f.name;
             },
             &TCustomerForm::saveActionExecute);
         TCustomerListForm(ctx).insertActionExecute();
       },
       countOf<Customer>},
      {"supplier's remark",
       [&] {
         expectRefusal<TSupplierForm>(
             [](TSupplierForm& f) {
               // A new number and name are given, so only the remark holds the text that cannot be
               // stored.
               f.id->setText("S2");
               f.name->setText("Fish");
               f.remark->setPlainText(kTyped);
               return f.remark;
             },
             &TSupplierForm::saveActionExecute);
         TSupplierListForm(ctx).insertActionExecute();
       },
       countOf<Supplier>},
      {"purchase order's remark, its lines kept",
       [&] {
         expectRefusal<TPOForm>(
             [](TPOForm& f) {
               // A quantity of 2, then product A1 and its key press, add a line before the remark
               // is filled. The kept check then finds that line still in the list.
               f.quantity->setText("2");
               f.barcode->setText("A1");
               f.barcodeKeyPress();
               f.remark->setPlainText(kTyped);
               return f.remark;
             },
             &TPOForm::saveActionExecute, [](TPOForm& f) { EXPECT_EQ(f.itemList->rowCount(), 2) << "its line"; });
         TPOListForm(ctx).insertActionExecute();
       },
       countOf<PurchaseOrder>},
      {"stock correction's remark",
       [&] {
         expectRefusal<TStockForm>(
             [](TStockForm& f) {
               // The key press looks up product A1 before a change of 1 is typed.
               f.id->setText("A1");
               f.idKeyPress();
               f.change->setText("1");
               f.remark->setPlainText(kTyped);
               return f.remark;
             },
             &TStockForm::saveActionExecute);
         TStockListForm(ctx).insertActionExecute();
       },
       countOf<Stock>},
      {"expense's remark",
       [&] {
         expectRefusal<TExpenseForm>(
             [](TExpenseForm& f) {
               f.category->setCurrentIndex(0);
               f.cost->setText("5");
               f.name->setText(kTyped);
               return f.name;
             },
             &TExpenseForm::saveActionExecute);
         TExpenseListForm(ctx).insertActionExecute();
       },
       countOf<Expense>},
      {"cash entry's remark",
       [&] {
         expectRefusal<TCashForm>(
             [](TCashForm& f) {
               f.amount->setText("5");
               f.remark->setText(kTyped);
               return f.remark;
             },
             &TCashForm::saveActionExecute);
         TCashListForm(ctx).insertActionExecute();
       },
       countOf<Cash>},
      {"employee",
       [&] {
         expectRefusal<TEmployeeForm>(
             [](TEmployeeForm& f) {
               f.barcode->setText("4321");
               f.name->setText(kTyped);
               return f.name;
             },
             &TEmployeeForm::saveActionExecute);
         TEmployeeListForm(ctx).insertActionExecute();
       },
       countOf<Employee>},
  };
  // For each case: read what is stored, let the list open the scripted editor, then check that the
  // stored state is unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    const std::string before = c.stored();
    c.open();
    // Fails the case if the editor never opened or the refusal never came. Without this, the case
    // would pass with nothing stored.
    ui.reportUnused();
    session.rollback();  // only what a window committed counts
    EXPECT_EQ(c.stored(), before);
  }
}

// A search text with a character no stored text holds finds what a text that matches nothing
// finds: no row, without an exception or a message.
TEST_F(UnstorableText, ASearchFieldHoldingItFindsNothing) {
  // Holds the list, owned through the base-class pointer, together with its search field and a
  // call that reloads the grid.
  struct Opened {
    std::unique_ptr<qb::kit::ListForm> list;
    TALEdit* field;
    std::function<void()> search;
  };
  // The search lambda keeps a raw pointer to the list. The unique_ptr in the same Opened keeps the
  // list alive for as long as search can be called.
  const auto opened = [](auto* list, TALEdit* field) {
    return Opened{std::unique_ptr<qb::kit::ListForm>(list), field, [list] { list->loadGrid(); }};
  };
  struct Case {
    const char* list;
    std::function<Opened()> open;
  } cases[] = {
      {"products by number", [&] { auto* l = new TProductListForm(ctx); return opened(l, l->id); }},
      {"products by name", [&] { auto* l = new TProductListForm(ctx); return opened(l, l->name); }},
      {"packages", [&] { auto* l = new TPackageListForm(ctx); return opened(l, l->name); }},
      {"customers", [&] { auto* l = new TCustomerListForm(ctx); return opened(l, l->name); }},
      {"suppliers", [&] { auto* l = new TSupplierListForm(ctx); return opened(l, l->id); }},
      {"purchase orders", [&] { auto* l = new TPOListForm(ctx); return opened(l, l->remark); }},
      {"stock corrections", [&] { auto* l = new TStockListForm(ctx); return opened(l, l->name); }},
      {"expenses", [&] { auto* l = new TExpenseListForm(ctx); return opened(l, l->name); }},
      {"cash book", [&] { auto* l = new TCashListForm(ctx); return opened(l, l->remark); }},
      {"employees", [&] { auto* l = new TEmployeeListForm(ctx); return opened(l, l->name); }},
      {"sales by customer", [&] { auto* l = new TSOListForm(ctx); return opened(l, l->customer); }},
      {"sales by remark", [&] { auto* l = new TSOListForm(ctx); return opened(l, l->remark); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Opened o = c.open();
    o.field->clear();
    o.search();
    const int all = o.list->grid->rowCount();
    o.field->setText("ZZZZ");
    o.search();
    const int none = o.list->grid->rowCount();
    // Guards the final check: if "ZZZZ" found as many rows as the empty search, equal counts would
    // prove nothing.
    EXPECT_LT(none, all) << "a list with a row to find";
    o.field->setText(kTyped);
    o.search();
    EXPECT_EQ(o.list->grid->rowCount(), none);
    // After the search the field must still hold the whole typed text, including the character
    // that cannot be stored.
    EXPECT_EQ(o.field->text(), kTyped);
  }
}

}  // namespace
