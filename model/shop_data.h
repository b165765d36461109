#pragma once
// The stored shop name and data level (the number of the last data-upgrade
// step applied), kept in the one ShopRecord row. A database without that row
// (a new one) is at level 0 with an empty shop name.
//
// The store functions change the row inside the open transaction (inserting it
// when missing); they do not commit.

#include <string>

class dbDatabase;

struct ShopData {
  std::string shopName;  // code page 950 bytes
  int dataLevel = 0;
};

ShopData readShopData(dbDatabase& db);
void storeDataLevel(dbDatabase& db, int level);
void storeShopName(dbDatabase& db, const std::string& shopName);
