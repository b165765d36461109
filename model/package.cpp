/*
 * Describes the stored fields of Package, among them its array of PackageItem references and its
 * category reference, and registers its table descriptor.
 */
#include "model/package.h"

#include "engine286/describers.h"
#include "model/package_category.h"
#include "model/package_item.h"

dbFieldDescriptor* Package::describeFields() {
  return dbFieldList(DB_FIELD(Package, name, 0),
                     DB_FIELD(Package, items, 0),
                     DB_FIELD(Package, canSale, 0),
                     DB_FIELD(Package, isHot, 0),
                     DB_FIELD(Package, category, 0));
}

DB_REGISTER(Package);
