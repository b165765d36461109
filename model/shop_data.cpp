/*
 * Reads and writes the ShopRecord row, always the first row of its table. readShopData copies the
 * name and level out. Both store functions go through changeShopRecord, which updates that row in
 * place, or inserts a default-constructed record after the change when the table is empty.
 */
#include "model/shop_data.h"

#include "engine286/database.h"
#include "model/shop_record.h"

namespace {

// Reads the first row into `record`; false when the table has none.
bool fetchFirst(dbDatabase& db, ShopRecord& record, oid_t& id) {
  id = db.firstRow(&ShopRecord::dbDescriptor);
  if (id == 0) return false;
  db.fetchRecord(&ShopRecord::dbDescriptor, id, &record);
  return true;
}

// Change is any callable taking ShopRecord&. It is applied to the fetched row, or to a fresh
// default record when the table has no row.
template <class Change>
void changeShopRecord(dbDatabase& db, Change change) {
  ShopRecord record;
  oid_t id = 0;
  if (fetchFirst(db, record, id)) {
    std::string name = record.shopName;  // the row may move while it is stored
    record.shopName = name.c_str();
    change(record);
    db.updateRecord(id, &ShopRecord::dbDescriptor, &record);
  } else {
    change(record);
    db.insertRecord(&ShopRecord::dbDescriptor, &id, &record);
  }
}

}  // namespace

ShopData readShopData(dbDatabase& db) {
  ShopData data;
  ShopRecord record;
  oid_t id = 0;
  if (fetchFirst(db, record, id)) {
    data.shopName = record.shopName;
    data.dataLevel = record.dataLevel;
  }
  return data;
}

void storeDataLevel(dbDatabase& db, int level) {
  changeShopRecord(db, [level](ShopRecord& r) { r.dataLevel = static_cast<int2>(level); });
}

void storeShopName(dbDatabase& db, const std::string& shopName) {
  changeShopRecord(db, [&shopName](ShopRecord& r) { r.shopName = shopName.c_str(); });
}
