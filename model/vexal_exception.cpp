/*
 * Registers VexalException with the engine, describing its four stored fields in their declared
 * order.
 */
#include "model/vexal_exception.h"

#include "engine286/describers.h"

dbFieldDescriptor* VexalException::describeFields() {
  return dbFieldList(DB_FIELD(VexalException, transDate, 0),
                     DB_FIELD(VexalException, command, 0),
                     DB_FIELD(VexalException, errBuf, 0),
                     DB_FIELD(VexalException, errMsg, 0));
}

DB_REGISTER(VexalException);
