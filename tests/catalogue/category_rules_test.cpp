/*
 * Checks the category dialog rules: whole numbers parsed within given bounds, the three dialog
 * numbers read with the first bad field named, automatic numbers built from a prefix and a count,
 * and whether a category name is already taken in its own table on a fresh database.
 */
#include "catalogue/category_rules.h"

#include <gtest/gtest.h>

#include "catalogue_db.h"
#include "model/customer_category.h"
#include "model/product_category.h"

using namespace qbtest;

using namespace catalogue;

// Surrounding blanks and a leading plus are accepted. Anything above the high bound is refused,
// even values too large for 64 bits, as is text with a decimal point, an inner blank or a lone
// sign.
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

// The fields are checked in the order count, discount, expire day. The fourth argument says
// whether the customer terms are read; when it is false their text is ignored and discount reads
// as 0.
TEST(CategoryRules, DialogNumbersNameTheFirstFieldAtFault) {
  CategoryNumbers n;
  EXPECT_EQ(readCategoryNumbers("x", "0", "0", false, n), CategoryNumberError::Count);
  EXPECT_EQ(readCategoryNumbers("-2", "0", "0", true, n), CategoryNumberError::Count);
  // A discount of 101 lies beyond its field, so it is reported before the expire day of 40000 is
  // looked at.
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

TEST(CategoryRules, AutomaticNumberIsPrefixAndCount) {
  EXPECT_EQ(automaticNumber("A", 7), "A7");
  EXPECT_EQ(automaticNumber("", 7), "7");
  EXPECT_EQ(automaticNumber("P", 120), "P120");
}

using CategoryNames = qbtest::CatalogueDb;

// The comparison is exact and case-sensitive, and quote and wildcard characters are matched as
// plain text. A name in ProductCategory is not taken in CustomerCategory.
TEST_F(CategoryNames, NameIsComparedAsAValueOfItsOwnTable) {
  addProductCategory("O'Brien");
  addProductCategory("Tea");
  EXPECT_TRUE(categoryNameTaken<ProductCategory>("O'Brien"));
  EXPECT_TRUE(categoryNameTaken<ProductCategory>("Tea"));
  EXPECT_FALSE(categoryNameTaken<ProductCategory>("tea"));
  EXPECT_FALSE(categoryNameTaken<ProductCategory>("' or name like '%"));
  EXPECT_FALSE(categoryNameTaken<CustomerCategory>("Tea"));
}
