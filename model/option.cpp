/*
 * Describes the four stored fields of Option, including its OptionCategory reference, and
 * registers its table descriptor.
 */
#include "model/option.h"

#include "engine286/describers.h"
#include "model/option_category.h"

dbFieldDescriptor* Option::describeFields() {
  return dbFieldList(DB_FIELD(Option, name, 0),
                     DB_FIELD(Option, price, 0),
                     DB_FIELD(Option, isHot, 0),
                     DB_FIELD(Option, category, 0));
}

DB_REGISTER(Option);
