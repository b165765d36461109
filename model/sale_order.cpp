/*
 * Describes SaleOrder's stored fields to the database engine and registers the table. The list
 * follows the member order the header declares.
 */
#include "model/sale_order.h"

#include "engine286/describers.h"
#include "model/customer.h"
#include "model/employee.h"
#include "model/sale_item.h"

dbFieldDescriptor* SaleOrder::describeFields() {
  // Only id (HASHED) and transDate (INDEXED) carry a flag. Every other field, including the array
  // of line references, is described with 0.
  return dbFieldList(DB_FIELD(SaleOrder, id, HASHED),
                     DB_FIELD(SaleOrder, transDate, INDEXED),
                     DB_FIELD(SaleOrder, customer, 0),
                     DB_FIELD(SaleOrder, saleItems, 0),
                     DB_FIELD(SaleOrder, remark, 0),
                     DB_FIELD(SaleOrder, employee, 0),
                     DB_FIELD(SaleOrder, discount, 0),
                     DB_FIELD(SaleOrder, receive, 0),
                     DB_FIELD(SaleOrder, cancel, 0),
                     DB_FIELD(SaleOrder, discountPrice, 0),
                     DB_FIELD(SaleOrder, isCash, 0));
}

DB_REGISTER(SaleOrder);
