/*
 * Describes the six stored fields of Expense to the database engine and registers its table
 * descriptor.
 */
#include "model/expense.h"

#include "engine286/describers.h"
#include "model/expense_category.h"

dbFieldDescriptor* Expense::describeFields() {
  // transDate alone is INDEXED; id carries no index flag here.
  return dbFieldList(DB_FIELD(Expense, id, 0),
                     DB_FIELD(Expense, name, 0),
                     DB_FIELD(Expense, category, 0),
                     DB_FIELD(Expense, cost, 0),
                     DB_FIELD(Expense, transDate, INDEXED),
                     DB_FIELD(Expense, cash, 0));
}

DB_REGISTER(Expense);
