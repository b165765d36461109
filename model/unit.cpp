/*
 * Describes Unit's single stored field, name, and registers the table.
 */
#include "model/unit.h"

#include "engine286/describers.h"

dbFieldDescriptor* Unit::describeFields() {
  return dbFieldList(DB_FIELD(Unit, name, 0));
}

DB_REGISTER(Unit);
