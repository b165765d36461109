/*
 * Describes Config's one field, cash, with flag 0, and registers the table.
 */
#include "model/config.h"

#include "engine286/describers.h"

dbFieldDescriptor* Config::describeFields() {
  return dbFieldList(DB_FIELD(Config, cash, 0));
}

DB_REGISTER(Config);
