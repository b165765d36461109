/*
 * Describes Setting's eighteen stored fields to the database engine and registers the table.
 */
#include "model/setting.h"

#include "engine286/describers.h"

dbFieldDescriptor* Setting::describeFields() {
  // The list follows the header's member order, which the header gives as the stored description
  // order. No field is marked HASHED or INDEXED.
  return dbFieldList(DB_FIELD(Setting, cashier_port, 0),
                     DB_FIELD(Setting, poID, 0),
                     DB_FIELD(Setting, soID, 0),
                     DB_FIELD(Setting, printReceipt, 0),
                     DB_FIELD(Setting, receiptType, 0),
                     DB_FIELD(Setting, display_port, 0),
                     DB_FIELD(Setting, deliveryID, 0),
                     DB_FIELD(Setting, deliveryDay, 0),
                     DB_FIELD(Setting, inPO, 0),
                     DB_FIELD(Setting, dec_len, 0),
                     DB_FIELD(Setting, useDeliveryID, 0),
                     DB_FIELD(Setting, priceDisplay, 0),
                     DB_FIELD(Setting, printCount, 0),
                     DB_FIELD(Setting, allowNegative, 0),
                     DB_FIELD(Setting, productUnit, 0),
                     DB_FIELD(Setting, productID, 0),
                     DB_FIELD(Setting, queueNo, 0),
                     DB_FIELD(Setting, clickNegative, 0));
}

DB_REGISTER(Setting);
