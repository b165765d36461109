/*
 * Describes CustomerCategory's fields name, initString, count, discount and expireDay, in
 * declaration order with flag 0 each, and registers the table.
 */
#include "model/customer_category.h"

#include "engine286/describers.h"

dbFieldDescriptor* CustomerCategory::describeFields() {
  return dbFieldList(DB_FIELD(CustomerCategory, name, 0),
                     DB_FIELD(CustomerCategory, initString, 0),
                     DB_FIELD(CustomerCategory, count, 0),
                     DB_FIELD(CustomerCategory, discount, 0),
                     DB_FIELD(CustomerCategory, expireDay, 0));
}

DB_REGISTER(CustomerCategory);
