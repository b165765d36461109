/*
 * Describes the six stored fields of PurchaseOrder, including its supplier reference and its array
 * of PurchaseItem references, and registers its table descriptor.
 */
#include "model/purchase_order.h"

#include "engine286/describers.h"
#include "model/purchase_item.h"
#include "model/supplier.h"

dbFieldDescriptor* PurchaseOrder::describeFields() {
  // id carries HASHED and transDate carries INDEXED; the other four fields carry no flag.
  return dbFieldList(DB_FIELD(PurchaseOrder, id, HASHED),
                     DB_FIELD(PurchaseOrder, transDate, INDEXED),
                     DB_FIELD(PurchaseOrder, supplier, 0),
                     DB_FIELD(PurchaseOrder, purchaseItems, 0),
                     DB_FIELD(PurchaseOrder, remark, 0),
                     DB_FIELD(PurchaseOrder, cancel, 0));
}

DB_REGISTER(PurchaseOrder);
