/*
 * Describes the product reference, price and quantity of PackageItem to the engine and registers
 * its table; no field is indexed.
 */
#include "model/package_item.h"

#include "engine286/describers.h"
#include "model/product.h"

dbFieldDescriptor* PackageItem::describeFields() {
  return dbFieldList(DB_FIELD(PackageItem, product, 0),
                     DB_FIELD(PackageItem, price, 0),
                     DB_FIELD(PackageItem, quantity, 0));
}

DB_REGISTER(PackageItem);
