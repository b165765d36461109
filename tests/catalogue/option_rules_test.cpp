// The option rules and the name-only categories on the real database file.

#include "catalogue/option_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/categories.h"
#include "catalogue_db.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"

namespace {

using qbtest::cp950;

using qbtest::addOption;
using qbtest::addOptionCategory;

// Each test gets a fresh database through CatalogueDb.
class OptionRules : public qbtest::CatalogueDb {};

TEST(OptionText, TheExtraChargeInItsShortestExactForm) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{1.1f, "1.1"}, {2.0f, "2"}, {0.5f, "0.5"}, {0.0f, "0"}, {-0.1f, "-0.1"}, {12.75f, "12.75"},
               {1e-7f, "1e-07"}, {123456.7f, "123456.7"}, {-0.0f, "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(catalogue::shortestFloatText(c.value), c.text);
    EXPECT_EQ(std::stof(catalogue::shortestFloatText(c.value)), c.value) << "reads back as the same real4";
  }
}

// With one category added, index 1 is past the end. "1e39" overflows a float and is out of range,
// while "nan" and "1,5" are not charges at all. The limits are ±99,999.99: 99999.99 passes and
// -100000 fails. Blanks around the name and the charge are allowed.
TEST_F(OptionRules, TheEditorsChecksInTheirOrderBeforeAnythingIsStored) {
  addOptionCategory("A");
  using F = catalogue::OptionFault;
  const struct {
    const char* name;
    int category;
    const char* charge;
    F fault;
  } cases[] = {
      {"", 0, "1", F::Name},          {" \t ", 0, "abc", F::Name},  // name before category and charge
      {"X", -1, "abc", F::Category},  {"X", 1, "1", F::Category},   // no category / no such position
      {"X", 0, "abc", F::Charge},     {"X", 0, "", F::Charge},      {"X", 0, "1e39", F::ChargeOutOfRange},
      {"X", 0, "nan", F::Charge},     {"X", 0, "1,5", F::Charge},   {" X ", 0, " 2.5 ", F::None},
      {"X", 0, "-3", F::None},        {"X", 0, "99999.99", F::None}, {"X", 0, "-100000", F::ChargeOutOfRange},
  };
  for (const auto& c : cases) {
    catalogue::OptionInput in;
    in.name = c.name;
    in.categoryIndex = c.category;
    in.charge = c.charge;
    EXPECT_EQ(catalogue::checkOption(in), c.fault) << "'" << c.name << "' " << c.category << " '" << c.charge << "'";
  }
  EXPECT_EQ(catalogue::optionFaultMessage(F::Charge), "額外收費錯誤.");
  EXPECT_EQ(catalogue::optionFaultMessage(F::ChargeOutOfRange), "額外收費必須在 -99,999.99 至 99,999.99 之間.");

  // The record starts at price 7, so any write by a refused store would show.
  Option kept;
  kept.price = 7;
  catalogue::OptionInput bad;
  bad.name = "X";
  bad.categoryIndex = 0;
  bad.charge = "abc";
  EXPECT_FALSE(catalogue::storeOption(bad, "X", kept));
  EXPECT_EQ(kept.price, 7.0f) << "a refused input leaves the record as it was";
}

// Rows follow table (insertion) order. An option with no category gets a blank cell, the position
// column shows 上 for true and 下 for false, and charges use the shortest form. Row 0 holds the
// titles, and record ids line up with the data rows.
TEST_F(OptionRules, TheListInTableOrderWithTheShortestCharge) {
  // The category name is stored as code page 950 bytes, yet its cell equals the plain literal, so
  // the fill converts the stored text.
  const auto hot = addOptionCategory(cp950("熱飲").c_str());
  const auto other = addOptionCategory("O'K");
  const auto a = addOption("ICE", hot, 1.1f, true);
  const auto b = addOption("NO 'SUGAR'", other, 0, false);
  const auto c = addOption("LARGE", {}, 12.5f, true);
  addOption("LESS", other, -0.0f, false);
  qb::GridTable t = catalogue::optionListTable();
  catalogue::fillOptionTable(t);
  ASSERT_EQ(t.dataRowCount(), 4);
  EXPECT_EQ(t.rowCells(0), (std::vector<std::string>{"類別", "選項名稱", "額外收費", "位置"}));
  EXPECT_EQ(t.rowCells(1), (std::vector<std::string>{"熱飲", "ICE", "1.1", "上"}));
  EXPECT_EQ(t.rowCells(2), (std::vector<std::string>{"O'K", "NO 'SUGAR'", "0", "下"}));
  EXPECT_EQ(t.rowCells(3), (std::vector<std::string>{"", "LARGE", "12.5", "上"}));
  EXPECT_EQ(t.rowCells(4), (std::vector<std::string>{"O'K", "LESS", "0", "下"}));  // a negative zero
  EXPECT_EQ(t.recordId(1), a.getOid());
  EXPECT_EQ(t.recordId(2), b.getOid());
  EXPECT_EQ(t.recordId(3), c.getOid());
}

// nameTaken compares the whole stored value: a leading or trailing blank makes another name, and
// quotes are matched as characters.
TEST_F(OptionRules, NamesAreExactBoundValues) {
  addOption("TEA", {}, 0, true);
  addOption("IT'S", {}, 0, true);
  EXPECT_TRUE(qb::categories::nameTaken<Option>("TEA"));
  EXPECT_FALSE(qb::categories::nameTaken<Option>("TEA ")) << "a trailing blank makes another name";
  EXPECT_FALSE(qb::categories::nameTaken<Option>(" TEA"));
  EXPECT_TRUE(qb::categories::nameTaken<Option>("IT'S")) << "a quote is found, not a broken condition";
  EXPECT_FALSE(qb::categories::nameTaken<Option>("X' or name<>'"));
}

// add refuses a duplicate name. change lets a record keep its own name but refuses another
// record's, and reports Missing for an empty reference. remove refuses while an Option refers to
// the category.
TEST_F(OptionRules, NameOnlyCategoriesAddRenameAndRemove) {
  namespace categories = qb::categories;
  using C = categories::Change;
  auto named = [](const char* name) {
    OptionCategory c;
    c.name = name;
    return c;
  };
  // used gets an option referring to it; free never does.
  dbReference<OptionCategory> used, free;
  ASSERT_EQ(categories::add(named("IT'S"), &used), C::Done);
  EXPECT_EQ(categories::add(named("IT'S")), C::NameTaken) << "taken, quote and all";
  categories::add(named("FREE"), &free);
  addOption("ICE", used, 0, true);
  EXPECT_EQ(qbtest::countOf<OptionCategory>(), 2);

  EXPECT_EQ(categories::change(free, named("IT'S")), C::NameTaken);
  EXPECT_EQ(categories::change(used, named("IT'S")), C::Done) << "its own name is stored again";
  EXPECT_EQ(categories::change(free, named("FREE2")), C::Done);
  EXPECT_EQ(categories::change(dbReference<OptionCategory>(), named("Y")), C::Missing);
  vexalCursor<OptionCategory> c;
  ASSERT_NE(c.moveToExisting(free), nullptr);
  EXPECT_STREQ(c.record.name, "FREE2");

  // In use by reference: a category of the same name elsewhere, or of another table, does not count.
  EXPECT_TRUE(categories::inUse(used));
  EXPECT_FALSE(categories::inUse(free));
  EXPECT_EQ(categories::remove(used), C::InUse);
  EXPECT_EQ(categories::remove(free), C::Done);
  EXPECT_EQ(qbtest::countOf<OptionCategory>(), 1);

  // Adding IT'S as a PackageCategory succeeds although an OptionCategory already has that name,
  // because names are checked per table.
  PackageCategory packageCategory;
  packageCategory.name = "IT'S";
  dbReference<PackageCategory> packages;
  EXPECT_EQ(categories::add(packageCategory, &packages), C::Done) << "the package categories are a table of their own";
  EXPECT_FALSE(categories::inUse(packages));
  EXPECT_EQ(categories::remove(packages), C::Done);
}

}  // namespace
