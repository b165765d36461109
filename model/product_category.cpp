/*
 * Describes the name, initString and count fields of ProductCategory, none indexed, and registers
 * its table descriptor.
 */
#include "model/product_category.h"

#include "engine286/describers.h"

dbFieldDescriptor* ProductCategory::describeFields() {
  return dbFieldList(DB_FIELD(ProductCategory, name, 0),
                     DB_FIELD(ProductCategory, initString, 0),
                     DB_FIELD(ProductCategory, count, 0));
}

DB_REGISTER(ProductCategory);
