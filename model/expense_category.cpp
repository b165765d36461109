/*
 * Describes the single stored field of ExpenseCategory, name, and registers its table.
 */
#include "model/expense_category.h"

#include "engine286/describers.h"

dbFieldDescriptor* ExpenseCategory::describeFields() {
  return dbFieldList(DB_FIELD(ExpenseCategory, name, 0));
}

DB_REGISTER(ExpenseCategory);
