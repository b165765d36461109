/*
 * Describes the twelve stored fields of Employee to the database engine and registers its table
 * descriptor when the program's statics are constructed.
 */
#include "model/employee.h"

#include "engine286/describers.h"

dbFieldDescriptor* Employee::describeFields() {
  // Only id carries the HASHED flag; the other eleven fields carry no index flag.
  return dbFieldList(DB_FIELD(Employee, id, HASHED),
                     DB_FIELD(Employee, barcode, 0),
                     DB_FIELD(Employee, name, 0),
                     DB_FIELD(Employee, hkid, 0),
                     DB_FIELD(Employee, telephone, 0),
                     DB_FIELD(Employee, address, 0),
                     DB_FIELD(Employee, remark, 0),
                     DB_FIELD(Employee, permission, 0),
                     DB_FIELD(Employee, removed, 0),
                     DB_FIELD(Employee, addPermission, 0),
                     DB_FIELD(Employee, updatePermission, 0),
                     DB_FIELD(Employee, deletePermission, 0));
}

DB_REGISTER(Employee);
