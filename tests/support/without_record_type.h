#pragma once
// qbtest::WithoutRecordType: a database file as the program wrote it before a record type was
// added. While the object lives, that type's table is left out of every database opened (as the
// older program had no such table), and its records can be neither read nor written: open the
// file and write what the older program wrote. Once the object is gone, the next open adds the
// table to the file the way it adds it to any file written before. Make it while no database is
// open.
//
//   std::optional<qbtest::WithoutRecordType> older(std::in_place, ReceiptPrinters::dbDescriptor);
//   qbtest::TestDatabase data;  // ... written without ReceiptPrinters
//   older.reset();
//   data.reopen();              // the table is there now, without a record

#include "engine286/table_descriptor.h"

namespace qbtest {

class WithoutRecordType {
 public:
  // A descriptor tied to no database is bound to none when one opens.
  explicit WithoutRecordType(dbTableDescriptor& table) : table_(table) {
    table_.fixedDatabase = true;
    table_.database = nullptr;
  }
  ~WithoutRecordType() {
    table_.fixedDatabase = false;
    table_.database = nullptr;
  }
  WithoutRecordType(const WithoutRecordType&) = delete;
  WithoutRecordType& operator=(const WithoutRecordType&) = delete;

 private:
  dbTableDescriptor& table_;
};

}  // namespace qbtest
