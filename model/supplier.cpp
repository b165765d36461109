/*
 * Describes Supplier's fourteen stored fields to the database engine and registers the table.
 */
#include "model/supplier.h"

#include "engine286/describers.h"
#include "model/supplier_category.h"

dbFieldDescriptor* Supplier::describeFields() {
  // Only id carries a flag (HASHED). The removed flag and the category reference are described
  // like plain fields, in the header's member order.
  return dbFieldList(DB_FIELD(Supplier, id, HASHED),
                     DB_FIELD(Supplier, name, 0),
                     DB_FIELD(Supplier, address1, 0),
                     DB_FIELD(Supplier, address2, 0),
                     DB_FIELD(Supplier, address3, 0),
                     DB_FIELD(Supplier, address4, 0),
                     DB_FIELD(Supplier, person, 0),
                     DB_FIELD(Supplier, telephone, 0),
                     DB_FIELD(Supplier, fax, 0),
                     DB_FIELD(Supplier, email, 0),
                     DB_FIELD(Supplier, website, 0),
                     DB_FIELD(Supplier, remark, 0),
                     DB_FIELD(Supplier, removed, 0),
                     DB_FIELD(Supplier, category, 0));
}

DB_REGISTER(Supplier);
