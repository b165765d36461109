/*
 * Describes ShopRecord's two stored fields, shopName and dataLevel, and registers the table.
 */
#include "model/shop_record.h"

#include "engine286/describers.h"

dbFieldDescriptor* ShopRecord::describeFields() {
  return dbFieldList(DB_FIELD(ShopRecord, shopName, 0),
                     DB_FIELD(ShopRecord, dataLevel, 0));
}

DB_REGISTER(ShopRecord);
