/*
 * Describes the stored fields of a Stock correction in header order, with no flags, and registers
 * the table with the database engine.
 */
#include "model/stock.h"

#include "engine286/describers.h"
#include "model/employee.h"
#include "model/product.h"

dbFieldDescriptor* Stock::describeFields() {
  return dbFieldList(DB_FIELD(Stock, transDate, 0),
                     DB_FIELD(Stock, product, 0),
                     DB_FIELD(Stock, averagePrice, 0),
                     DB_FIELD(Stock, quantity, 0),
                     DB_FIELD(Stock, remark, 0),
                     DB_FIELD(Stock, employee, 0));
}

DB_REGISTER(Stock);
