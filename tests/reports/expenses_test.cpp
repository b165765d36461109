/*
 * Tests the expense rules of the reports module over records written into the test database. The
 * expense number is proposed from the highest stored number, then checked and parsed back within
 * the int32 range. Inserting, updating and deleting an expense move the drawer cash only when the
 * expense is or was paid from the drawer, and each such move answers with a kick. The tests also
 * list a period's expenses filtered by category and by whole remark, and keep expense category
 * names unique. ExpenseRules builds the values for these calls, all in one Food category.
 */
#include "reports/expenses.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <string>

#include "common/number_rule.h"
#include "model/categories.h"
#include "model/vexal_cursor.h"
#include "report_database.h"
#include "reports/cash_drawer.h"

namespace {

using qbtest::addConfig;
using qbtest::addExpense;
using qbtest::addExpenseCategory;
using qbtest::cp950;
using CategoryChange = qb::categories::Change;

// Each test gets the Food category from the member initialiser before its body runs, so values()
// can use it at once.
class ExpenseRules : public qbtest::ReportDatabase {
 protected:
  // The values leave the remark name at its default; the update steps below set it so each step
  // can be found again by name.
  reports::ExpenseValues values(float cost, bool cash, int id = 1) {
    reports::ExpenseValues v;
    v.category = food;
    v.id = id;
    v.cost = cost;
    v.cash = cash;
    v.transDate = at(2024, 5, 10, 9, 30);
    return v;
  }
  dbReference<ExpenseCategory> food = addExpenseCategory("Food");
};

// With numbers 3, 8 and 5 stored, the count would propose 4, but the highest, 8, gives 9.
TEST_F(ExpenseRules, NextNumberFollowsTheHighestNotTheCount) {
  EXPECT_EQ(reports::nextExpenseNumber(), 1);
  addExpense(at(2024, 5, 1), 1, false, food, 3);
  addExpense(at(2024, 5, 2), 1, false, food, 8);
  addExpense(at(2024, 5, 3), 1, false, food, 5);
  EXPECT_EQ(reports::nextExpenseNumber(), 9);
  // The largest int4 number gives a proposal beyond int4, which the number check refuses.
  addExpense(at(2024, 5, 4), 1, false, food, std::numeric_limits<std::int32_t>::max());
  // 2147483647 + 1 is computed in 64 bits, giving 2147483648 without overflow; the test after this
  // shows the parser refuses exactly that text.
  EXPECT_EQ(reports::nextExpenseNumber(), std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1);
  EXPECT_FALSE(reports::parseExpenseNumber(std::to_string(reports::nextExpenseNumber())));
}

TEST_F(ExpenseRules, TypedNumbersConvertOnlyWithinTheWholeNumbersLimit) {
  struct NumberCase {
    const char* text;
    std::optional<std::int32_t> want;
  };
  // Blanks around the digits, a leading sign and leading zeros are accepted. Inner blanks, a
  // fraction, letters, an empty text, a lone sign and anything past 2147483647 give no number.
  for (const NumberCase& c : std::initializer_list<NumberCase>{{"12", 12},
                                                                {" 7 ", 7},
                                                                {"-3", -3},
                                                                {"007", 7},
                                                                {"2147483647", 2147483647},
                                                                {"-2147483647", -2147483647},
                                                                {"2147483648", std::nullopt},
                                                                {"99999999999999999999", std::nullopt},
                                                                {"abc", std::nullopt},
                                                                {"1 2", std::nullopt},
                                                                {"1.5", std::nullopt},
                                                                {"", std::nullopt},
                                                                {"-", std::nullopt}})
    EXPECT_EQ(reports::parseExpenseNumber(c.text), c.want) << c.text;
}

TEST_F(ExpenseRules, DrawerExpensesMoveTheCashAndSayWhenToKick) {
  // The config record holds the drawer cash, here 100 before any expense.
  addConfig(100);
  dbReference<Expense> paid;
  // A drawer expense of 30 takes 100 down to 70 and asks for a kick; the bank expense of 500
  // leaves 70 and asks for none.
  EXPECT_TRUE(reports::insertExpense(values(30, true), &paid).kick);
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 70);
  dbReference<Expense> banked;
  EXPECT_FALSE(reports::insertExpense(values(500, false, 2), &banked).kick);
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 70);

  struct Step {
    const char* what;
    dbReference<Expense>* expense;
    float cost;
    bool cash;
    double cashAfter;
    bool kick;
  };
  // The steps run in order on the same two records, so each expected balance starts from the step
  // before. For example, 30 -> 20 returns the 10 difference, 70 -> 80; unticking returns the whole
  // 20, 80 -> 100; ticking at 25 takes 25, 100 -> 75. A change that moves no cash, such as a new
  // remark, gives no kick.
  const Step steps[] = {
      {"drawer 30 -> 20 gives 10 back", &paid, 20, true, 80, true},
      {"only the remark changes", &paid, 20, true, 80, false},
      {"unticked: the whole 20 back", &paid, 20, false, 100, true},
      {"ticked again at 25", &paid, 25, true, 75, true},
      {"a bank expense changed stays away from the drawer", &banked, 400, false, 75, false},
      {"a bank expense paid from the drawer after all", &banked, 5, true, 70, true},
  };
  for (const Step& s : steps) {
    reports::ExpenseValues v = values(s.cost, s.cash);
    v.name = s.what;
    EXPECT_EQ(reports::updateExpense(*s.expense, v).kick, s.kick) << s.what;
    EXPECT_DOUBLE_EQ(reports::drawerCash(), s.cashAfter) << s.what;
    EXPECT_EQ(reports::expenseValues(*s.expense)->name, s.what);
  }

  // The deleted expense was a drawer one of 25, so the drawer gets it back: 70 + 25 = 95.
  EXPECT_TRUE(reports::deleteExpense(paid).kick);
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 95);
  EXPECT_FALSE(reports::expenseValues(paid));
  // Deleting again finds nothing and moves nothing.
  EXPECT_FALSE(reports::deleteExpense(paid).kick);
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 95);
}

TEST_F(ExpenseRules, WithoutAConfigRecordTheFirstDrawerExpenseMakesOne) {
  EXPECT_TRUE(reports::insertExpense(values(12, true)).kick);
  // With no config record the drawer starts from nothing, so a drawer expense of 12 leaves -12.
  EXPECT_DOUBLE_EQ(reports::drawerCash(), -12);
}

TEST_F(ExpenseRules, ListFiltersByPeriodCategoryRecordAndWholeRemark) {
  const auto drinks = addExpenseCategory("Drink's");
  const std::string quoted = "it's 50%";
  auto add = [&](const dbDateTime& d, float cost, dbReference<ExpenseCategory> c, const std::string& remark, int id) {
    reports::ExpenseValues v;
    v.category = c;
    v.id = id;
    v.cost = cost;
    v.cash = false;
    v.transDate = d;
    v.name = remark;
    return reports::insertExpense(v);
  };
  // Numbers 1 and 2 sit on the period's first and last second, number 3 inside; numbers 4 and 5
  // lie one second before and one second after it.
  add(at(2024, 5, 1, 0, 0, 0), 10, food, "rice", 1);
  add(at(2024, 5, 3, 23, 59, 59), 20.5f, drinks, quoted, 2);
  add(at(2024, 5, 2, 8, 5), 30, drinks, "it's 50% off", 3);
  add(at(2024, 4, 30, 23, 59, 59), 40, food, "rice", 4);
  add(at(2024, 5, 4, 0, 0, 0), 50, food, "rice", 5);
  priceDecimals = 2;

  const dbDateTime from = at(2024, 5, 1, 0, 0, 0), to = at(2024, 5, 3, 23, 59, 59);
  struct Case {
    const char* what;
    dbReference<ExpenseCategory> category;
    std::string remark;
    std::vector<std::string> numbers;
    double total;
  };
  // Totals follow from the costs: all three 10 + 20.5 + 30 = 60.5; the Drink's category 20.5 + 30
  // = 50.5.
  const Case cases[] = {
      {"all of the period, both ends included", {}, "", {"1", "2", "3"}, 60.5},
      {"a blank remark does not filter", {}, "   ", {"1", "2", "3"}, 60.5},
      {"one category (its name has a quote)", drinks, "", {"2", "3"}, 50.5},
      {"the whole remark with a quote and a percent sign", {}, quoted, {"2"}, 20.5},
      {"a part of a remark finds nothing", {}, "it's", {}, 0},
      {"category and remark together", food, quoted, {}, 0},
  };
  for (const Case& c : cases) {
    const reports::ExpenseList list = reports::expenseList(from, to, c.category, c.remark);
    std::vector<std::string> numbers;
    // Column 2 holds the expense number; the numbers are sorted because only the set of listed
    // expenses is checked, not their order.
    for (int r = list.table.titleRows(); r < list.table.rowCount(); ++r) numbers.emplace_back(list.table.cell(2, r));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, c.numbers) << c.what;
    EXPECT_DOUBLE_EQ(list.total, c.total) << c.what;
  }

  const reports::ExpenseList one = reports::expenseList(from, to, {}, quoted);
  ASSERT_EQ(one.table.dataRowCount(), 1);
  // The one row gives date and minutes, category name, number, remark and the cost at two
  // decimals.
  EXPECT_EQ(one.table.rowCells(1), (std::vector<std::string>{"2024/05/03 23:59", "Drink's", "2", quoted, "20.50"}));
  EXPECT_NE(one.table.recordId(1), 0u);
}

TEST_F(ExpenseRules, CategoriesKeepUniqueNamesAndAUsedOneStays) {
  namespace categories = qb::categories;
  auto named = [](const char* name) {
    ExpenseCategory c;
    c.name = name;
    return c;
  };
  dbReference<ExpenseCategory> added;
  // A name with a quote is stored and matched as a whole, so adding it twice is refused and its
  // prefix finds no category (oid 0).
  EXPECT_EQ(categories::add(named("O'Neil"), &added), CategoryChange::Done);
  EXPECT_EQ(categories::add(named("O'Neil")), CategoryChange::NameTaken);
  EXPECT_EQ(categories::named<ExpenseCategory>("O'Neil").getOid(), added.getOid());
  EXPECT_EQ(categories::named<ExpenseCategory>("O'").getOid(), 0u);

  // Renaming to a name another category holds is refused; keeping its own name or taking a free
  // one succeeds.
  EXPECT_EQ(categories::change(added, named("Food")), CategoryChange::NameTaken);
  EXPECT_EQ(categories::change(added, named("O'Neil")), CategoryChange::Done);
  EXPECT_EQ(categories::change(added, named("Fees")), CategoryChange::Done);
  ASSERT_EQ(reports::expenseCategories().size(), 2u);
  EXPECT_EQ(reports::expenseCategories()[1].name, "Fees");

  addExpense(at(2024, 5, 1), 5, false, food, 1);
  // Food is still used by an expense and stays; the unused category goes, and removing it a second
  // time reports it missing.
  EXPECT_EQ(categories::remove(food), CategoryChange::InUse);
  EXPECT_EQ(categories::remove(added), CategoryChange::Done);
  EXPECT_EQ(categories::remove(added), CategoryChange::Missing);
  ASSERT_EQ(reports::expenseCategories().size(), 1u);
  EXPECT_EQ(reports::expenseCategories()[0].ref.getOid(), food.getOid());
}

TEST_F(ExpenseRules, NumberTakenLooksAtOtherExpensesOnly) {
  const auto first = addExpense(at(2024, 5, 1), 5, false, food, 4);
  EXPECT_TRUE(reports::expenseNumberTaken(4));
  // Passing the expense itself leaves its own number out of the check, so an edit that keeps
  // number 4 is not refused.
  EXPECT_FALSE(reports::expenseNumberTaken(4, first));
  EXPECT_FALSE(reports::expenseNumberTaken(5));
}

}  // namespace
