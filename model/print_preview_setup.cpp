/*
 * Describes the three stored page fields of PrintPreviewSetup (size, height and width), none
 * indexed, and registers its table.
 */
#include "model/print_preview_setup.h"

#include "engine286/describers.h"

dbFieldDescriptor* PrintPreviewSetup::describeFields() {
  return dbFieldList(DB_FIELD(PrintPreviewSetup, pageSize, 0),
                     DB_FIELD(PrintPreviewSetup, pageHeight, 0),
                     DB_FIELD(PrintPreviewSetup, pageWidth, 0));
}

DB_REGISTER(PrintPreviewSetup);
