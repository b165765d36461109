/*
 * Describes the one stored field of PackageCategory, name, and registers its table.
 */
#include "model/package_category.h"

#include "engine286/describers.h"

dbFieldDescriptor* PackageCategory::describeFields() {
  return dbFieldList(DB_FIELD(PackageCategory, name, 0));
}

DB_REGISTER(PackageCategory);
