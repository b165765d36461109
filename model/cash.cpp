/*
 * Describes Cash's four fields in declaration order and registers the table; employee.h supplies
 * Employee.
 */
#include "model/cash.h"

#include "engine286/describers.h"
#include "model/employee.h"

dbFieldDescriptor* Cash::describeFields() {
  return dbFieldList(DB_FIELD(Cash, employee, 0),
                     DB_FIELD(Cash, transDate, 0),
                     DB_FIELD(Cash, amount, 0),
                     DB_FIELD(Cash, remark, 0));
}

DB_REGISTER(Cash);
