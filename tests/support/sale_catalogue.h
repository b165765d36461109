#pragma once
// What a sale screen sells, written through model/ into the open database with the shared
// trade-record builders: product categories, units, products placed on the sale screens (hot or
// cold, ticket printer), package categories and packages, option categories and options,
// customer categories and members, and the one-record Setting and Config tables.
//
//   qbtest::SaleBuilder b;
//   auto c = qbtest::standardSaleCatalogue(b);   // categories, hot and cold products for the
//                                                 // cashier, kitchen and bar, a package, options,
//                                                 // a member
//   b.setting([](Setting& s) { s.soID = 120; });

#include <functional>
#include <initializer_list>
#include <string>

#include "trade_records.h"
#include "engine286/insert_record.h"
#include "model/config.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/option.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/setting.h"
#include "model/vexal_cursor.h"

namespace qbtest {

class SaleBuilder {
 public:
  using Line = PackageLineSpec;  // product, quantity, price

  dbReference<ProductCategory> category(const std::string& name, const std::string& prefix = "", int count = 1) {
    return addProductCategory(name.c_str(), prefix.c_str(), count);
  }
  dbReference<Unit> unit(const std::string& name) { return addUnit(name.c_str()); }
  // A saleable stock product; `tweak` sets the rest before the insert.
  dbReference<Product> product(const std::string& id, const std::string& name, dbReference<ProductCategory> category,
                               dbReference<Unit> unit, const std::function<void(Product&)>& tweak = {}) {
    Product p;
    p.id = id.c_str();
    p.name = name.c_str();
    p.category = category;
    p.unit = unit;
    p.canSale = true;
    if (tweak) tweak(p);
    return insertRecord(p);
  }
  // A stored sale order with its lines.
  dbReference<SaleOrder> saleOrder(int id, std::initializer_list<SaleLineSpec> lines) {
    SaleSpec s;
    s.id = id;
    s.date = dbDateTime(1704153600 + id * 60);
    s.lines = lines;
    return addSale(s);
  }
  dbReference<OptionCategory> optionCategory(const std::string& name) {
    OptionCategory c;
    c.name = name.c_str();
    return insertRecord(c);
  }
  dbReference<Option> option(const std::string& name, real4 price, dbReference<OptionCategory> category,
                             bool hot = true) {
    Option o;
    o.name = name.c_str();
    o.price = price;
    o.isHot = hot;
    o.category = category;
    return insertRecord(o);
  }
  dbReference<PackageCategory> packageCategory(const std::string& name) {
    PackageCategory c;
    c.name = name.c_str();
    return insertRecord(c);
  }
  // A saleable package of `category`, hot unless said otherwise.
  dbReference<Package> package(const std::string& name, dbReference<PackageCategory> category,
                               std::initializer_list<Line> lines, bool hot = true) {
    const dbReference<Package> ref = addPackage(name.c_str(), std::vector<PackageLineSpec>(lines));
    vexalCursor<Package> c(cursorWritable);
    c.moveToReference(ref.getOid());
    c.record.category = category;
    c.record.isHot = hot;
    c.storeCurrent();
    return ref;
  }
  dbReference<CustomerCategory> customerCategory(const std::string& name, int discount, int expireDay = 0) {
    CustomerCategory c;
    c.name = name.c_str();
    c.discount = static_cast<int1>(discount);
    c.expireDay = static_cast<int2>(expireDay);
    return insertRecord(c);
  }
  dbReference<Customer> customer(const std::string& id, const std::string& name, dbReference<CustomerCategory> category,
                                 const std::function<void(Customer&)>& tweak = {}) {
    Customer c;
    c.id = id.c_str();
    c.name = name.c_str();
    c.category = category;
    if (tweak) tweak(c);
    return insertRecord(c);
  }
  // The Setting record (inserted when there is none) after `tweak`.
  void setting(const std::function<void(Setting&)>& tweak) {
    vexalCursor<Setting> c(cursorWritable);
    if (c.selectAll() == 0) {
      Setting s;
      s.soID = 1;
      s.queueNo = 1;
      s.dec_len = 2;
      insertRecord(s);
      c.selectAll();
    }
    tweak(c.record);
    c.storeCurrent();
  }
  void config(double cash) {
    vexalCursor<Config> c(cursorWritable);
    if (c.selectAll() == 0) {
      Config k;
      k.cash = cash;
      insertRecord(k);
      return;
    }
    c.record.cash = cash;
    c.storeCurrent();
  }
};

// A stored record as it is now, for its numbers, flags and references (its texts point into a
// cursor that is gone: read texts through a cursor of your own).
template <class T>
T storedRecord(dbReference<T> ref) {
  vexalCursor<T> c;
  c.moveToExisting(ref);
  return c.record;
}

// The cash on hand (`cash` of Config).
inline double cashOnHand() {
  vexalCursor<Config> c;
  c.selectAll();
  return c.record.cash;
}

// The catalogue most sale tests ring up: two product categories (hot food, cold drinks), products
// on every printer, a package, options and a member with a 10 % discount.
struct SaleCatalogue {
  dbReference<ProductCategory> food, drinks;
  dbReference<Unit> piece;
  dbReference<Product> burger;  // hot, kitchen (1), 25, stock 100, average cost 8
  dbReference<Product> fries;   // hot, kitchen (1), 12.5, stock 100, average cost 3
  dbReference<Product> tea;     // cold, bar (2), 15, stock 100, average cost 2
  dbReference<Product> water;   // cold, cashier (0), 10, no stock kept
  dbReference<PackageCategory> sets;
  dbReference<Package> combo;  // burger at 20 and tea at 8
  dbReference<OptionCategory> extras;
  dbReference<Option> noIce, cheese, discountCard;  // free, 3, -30
  dbReference<CustomerCategory> members;            // 10 %, no expiry
  dbReference<Customer> member;                     // "M001"
};

inline SaleCatalogue standardSaleCatalogue(SaleBuilder& b) {
  SaleCatalogue c;
  c.food = b.category("Food", "F", 1);
  c.drinks = b.category("Drinks", "D", 1);
  c.piece = b.unit("pc");
  auto product = [&](const char* id, const char* name, dbReference<ProductCategory> cat, real4 price, bool hot,
                     int printer, double stock, double cost, bool noStock = false) {
    return b.product(id, name, cat, c.piece, [&](Product& p) {
      p.salePrice = price;
      p.isHot = hot;
      p.printer = static_cast<int1>(printer);
      p.totalQuantity = stock;
      p.averagePrice = cost;
      p.noStock = noStock;
    });
  };
  c.burger = product("F1", "Burger", c.food, 25, true, 1, 100, 8);
  c.fries = product("F2", "Fries", c.food, 12.5, true, 1, 100, 3);
  c.tea = product("D1", "Tea", c.drinks, 15, false, 2, 100, 2);
  c.water = product("D2", "Water", c.drinks, 10, false, 0, 0, 0, true);
  c.sets = b.packageCategory("Sets");
  c.combo = b.package("Combo", c.sets, {{c.burger, 1, 20}, {c.tea, 1, 8}});
  c.extras = b.optionCategory("Extras");
  c.noIce = b.option("NoIce", 0, c.extras);
  c.cheese = b.option("Cheese", 3, c.extras);
  c.discountCard = b.option("Card", -30, c.extras, false);
  c.members = b.customerCategory("Members", 10);
  c.member = b.customer("M001", "Ann", c.members);
  b.setting([](Setting& s) {
    s.soID = 120;
    s.queueNo = 42;
    s.printCount = 1;
  });
  b.config(1000);
  return c;
}

}  // namespace qbtest
