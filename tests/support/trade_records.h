#pragma once
// Builders of the trading records the report tests need, written through model/ into the open
// database: products, partners, employees, sale and purchase orders with their lines, stock
// corrections, packages, expenses, cash-book entries and the one Config and Setting records. Texts are code
// page 950 bytes as stored (ASCII names keep tests readable). Each builder returns the new
// record's reference.

#include <vector>
#include <string>

#include "engine286/date_time.h"
#include "engine286/insert_record.h"
#include "engine286/reference.h"
#include "engine286/typed_cursor.h"
#include "model/cash.h"
#include "model/config.h"
#include "model/customer.h"
#include "model/employee.h"
#include "model/expense.h"
#include "model/expense_category.h"
#include "model/first_start_settings.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "model/stock.h"
#include "model/supplier.h"
#include "model/unit.h"

namespace qbtest {

inline dbReference<ProductCategory> addProductCategory(const char* name) {
  ProductCategory c;
  c.name = name;
  return insertRecord(c);
}

// A product category with the prefix and the next number of its automatic product numbers.
inline dbReference<ProductCategory> addProductCategory(const char* name, const char* prefix, int count) {
  ProductCategory c;
  c.name = name;
  c.initString = prefix;
  c.count = count;
  return insertRecord(c);
}

inline dbReference<Unit> addUnit(const char* name) {
  Unit u;
  u.name = name;
  return insertRecord(u);
}

// A product that keeps stock and is on sale; adjust the record with `change` before it is stored.
struct ProductSpec {
  const char* id = "P";
  const char* name = "Product";
  double averagePrice = 0;
  double totalQuantity = 0;
  float salePrice = 0;
  float purchasePrice = 0;
  float bound = 0;
  float initStock = 0;
  bool noStock = false;
  bool canSale = true;
  dbReference<ProductCategory> category{};
  dbReference<Unit> unit{};
};

inline dbReference<Product> addProduct(const ProductSpec& s) {
  Product p;
  p.id = s.id;
  p.name = s.name;
  p.averagePrice = s.averagePrice;
  p.totalQuantity = s.totalQuantity;
  p.salePrice = s.salePrice;
  p.purchasePrice = s.purchasePrice;
  p.bound = s.bound;
  p.initStock = s.initStock;
  p.noStock = s.noStock;
  p.canSale = s.canSale;
  p.category = s.category;
  p.unit = s.unit;
  return insertRecord(p);
}

inline dbReference<Customer> addCustomer(const char* id, const char* name, double mark = 0) {
  Customer c;
  c.id = id;
  c.name = name;
  c.mark = mark;
  return insertRecord(c);
}

inline dbReference<Option> addOption(const char* name, float price = 0) {
  Option o;
  o.name = name;
  o.price = price;
  return insertRecord(o);
}

inline dbReference<OptionCategory> addOptionCategory(const char* name) {
  OptionCategory c;
  c.name = name;
  return insertRecord(c);
}

inline dbReference<Option> addOption(const char* name, dbReference<OptionCategory> category, float price,
                                     bool isHot) {
  Option o;
  o.name = name;
  o.category = category;
  o.price = price;
  o.isHot = isHot;
  return insertRecord(o);
}

inline dbReference<Supplier> addSupplier(const char* id, const char* name) {
  Supplier s;
  s.id = id;
  s.name = name;
  return insertRecord(s);
}

inline dbReference<Employee> addStaff(int id, const char* name) {
  Employee e;
  e.id = id;
  e.name = name;
  return insertRecord(e);
}

struct SaleLineSpec {
  dbReference<Product> product{};
  float quantity = 1;
  float price = 0;
  float averagePrice = 0;  // cost stored with the line
  const char* option = "";  // the names of the options chosen on the line, comma-separated
};

struct SaleSpec {
  int id = 1;
  dbDateTime date{};
  std::vector<SaleLineSpec> lines{};
  bool isCash = true;
  bool cancel = false;
  int discount = 0;
  dbReference<Customer> customer{};
  dbReference<Employee> employee{};
};

inline dbReference<SaleOrder> addSale(const SaleSpec& s) {
  SaleOrder o;
  o.id = s.id;
  o.transDate = s.date;
  o.isCash = s.isCash;
  o.cancel = s.cancel;
  o.discount = static_cast<int1>(s.discount);
  o.customer = s.customer;
  o.employee = s.employee;
  for (const SaleLineSpec& l : s.lines) {
    SaleItem item;
    item.product = l.product;
    item.quantity = l.quantity;
    item.price = l.price;
    item.averagePrice = l.averagePrice;
    item.option = l.option;
    o.saleItems.append(insertRecord(item));
  }
  return insertRecord(o);
}

struct PurchaseLineSpec {
  dbReference<Product> product{};
  float ordered = 1;
  float received = 0;
  float price = 0;
};

struct PurchaseSpec {
  int id = 1;
  dbDateTime date{};
  std::vector<PurchaseLineSpec> lines{};
  bool cancel = false;
  dbReference<Supplier> supplier{};
};

inline dbReference<PurchaseOrder> addPurchase(const PurchaseSpec& s) {
  PurchaseOrder o;
  o.id = s.id;
  o.transDate = s.date;
  o.cancel = s.cancel;
  o.supplier = s.supplier;
  for (const PurchaseLineSpec& l : s.lines) {
    PurchaseItem item;
    item.product = l.product;
    item.ordered = l.ordered;
    item.quantity = l.received;
    item.price = l.price;
    o.purchaseItems.append(insertRecord(item));
  }
  return insertRecord(o);
}

inline dbReference<Stock> addStockCorrection(dbReference<Product> product, const dbDateTime& date, float quantity,
                                             float averagePrice = 0, const char* remark = "") {
  Stock s;
  s.remark = remark;
  s.product = product;
  s.transDate = date;
  s.quantity = quantity;
  s.averagePrice = averagePrice;
  return insertRecord(s);
}

struct PackageLineSpec {
  dbReference<Product> product{};
  float quantity = 1;
  float price = 0;
};

// A package on sale with its items.
inline dbReference<Package> addPackage(const char* name, const std::vector<PackageLineSpec>& lines) {
  Package p;
  p.name = name;
  p.canSale = true;
  for (const PackageLineSpec& l : lines) {
    PackageItem item;
    item.product = l.product;
    item.quantity = l.quantity;
    item.price = l.price;
    p.items.append(insertRecord(item));
  }
  return insertRecord(p);
}

inline dbReference<ExpenseCategory> addExpenseCategory(const char* name) {
  ExpenseCategory c;
  c.name = name;
  return insertRecord(c);
}

inline dbReference<Expense> addExpense(const dbDateTime& date, float cost, bool fromDrawer,
                                       dbReference<ExpenseCategory> category = {}, int id = 0) {
  Expense e;
  e.id = id;
  e.transDate = date;
  e.cost = cost;
  e.cash = fromDrawer;
  e.category = category;
  return insertRecord(e);
}

inline dbReference<Cash> addCashEntry(const dbDateTime& date, float amount) {
  Cash c;
  c.transDate = date;
  c.amount = amount;
  return insertRecord(c);
}

// The one Config record with the cash in the drawer now.
inline dbReference<Config> addConfig(double cash) {
  Config c;
  c.cash = cash;
  return insertRecord(c);
}

// The one Setting record with the first-start values and the product captions given.
inline dbReference<Setting> addSetting(const char* productID, const char* productUnit, int decimals = 2) {
  Setting s;
  setFirstStartSetting(s, 2024);
  s.productID = productID;
  s.productUnit = productUnit;
  s.dec_len = static_cast<int1>(decimals);
  return insertRecord(s);
}

}  // namespace qbtest
