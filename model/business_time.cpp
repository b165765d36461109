/*
 * Describes BusinessTime's two dates, from then to, and registers the table.
 */
#include "model/business_time.h"

#include "engine286/describers.h"

dbFieldDescriptor* BusinessTime::describeFields() {
  return dbFieldList(DB_FIELD(BusinessTime, from, 0),
                     DB_FIELD(BusinessTime, to, 0));
}

DB_REGISTER(BusinessTime);
