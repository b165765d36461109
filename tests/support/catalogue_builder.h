#pragma once
// Fixture records of the catalogue and of what refers to products (sale and purchase orders,
// stock corrections, packages), written through model/ into the database the record types are
// bound to. Texts are code page 950 bytes (write Chinese as "\xA4\xA4" escapes or convert them).
//
//   qbtest::CatalogueBuilder b;
//   auto drinks = b.category("Drinks", "D", 12);
//   auto cup = b.unit("cup");
//   auto tea = b.product("D1", "Tea", drinks, cup, [](Product& p) { p.salePrice = 25; });
//   b.saleOrder(1, {{tea, 2, 25}});

#include <functional>
#include <initializer_list>
#include <string>

#include "engine286/insert_record.h"
#include "engine286/reference.h"
#include "model/package.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "model/unit.h"

namespace qbtest {

class CatalogueBuilder {
 public:
  struct Line {
    dbReference<Product> product;
    real4 quantity = 1;
    real4 price = 0;
  };

  dbReference<ProductCategory> category(const std::string& name, const std::string& prefix = "", int4 count = 1) {
    ProductCategory c;
    c.name = name.c_str();
    c.initString = prefix.c_str();
    c.count = count;
    return insertRecord(c);
  }

  dbReference<Unit> unit(const std::string& name) {
    Unit u;
    u.name = name.c_str();
    return insertRecord(u);
  }

  // A saleable stock product with nothing else set; `tweak` sets the rest before the insert.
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

  dbReference<SaleOrder> saleOrder(int4 id, std::initializer_list<Line> lines) {
    SaleOrder o;
    o.id = id;
    o.transDate = dbDateTime(1704153600 + id * 60);
    for (const Line& l : lines) {
      SaleItem i;
      i.product = l.product;
      i.quantity = l.quantity;
      i.price = l.price;
      o.saleItems.append(insertRecord(i));
    }
    return insertRecord(o);
  }

  dbReference<PurchaseOrder> purchaseOrder(int4 id, std::initializer_list<Line> lines) {
    PurchaseOrder o;
    o.id = id;
    o.transDate = dbDateTime(1704153600 + id * 60);
    for (const Line& l : lines) {
      PurchaseItem i;
      i.product = l.product;
      i.ordered = l.quantity;
      i.quantity = l.quantity;
      i.price = l.price;
      o.purchaseItems.append(insertRecord(i));
    }
    return insertRecord(o);
  }

  dbReference<Stock> stockCorrection(dbReference<Product> product, real4 quantity) {
    Stock s;
    s.transDate = dbDateTime(1704153600);
    s.product = product;
    s.quantity = quantity;
    return insertRecord(s);
  }

  dbReference<Package> package(const std::string& name, std::initializer_list<Line> lines) {
    Package p;
    p.name = name.c_str();
    p.canSale = true;
    for (const Line& l : lines) {
      PackageItem i;
      i.product = l.product;
      i.quantity = l.quantity;
      i.price = l.price;
      p.items.append(insertRecord(i));
    }
    return insertRecord(p);
  }
};

}  // namespace qbtest
