/*
 * Describes the one stored field of OptionCategory, name, and registers its table.
 */
#include "model/option_category.h"

#include "engine286/describers.h"

dbFieldDescriptor* OptionCategory::describeFields() {
  return dbFieldList(DB_FIELD(OptionCategory, name, 0));
}

DB_REGISTER(OptionCategory);
