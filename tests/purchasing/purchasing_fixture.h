#pragma once
// A new database in the test's own folder with every record type of the program, and the
// builders of tests/support/trade_records.h with a few of our own.

#include <gtest/gtest.h>

#include <string>

#include "engine286/insert_record.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/employee.h"
#include "model/product.h"
#include "model/purchase_order.h"
#include "model/record_types.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "model/supplier.h"
#include "model/supplier_category.h"
#include "model/vexal_cursor.h"
#include "model/vexal_database.h"
#include "temp_dir.h"
#include "trade_records.h"

namespace qbtest {

// A stock product on sale with this stock and average cost.
inline dbReference<Product> addStockProduct(const char* id, const char* name, double stock, double average,
                                           float purchasePrice = 0, bool noStock = false) {
  return addProduct({.id = id, .name = name, .averagePrice = average, .totalQuantity = stock,
                     .purchasePrice = purchasePrice, .noStock = noStock});
}

template <class T>
T fetch(const dbReference<T>& ref) {
  vexalCursor<T> c;
  T* r = c.moveToExisting(ref);
  EXPECT_NE(r, nullptr);
  return r ? *r : T{};
}

template <class T>
int count() {
  vexalCursor<T> c;
  return c.selectAll();
}

// The database alone, for the rules.
class PurchasingDatabase {
 public:
  PurchasingDatabase() {
    registerRecordTypes();
    if (!db.open("Quillbay", nullptr, -1, 0)) ADD_FAILURE() << "open failed";
  }
  ~PurchasingDatabase() {
    if (db.isOpened()) db.close();
  }

  TempDir dir;
  vexalDatabase db;
};

}  // namespace qbtest
