/*
 * Describes the quantity, price, product reference and ordered field of PurchaseItem to the engine
 * and registers its table; no field is indexed.
 */
#include "model/purchase_item.h"

#include "engine286/describers.h"
#include "model/product.h"

dbFieldDescriptor* PurchaseItem::describeFields() {
  return dbFieldList(DB_FIELD(PurchaseItem, quantity, 0),
                     DB_FIELD(PurchaseItem, price, 0),
                     DB_FIELD(PurchaseItem, product, 0),
                     DB_FIELD(PurchaseItem, ordered, 0));
}

DB_REGISTER(PurchaseItem);
