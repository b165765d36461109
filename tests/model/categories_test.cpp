// The category service on the database: unique names, the in-use refusal by reference for every
// category table, and the category dialog's numbers.

#include "model/categories.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_database.h"
#include "trade_records.h"

using namespace qbtest;

using namespace qb::categories;

namespace {

// wholeNumberIn returns the value only when the text is one whole number within low..high, both
// ends included; blanks around it and a leading plus are accepted, while a sign alone, a fraction,
// inner blanks, empty text, or digits past the 64-bit range (the 20-digit case) give nullopt.
TEST(CategoryRules, WholeNumbersOutsideTheirFieldAreRefused) {
  struct Case {
    const char* text;
    std::int64_t low, high;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"12", 0, 2147483647, 12},
      {" 7 ", 0, 2147483647, 7},
      {"+3", 0, 100, 3},
      {"0", 0, 100, 0},
      {"2147483647", 0, 2147483647, 2147483647},
      {"2147483648", 0, 2147483647, std::nullopt},
      {"99999999999999999999", 0, 2147483647, std::nullopt},
      {"-1", 0, 100, std::nullopt},
      {"101", 0, 100, std::nullopt},
      {"32768", 0, 32767, std::nullopt},
      {"x", 0, 100, std::nullopt},
      {"", 0, 100, std::nullopt},
      {"1.5", 0, 100, std::nullopt},
      {"1 2", 0, 100, std::nullopt},
      {"-", 0, 100, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(wholeNumberIn(c.text, c.low, c.high), c.expected) << c.text;
}

TEST(CategoryRules, DialogNumbersNameTheFirstFieldAtFault) {
  CategoryNumbers n;
  EXPECT_EQ(readCategoryNumbers("x", "0", "0", false, n), CategoryNumberError::Count);
  EXPECT_EQ(readCategoryNumbers("-2", "0", "0", true, n), CategoryNumberError::Count);
  // Both the discount and the expiry day are out of range here, but the error names Discount
  // because the fields are checked in the order count, discount, expiry day.
  EXPECT_EQ(readCategoryNumbers("5", "101", "40000", true, n), CategoryNumberError::Discount);
  EXPECT_EQ(readCategoryNumbers("5", "10", "40000", true, n), CategoryNumberError::ExpireDay);
  // Product and supplier categories never read the customer terms.
  ASSERT_EQ(readCategoryNumbers("5", "garbage", "", false, n), CategoryNumberError::None);
  EXPECT_EQ(n.count, 5);
  EXPECT_EQ(n.discount, 0);
  ASSERT_EQ(readCategoryNumbers("9", "10", "365", true, n), CategoryNumberError::None);
  EXPECT_EQ(n.count, 9);
  EXPECT_EQ(n.discount, 10);
  EXPECT_EQ(n.expireDay, 365);
}

// The number is the prefix followed by the count in decimal; an empty prefix leaves only the
// digits.
TEST(CategoryRules, AutomaticNumberIsPrefixAndCount) {
  EXPECT_EQ(automaticNumber("A", 7), "A7");
  EXPECT_EQ(automaticNumber("", 7), "7");
  EXPECT_EQ(automaticNumber("P", 120), "P120");
}

class CategoryNames : public ::testing::Test {
 protected:
  TestDatabase data;
};

// The lookup matches a name exactly: case matters, text shaped like query syntax finds nothing,
// and each table has its own set of names.
TEST_F(CategoryNames, NameIsComparedAsAValueOfItsOwnTable) {
  addProductCategory("O'Brien");
  addProductCategory("Tea");
  EXPECT_TRUE(nameTaken<ProductCategory>("O'Brien"));
  EXPECT_TRUE(nameTaken<ProductCategory>("Tea"));
  EXPECT_FALSE(nameTaken<ProductCategory>("tea"));
  EXPECT_FALSE(nameTaken<ProductCategory>("' or name like '%"));
  EXPECT_FALSE(nameTaken<CustomerCategory>("Tea"));
}

// One table's categories through add, change and remove; `use` stores a record of the table's
// users that refers to the category.
template <class T>
void addChangeAndRemove(const char* table, const std::function<void(dbReference<T>)>& use) {
  SCOPED_TRACE(table);
  T values;
  values.name = "It's";
  dbReference<T> used, free;
  // add writes the new reference through its optional second argument, and the test keeps it to
  // use later. The second add reuses the same name and must be refused.
  ASSERT_EQ(add(values, &used), Change::Done);
  EXPECT_EQ(add(values), Change::NameTaken) << "quote and all";
  values.name = "Free";
  ASSERT_EQ(add(values, &free), Change::Done);
  EXPECT_EQ(named<T>("Free"), free);

  values.name = "It's";
  EXPECT_EQ(change(free, values), Change::NameTaken);
  values.name = "Free";
  // Keeping a record's own name is not a clash, because the record being changed is not counted
  // against itself.
  EXPECT_EQ(change(free, values), Change::Done) << "its own name";
  values.name = "Free two";
  EXPECT_EQ(change(free, values), Change::Done);
  EXPECT_EQ(named<T>("Free two"), free);
  // After a rename, the old name is free again.
  EXPECT_FALSE(nameTaken<T>("Free"));

  use(used);
  EXPECT_TRUE(inUse(used));
  EXPECT_FALSE(inUse(free));
  // A category that a user record refers to cannot be removed. Once a record is removed, removing
  // or changing it again gives Missing, and named returns a null reference for its name.
  EXPECT_EQ(remove(used), Change::InUse);
  EXPECT_EQ(remove(free), Change::Done);
  EXPECT_EQ(remove(free), Change::Missing);
  EXPECT_EQ(change(free, values), Change::Missing);
  EXPECT_EQ(named<T>("It's"), used);
  EXPECT_EQ(named<T>("Free two"), dbReference<T>());
}

// The helper runs for each of the seven category tables. Each lambda stores one record of the
// table that refers to that kind of category; products refer to both product categories and units.
TEST_F(CategoryNames, EveryTableRefusesTakenNamesAndCategoriesInUseByItsUsers) {
  addChangeAndRemove<ProductCategory>("product categories", [](dbReference<ProductCategory> c) {
    addProduct({.category = c});
  });
  addChangeAndRemove<Unit>("units", [](dbReference<Unit> u) { addProduct({.unit = u}); });
  addChangeAndRemove<PackageCategory>("package categories", [](dbReference<PackageCategory> c) {
    Package p;
    p.category = c;
    insertRecord(p);
  });
  addChangeAndRemove<OptionCategory>("option categories",
                                     [](dbReference<OptionCategory> c) { addOption("Ice", c, 0, true); });
  addChangeAndRemove<CustomerCategory>("customer categories", [](dbReference<CustomerCategory> c) {
    Customer r;
    r.category = c;
    insertRecord(r);
  });
  addChangeAndRemove<SupplierCategory>("supplier categories", [](dbReference<SupplierCategory> c) {
    Supplier r;
    r.category = c;
    insertRecord(r);
  });
  addChangeAndRemove<ExpenseCategory>("expense categories", [](dbReference<ExpenseCategory> c) {
    addExpense(dbDateTime(2024, 5, 1), 5, false, c, 1);
  });
}

// The category starts with prefix "M" and count 4. A change must store the new prefix and count,
// not just the name, which the cursor reads back from the stored record.
TEST_F(CategoryNames, AChangeWritesEveryValueOfANumberedCategory) {
  const auto members = addProductCategory("Members", "M", 4);
  ProductCategory values;
  values.name = "Members";
  values.initString = "VIP";
  values.count = 9;
  ASSERT_EQ(change(members, values), Change::Done);
  vexalCursor<ProductCategory> c;
  ASSERT_NE(c.moveToExisting(members), nullptr);
  EXPECT_STREQ(c.record.initString, "VIP");
  EXPECT_EQ(c.record.count, 9);
}

}  // namespace
