#include <gtest/gtest.h>

#include <QStringList>

#include "platform/modal_result.h"
#include "qt_app.h"
#include "sale/window/sale_item_form.h"
#include "sale_catalogue.h"
#include "test_database.h"
#include "ui_script.h"
#include "window_picture.h"

namespace qbtest {
namespace {

class SaleItemFormTest : public ::testing::Test {
 protected:
  SaleItemFormTest() {
    qtApp();
    cat = standardSaleCatalogue(build);
    data.commit();
  }

  // A stored sale of one or more lines of `product` at minute `minute` of 2024-01-02.
  dbReference<SaleOrder> sale(int minute, std::vector<SaleLineSpec> lines, dbReference<Customer> customer = {},
                              bool cancelled = false) {
    SaleSpec s;
    s.id = ++number;
    s.date = dbDateTime(1704153600 + minute * 60);
    s.lines = std::move(lines);
    s.customer = customer;
    s.cancel = cancelled;
    return addSale(s);
  }
  static QStringList column(const TSIForm& f, int col) {
    QStringList out;
    for (int r = 1; r < f.grid->rowCount(); ++r) out << f.grid->cell(col, r);
    return out;
  }
  // A picker that records its calls and gives `answer`.
  TSIForm::ProductPicker picker(dbReference<Product> answer) {
    return [this, answer](QWidget*) {
      ++pickerCalls;
      return answer;
    };
  }

  TestDatabase data;
  UiScript ui;
  SaleBuilder build;
  SaleCatalogue cat;
  int number = 0;
  int pickerCalls = 0;
};

TEST_F(SaleItemFormTest, ThePickerOpensAtOnceAndWithoutAProductF4Refuses) {
  TSIForm f;
  EXPECT_EQ(f.windowTitle(), "銷售貨品");
  EXPECT_EQ(f.grid->colCount(), 4);
  EXPECT_EQ(f.grid->cell(0, 0), "客戶");
  EXPECT_EQ(f.grid->colWidth(0), 200);
  f.productPicker = picker({});
  f.FormShow();
  EXPECT_EQ(pickerCalls, 1);
  EXPECT_EQ(f.productRef.getOid(), 0u);
  ui.expectMessage("未選擇貨品");
  f.YesActionExecute();
  EXPECT_EQ(f.modalResult(), qb::mrNone);

  // With the button hidden (a line being changed) showing opens nothing.
  TSIForm change;
  change.productPicker = picker({});
  change.selectProductButton->hide();
  change.FormShow();
  EXPECT_EQ(pickerCalls, 1);
}

TEST_F(SaleItemFormTest, TheHistoryListsUncancelledSalesNewestFirstForTheCustomerOrAll) {
  const auto ann = cat.member;
  for (int i = 0; i < 3; ++i) sale(10 + i, {{cat.burger, 1, 20.0f + static_cast<float>(i)}}, ann);
  for (int i = 0; i < 5; ++i) sale(20 + i, {{cat.burger, 2, 25}, {cat.tea, 1, 15}});
  sale(30, {{cat.burger, 9, 1}}, ann, true);  // cancelled: never shown
  sale(31, {{cat.tea, 1, 15}}, ann);          // another product
  data.commit();

  TSIForm all;
  all.fillPriceHistory(cat.burger);
  EXPECT_EQ(all.id->text(), "F1");
  EXPECT_EQ(all.name->text(), "Burger");
  EXPECT_EQ(all.unit->text(), "pc");
  EXPECT_EQ(all.price->text(), "25.00");
  EXPECT_EQ(all.grid->rowCount(), 9);
  EXPECT_EQ(all.grid->fixedRows(), 1);
  EXPECT_EQ(column(all, 0), (QStringList{"非客戶", "非客戶", "非客戶", "非客戶", "非客戶", "Ann", "Ann", "Ann"}));
  EXPECT_EQ(all.grid->cell(1, 1), "2024/01/02");
  EXPECT_EQ(all.grid->cell(2, 1), "2");
  EXPECT_EQ(column(all, 3).mid(5), (QStringList{"22.00", "21.00", "20.00"}));

  TSIForm annOnly;
  annOnly.customerRef = ann;
  annOnly.customer->setText("Ann");
  annOnly.fillPriceHistory(cat.burger);
  EXPECT_EQ(column(annOnly, 3), (QStringList{"22.00", "21.00", "20.00"}));

  // A clicked history row's price goes to the price field; the title row does nothing.
  annOnly.gridSelectCell(0, 2);
  EXPECT_EQ(annOnly.price->text(), "21.00");
  annOnly.gridSelectCell(0, 0);
  EXPECT_EQ(annOnly.price->text(), "21.00");

  TSIForm none;
  none.fillPriceHistory(cat.fries);
  EXPECT_EQ(none.grid->rowCount(), 1);
  EXPECT_EQ(none.grid->fixedRows(), 0);
}

TEST_F(SaleItemFormTest, TheHistoryStopsAfterTheSaleThatReachesTwentyLines) {
  sale(1, {{cat.burger, 1, 7}, {cat.tea, 1, 1}, {cat.burger, 2, 8}});  // the product twice: two rows
  {
    TSIForm f;
    f.fillPriceHistory(cat.burger);
    EXPECT_EQ(column(f, 3), (QStringList{"7.00", "8.00"}));
  }
  for (int i = 0; i < 18; ++i) sale(100 + i, {{cat.burger, 1, 30}});
  {
    TSIForm f;  // 18 single lines, then the sale of two lines: all 20
    f.fillPriceHistory(cat.burger);
    EXPECT_EQ(f.grid->rowCount(), 21);
  }
  sale(99, {{cat.burger, 1, 31}, {cat.burger, 1, 32}});  // now the 19th sale from the top
  {
    TSIForm f;  // 18 + 2 = 20: stops before the oldest sale
    f.fillPriceHistory(cat.burger);
    EXPECT_EQ(f.grid->rowCount(), 21);
    EXPECT_EQ(column(f, 3).mid(18), (QStringList{"31.00", "32.00"}));
  }
  for (int i = 0; i < 7; ++i) sale(200 + i, {{cat.burger, 1, 40}});
  {
    TSIForm f;  // 25 one-line sales and more: the 20 newest lines
    f.fillPriceHistory(cat.burger);
    EXPECT_EQ(f.grid->rowCount(), 21);
    EXPECT_EQ(column(f, 3).count("40.00"), 7);
  }
  sale(50, {{cat.tea, 1, 1}});
  sale(300, {{cat.burger, 1, 1}, {cat.burger, 1, 2}});
  for (int i = 0; i < 19; ++i) sale(400 + i, {{cat.burger, 1, 50}});
  TSIForm f;  // 19 lines, then a sale holding two: 21 lines
  f.fillPriceHistory(cat.burger);
  EXPECT_EQ(f.grid->rowCount(), 22);
}

TEST_F(SaleItemFormTest, F4ChecksPriceThenQuantity) {
  struct Case {
    const char* quantity;
    const char* price;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {"0", "25", nullptr},   {"2.5", "-3", nullptr},          {"1", "abc", "單價錯誤"},
      {"1", "", "單價錯誤"},  {"x", "25", "數量錯誤"},          {"", "25", "數量錯誤"},
      {"-1", "25", "數量必須是正數."}, {"x", "y", "單價錯誤"},
      {"1", "1E99", "單價必須在 -99,999.99 至 99,999.99 之間."},
      {"1e20", "25", "數量必須在 -99,999.99 至 99,999.99 之間."},
      {"99999.99", "99,999.99", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " / " + c.price);
    TSIForm f;
    f.fillPriceHistory(cat.burger);
    f.quantity->setText(c.quantity);
    f.price->setText(c.price);
    if (c.message != nullptr) ui.expectMessage(c.message);
    f.YesActionExecute();
    EXPECT_EQ(f.modalResult(), c.message == nullptr ? qb::mrOk : qb::mrNone);
  }
  TSIForm f;
  f.NoActionExecute();
  EXPECT_EQ(f.modalResult(), qb::mrCancel);
}

TEST_F(SaleItemFormTest, APreloadedProductKeepsTheQuantityAnotherChoiceResetsIt) {
  TSIForm f;
  f.productPicker = picker({});
  f.fillPriceHistory(cat.burger);
  f.quantity->setText("3");
  f.price->setText("22");
  f.FormShow();  // the picker opens and is cancelled: the preloaded product stays
  EXPECT_EQ(pickerCalls, 1);
  EXPECT_EQ(f.productRef, cat.burger);
  EXPECT_EQ(f.quantity->text(), "3");
  EXPECT_EQ(f.price->text(), "22");

  // A number nobody has is ignored; the number is a bound value, never condition text.
  build.product("X'1", "Quote", cat.food, cat.piece, [](Product& p) { p.salePrice = 4; });
  QChar enter('\r');
  for (const char* nobody : {"NOPE", "F1😀"}) {  // the second with a character no stored number holds
    enter = '\r';
    f.id->setText(nobody);
    f.idKeyPress(enter);
    EXPECT_TRUE(enter.isNull());
    EXPECT_EQ(f.productRef, cat.burger);
    EXPECT_EQ(f.quantity->text(), "3");
  }
  f.id->setText("X'1");
  enter = '\r';
  f.idKeyPress(enter);
  EXPECT_EQ(f.name->text(), "Quote");
  EXPECT_EQ(f.quantity->text(), "1");
  EXPECT_EQ(f.price->text(), "4.00");

  // An empty number opens the picker; its choice is shown.
  f.productPicker = picker(cat.fries);
  f.quantity->setText("5");
  f.id->setText("");
  enter = '\r';
  f.idKeyPress(enter);
  EXPECT_EQ(pickerCalls, 2);
  EXPECT_EQ(f.productRef, cat.fries);
  EXPECT_EQ(f.id->text(), "F2");
  EXPECT_EQ(f.quantity->text(), "1");
  f.selectProductButtonClick();
  EXPECT_EQ(pickerCalls, 3);
}

// The picture of the dialog changing a line: the whole price history with every column inside its
// grid, each price drawn, and every button and edit whole inside the window.
TEST_F(SaleItemFormTest, ThePictureShowsTheWholeHistoryAndEveryControl) {
  for (int i = 0; i < 4; ++i) sale(10 + i, {{cat.burger, 1, 20.0f + static_cast<float>(i)}}, i % 2 ? cat.member : dbReference<Customer>());
  TSIForm f;
  f.customer->setText("Ann");
  f.fillPriceHistory(cat.burger);
  f.quantity->setText("1");
  f.show();
  const QImage shot = f.grab().toImage();
  ASSERT_EQ(f.grid->rowCount(), 5);
  const QRect view = rectIn(*f.grid->viewport(), f);
  for (int r = 1; r < 5; ++r) {
    SCOPED_TRACE(r);
    for (int c = 0; c < f.grid->colCount(); ++c) EXPECT_TRUE(view.contains(cellIn(*f.grid, c, r, f))) << c;
    const QRect price = cellIn(*f.grid, f.grid->colCount() - 1, r, f);
    const QColor back = shot.pixelColor(price.left() + 1, price.top() + 1);
    EXPECT_TRUE(inkSpan(shot, price.adjusted(1, 1, -1, -1), back).any());
  }
  for (TXiButton* b : f.findChildren<TXiButton*>()) {
    SCOPED_TRACE(b->caption().toStdString());
    EXPECT_TRUE(f.rect().contains(rectIn(*b, f)));
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->caption()) + 4);
  }
  for (TALEdit* e : f.findChildren<TALEdit*>()) EXPECT_TRUE(f.rect().contains(rectIn(*e, f))) << e->objectName().toStdString();
}

}  // namespace
}  // namespace qbtest
