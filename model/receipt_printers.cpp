/*
 * Describes the three printer-name texts of ReceiptPrinters to the engine, none indexed, and
 * registers its table descriptor.
 */
#include "model/receipt_printers.h"

#include "engine286/describers.h"

dbFieldDescriptor* ReceiptPrinters::describeFields() {
  return dbFieldList(DB_FIELD(ReceiptPrinters, printerName, 0),
                     DB_FIELD(ReceiptPrinters, kPrinterName, 0),
                     DB_FIELD(ReceiptPrinters, bPrinterName, 0));
}

DB_REGISTER(ReceiptPrinters);
