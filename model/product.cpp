/*
 * Describes the fifteen stored fields of Product to the database engine, including its category
 * and unit references, and registers its table descriptor when statics are constructed.
 */
#include "model/product.h"

#include "engine286/describers.h"
#include "model/product_category.h"
#include "model/unit.h"

dbFieldDescriptor* Product::describeFields() {
  // Only the text id carries the HASHED flag; the other fourteen fields carry no index flag, so
  // the prices, stock figures and flags are stored without an index.
  return dbFieldList(DB_FIELD(Product, id, HASHED),
                     DB_FIELD(Product, name, 0),
                     DB_FIELD(Product, description, 0),
                     DB_FIELD(Product, purchasePrice, 0),
                     DB_FIELD(Product, salePrice, 0),
                     DB_FIELD(Product, category, 0),
                     DB_FIELD(Product, unit, 0),
                     DB_FIELD(Product, averagePrice, 0),
                     DB_FIELD(Product, totalQuantity, 0),
                     DB_FIELD(Product, bound, 0),
                     DB_FIELD(Product, initStock, 0),
                     DB_FIELD(Product, canSale, 0),
                     DB_FIELD(Product, noStock, 0),
                     DB_FIELD(Product, isHot, 0),
                     DB_FIELD(Product, printer, 0));
}

DB_REGISTER(Product);
