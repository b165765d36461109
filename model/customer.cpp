/*
 * Describes Customer's sixteen stored fields to the engine and registers the table. describeFields
 * lists them in the header's declaration order, and id alone carries the HASHED flag. The header
 * only forward-declares CustomerCategory, so this file includes its full definition.
 */
#include "model/customer.h"

#include "engine286/describers.h"
#include "model/customer_category.h"

dbFieldDescriptor* Customer::describeFields() {
  // Keep these entries in the order the members are declared, since the header says that
  // declaration order is the stored description order.
  return dbFieldList(DB_FIELD(Customer, id, HASHED),
                     DB_FIELD(Customer, name, 0),
                     DB_FIELD(Customer, address1, 0),
                     DB_FIELD(Customer, address2, 0),
                     DB_FIELD(Customer, address3, 0),
                     DB_FIELD(Customer, address4, 0),
                     DB_FIELD(Customer, person, 0),
                     DB_FIELD(Customer, telephone, 0),
                     DB_FIELD(Customer, fax, 0),
                     DB_FIELD(Customer, email, 0),
                     DB_FIELD(Customer, website, 0),
                     DB_FIELD(Customer, remark, 0),
                     DB_FIELD(Customer, removed, 0),
                     DB_FIELD(Customer, category, 0),
                     DB_FIELD(Customer, expireDate, 0),
                     DB_FIELD(Customer, mark, 0));
}

DB_REGISTER(Customer);
