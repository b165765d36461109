/*
 * Describes SaleItem's five stored fields to the database engine in the header's member order,
 * none with a flag, and registers the table.
 */
#include "model/sale_item.h"

#include "engine286/describers.h"
#include "model/product.h"

dbFieldDescriptor* SaleItem::describeFields() {
  return dbFieldList(DB_FIELD(SaleItem, averagePrice, 0),
                     DB_FIELD(SaleItem, price, 0),
                     DB_FIELD(SaleItem, quantity, 0),
                     DB_FIELD(SaleItem, product, 0),
                     DB_FIELD(SaleItem, option, 0));
}

DB_REGISTER(SaleItem);
