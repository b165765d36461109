/*
 * Lists ColWidth's fields type, col and width in order, each flagged 0, and registers the table.
 */
#include "model/col_width.h"

#include "engine286/describers.h"

dbFieldDescriptor* ColWidth::describeFields() {
  return dbFieldList(DB_FIELD(ColWidth, type, 0),
                     DB_FIELD(ColWidth, col, 0),
                     DB_FIELD(ColWidth, width, 0));
}

DB_REGISTER(ColWidth);
