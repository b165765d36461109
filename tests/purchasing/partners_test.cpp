// Customers and suppliers on the database: numbers, categories, deletion refusals, list filters,
// report periods and the export's extra cells.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string_view>

#include "model/categories.h"
#include "purchasing/partners.h"
#include "purchasing_fixture.h"

namespace {

// Each test gets a fresh purchasing database through data. The helpers insert records and return
// references to them, and orders_ numbers sales and purchases from one counter, so no two orders
// in a test share an id.
class Partners : public ::testing::Test {
 protected:
  dbReference<CustomerCategory> customerCategory(const char* name, const char* prefix, int count, int expireDay = 0) {
    CustomerCategory c;
    c.name = name;
    c.initString = prefix;
    c.count = count;
    // expireDay defaults to 0, which the export test treats as a membership that never expires.
    c.expireDay = static_cast<int2>(expireDay);
    return insertRecord(c);
  }
  dbReference<SupplierCategory> supplierCategory(const char* name) {
    SupplierCategory c;
    c.name = name;
    return insertRecord(c);
  }
  dbReference<Customer> customer(const char* id, const char* name, dbReference<CustomerCategory> cat = {}) {
    Customer c;
    c.id = id;
    c.name = name;
    c.category = cat;
    return insertRecord(c);
  }
  dbReference<Supplier> supplier(const char* id, const char* name, dbReference<SupplierCategory> cat = {}) {
    Supplier s;
    s.id = id;
    s.name = name;
    s.category = cat;
    return insertRecord(s);
  }
  void sale(dbReference<Customer> c, int stamp, bool cancelled) {
    qbtest::addSale({.id = ++orders_, .date = dbDateTime(stamp), .cancel = cancelled, .customer = c});
  }
  void purchase(dbReference<Supplier> s, int stamp, bool cancelled) {
    qbtest::addPurchase({.id = ++orders_, .date = dbDateTime(stamp), .cancel = cancelled, .supplier = s});
  }

  int orders_ = 0;
  qbtest::PurchasingDatabase data;
};

// categoryRows reports the stored count, and raiseCount adds one to it. numberTaken matches the
// whole number exactly, treats quotes in it as plain characters and looks only at its own partner
// table.
TEST_F(Partners, NumbersAreExactBoundLookupsAndCountsGrowByOne) {
  const auto members = customerCategory("Members", "", 7);
  const auto rows = purchasing::categoryRows<CustomerCategory>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, 7);
  purchasing::raiseCount(members);
  EXPECT_EQ(qbtest::fetch(members).count, 8);

  customer("A'1", "Ann");
  EXPECT_TRUE(purchasing::numberTaken<Customer>("A'1"));
  EXPECT_FALSE(purchasing::numberTaken<Customer>("A"));
  EXPECT_FALSE(purchasing::numberTaken<Supplier>("A'1"));
  // A number made of quotes and an equals sign is looked up as text and matches nothing.
  EXPECT_FALSE(purchasing::numberTaken<Customer>("' or ''='"));
}

// insertPartner keeps the given category and raises its count by one; a count already at the int4
// maximum stays there.
TEST_F(Partners, ANewPartnerRaisesItsCategoryAChangeMayKeepItsOwnNumber) {
  const auto members = customerCategory("Members", "M", 7);
  SupplierCategory fullCategory;
  fullCategory.name = "Full";
  fullCategory.count = std::numeric_limits<int4>::max();
  const dbReference<SupplierCategory> full = insertRecord(fullCategory);
  Customer ann;
  ann.id = "M7";
  ann.name = "Ann";
  ann.category = members;
  const auto annRef = purchasing::insertPartner(ann);
  EXPECT_EQ(qbtest::fetch(annRef).category, members);
  EXPECT_EQ(qbtest::fetch(members).count, 8);
  Supplier farm;
  farm.id = "F1";
  farm.category = full;
  purchasing::insertPartner(farm);
  EXPECT_EQ(qbtest::fetch(full).count, std::numeric_limits<int4>::max()) << "the next number stays an int4";

  // The table accepts two customers with the same number; the cases then show how current changes
  // the answer.
  customer("M8", "Bob");
  customer("M8", "Bob again");
  // current is the number the edited partner holds now. Keeping its own number is not taken even
  // though two rows hold M8, while a new partner, or one moving from M7, finds M8 taken.
  struct Case {
    const char* number;
    std::optional<std::string_view> current;
    bool taken;
  } cases[] = {{"M8", std::nullopt, true}, {"M8", "M7", true}, {"M8", "M8", false}, {"M9", "M7", false}};
  for (const Case& c : cases)
    EXPECT_EQ(purchasing::numberTaken<Customer>(c.number, c.current), c.taken)
        << c.number << " for " << c.current.value_or("new");

  Customer changed = qbtest::fetch(annRef);
  changed.name = "Ann Lee";
  // updatePartner writes the changed record and leaves the category count alone; after
  // removeRecord it returns false for the missing record.
  ASSERT_TRUE(purchasing::updatePartner(annRef, changed));
  EXPECT_STREQ(qbtest::fetch(annRef).name, "Ann Lee");
  EXPECT_EQ(qbtest::fetch(members).count, 8) << "a change counts nothing";
  purchasing::removeRecord(annRef);
  EXPECT_FALSE(purchasing::updatePartner(annRef, changed));
  // The two Bob rows are what remain after Ann's removal.
  EXPECT_EQ(qbtest::count<Customer>(), 2);
}

// Any order, cancelled or not, blocks deleting its customer or supplier; inUse reports a supplier
// category once a supplier refers to it.
TEST_F(Partners, OrdersBlockDeletionCancelledOnesToo) {
  const auto walkIn = customer("C1", "Ann");
  const auto regular = customer("C2", "Bob");
  const auto idle = customer("C3", "Cy");
  sale(walkIn, 1000, true);
  sale(regular, 1000, false);
  EXPECT_TRUE(purchasing::customerHasSales(walkIn));
  EXPECT_TRUE(purchasing::customerHasSales(regular));
  EXPECT_FALSE(purchasing::customerHasSales(idle));

  const auto cancelledOnly = supplier("S1", "Farm");
  const auto none = supplier("S2", "Mill");
  purchase(cancelledOnly, 1000, true);
  EXPECT_TRUE(purchasing::supplierHasOrders(cancelledOnly));
  EXPECT_FALSE(purchasing::supplierHasOrders(none));

  const auto cat = supplierCategory("Food");
  EXPECT_FALSE(qb::categories::inUse(cat));
  supplier("S3", "Bakery", cat);
  EXPECT_TRUE(qb::categories::inUse(cat));
}

// A customer's period covers only sales that were not cancelled, here 3000 to 5000 with the
// cancelled one at 1000 left out. A supplier's covers all its orders, here 2000 to 4000.
TEST_F(Partners, ReportPeriodsFollowTheOrdersThatCount) {
  const auto ann = customer("C1", "Ann");
  sale(ann, 5000, false);
  sale(ann, 1000, true);  // cancelled sales are not the customer's report
  sale(ann, 3000, false);
  const auto p = purchasing::customerSalesPeriod(ann);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->first, 3000);
  EXPECT_EQ(p->last, 5000);
  // A customer with no sales gets an empty optional rather than a period.
  EXPECT_FALSE(purchasing::customerSalesPeriod(customer("C2", "Bob")));

  const auto farm = supplier("S1", "Farm");
  purchase(farm, 2000, true);  // a supplier's cancelled orders count
  purchase(farm, 4000, false);
  const auto q = purchasing::supplierOrdersPeriod(farm);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->first, 2000);
  EXPECT_EQ(q->last, 4000);
}

// partnerRows filters by category reference and by fragments of number and name, all taken as
// plain text. "1" matches the numbers containing it, G1 and S1; a typed % matches only a real
// percent sign; and a quote matches nothing, since no number holds one.
TEST_F(Partners, ListFiltersBindTheirTexts) {
  const auto gold = customerCategory("Gold", "G", 1);
  const auto silver = customerCategory("Silver's", "S", 1);
  customer("G1", "Ann Lee", gold);
  customer("G2", "Bob 100%", gold);
  customer("S1", "Ann Wu", silver);
  auto ids = [](const std::vector<purchasing::PartnerRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  };
  struct Case {
    const char* what;
    dbReference<CustomerCategory> cat;
    std::string id, name;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"everything", {}, "", "", {"G1", "G2", "S1"}},
      {"category by reference, its name holding a quote", silver, "", "", {"S1"}},
      {"category and name", gold, "", "Ann", {"G1"}},
      {"number fragment", {}, "1", "", {"G1", "S1"}},
      {"a typed % matches itself", {}, "", "0%", {"G2"}},
      {"a quote is a character", {}, "'", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ids(purchasing::partnerRows<Customer, CustomerCategory>(c.cat, c.id, c.name)), c.expected);
  }
  // The row carries the category's name, quote included.
  const auto rows = purchasing::partnerRows<Customer, CustomerCategory>(silver, "", "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].category, "Silver's");
}

// customerExtras joins the address parts exactly as stored, spaces included, so "1 ", "High" and "
// St" give "1 High St". The expiry is shown as year/month/day with slashes only when the
// category's expireDay is nonzero.
TEST_F(Partners, ExportExtrasShowTheExpiryOnlyForExpiringMemberships) {
  const auto lifetime = customerCategory("Life", "L", 1, 0);
  const auto yearly = customerCategory("Year", "Y", 1, 365);
  Customer c;
  c.id = "L1";
  c.name = "Ann";
  c.category = lifetime;
  c.address1 = "1 ";
  c.address2 = "High";
  c.address4 = " St";
  c.remark = "note";
  c.expireDate = dbDateTime(2024, 3, 5, 10, 0, 0);
  // The same record is inserted again with only its number and category changed, so both rows
  // share the expiry date and only the category decides whether it is shown.
  const auto forever = insertRecord(c);
  c.id = "Y1";
  c.category = yearly;
  const auto expiring = insertRecord(c);

  const auto a = purchasing::customerExtras(forever);
  EXPECT_EQ(a.expiry, "");
  EXPECT_EQ(a.address, "1 High St");
  EXPECT_EQ(a.remark, "note");
  EXPECT_EQ(purchasing::customerExtras(expiring).expiry, "2024/03/05");
}

}  // namespace
