/*
 * Describes SupplierCategory's name, initString and count fields to the database engine and
 * registers the table.
 */
#include "model/supplier_category.h"

#include "engine286/describers.h"

dbFieldDescriptor* SupplierCategory::describeFields() {
  return dbFieldList(DB_FIELD(SupplierCategory, name, 0),
                     DB_FIELD(SupplierCategory, initString, 0),
                     DB_FIELD(SupplierCategory, count, 0));
}

DB_REGISTER(SupplierCategory);
