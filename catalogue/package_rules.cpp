/*
 * Sums package items, builds the package list's condition and table, and reads, writes and removes
 * the items an editor shows. Totals and item cells are read from the PackageItem records through
 * their references, not from any shown text. fillPackageTable selects the packages, then for each
 * one resolves its category and sums its items through itemsOf and itemTotals. The item functions
 * each open their own cursor and write at once.
 */
#include "catalogue/package_rules.h"

#include "catalogue/product_rules.h"
#include "common/number_rule.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/cp950_text.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"

namespace catalogue {

ItemTotals itemTotals(const std::vector<dbReference<PackageItem>>& items) {
  ItemTotals t;
  vexalCursor<PackageItem> c;
  for (const dbReference<PackageItem>& ref : items) {
    // A reference whose item no longer exists is skipped and adds nothing to either sum.
    if (!c.moveToExisting(ref)) continue;
    t.quantity += c.record.quantity;
    // The product is formed in double, so quantity 3 and price 2.5 add exactly 7.5 to the amount.
    t.amount += static_cast<double>(c.record.quantity) * c.record.price;
  }
  return t;
}

std::string totalQuantityText(const ItemTotals& t) { return qb::formatQuantity(t.quantity); }
std::string totalAmountText(const ItemTotals& t) { return qb::formatNumber(t.amount, -1); }

void buildPackageQuery(const PackageFilter& f, dbQuery& q) {
  q.reset();
  // A name filter is a contains match on the bound text and replaces the canSale condition; with
  // no name and canSale false, every package is listed.
  if (!f.name.empty())
    q.appendText("name like ").bindPattern(f.name, dbQuery::matchContains).appendText(" order by name");
  else if (f.canSale)
    q.appendText("canSale=true order by name");
  else
    q.appendText("order by name");
}

qb::GridTable packageListTable() {
  const char* titles[6] = {"類別", "套裝名稱", "總數量", "總金額", "可銷售", "凍熱"};
  const int widths[6] = {100, 300, 80, 80, 80, 80};
  std::vector<qb::GridTable::Column> columns;
  for (int c = 0; c < 6; ++c)
    columns.push_back({titles[c], widths[c], c == 2 || c == 3 ? qb::SortKind::Number : qb::SortKind::Text});
  qb::GridTable table(std::move(columns));
  table.setRowHeight(28);
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

std::vector<dbReference<PackageItem>> itemsOf(dbReference<Package> package) {
  std::vector<dbReference<PackageItem>> items;
  vexalCursor<Package> c;
  if (!c.moveToExisting(package)) return items;
  // at(i) gives a pointer, which is dereferenced so that each reference is copied in the array's
  // order.
  for (size_t i = 0; i < c.record.items.length(); ++i) items.push_back(*c.record.items.at(i));
  return items;
}

void fillPackageTable(const PackageFilter& filter, qb::GridTable& table) {
  table.clearRows();
  dbQuery q;
  buildPackageQuery(filter, q);
  std::vector<oid_t> ids;
  {
    vexalCursor<Package> c;
    if (c.selectByQuery(q) > 0) {
      do ids.push_back(c.currentOid);
      while (c.next());
    }
  }
  vexalCursor<Package> c;
  vexalCursor<PackageCategory> category;
  for (oid_t id : ids) {
    // A package that is gone by the time its row is built is left out.
    if (!c.moveToExisting(dbReference<Package>(id))) continue;
    const std::string categoryName = category.moveToExisting(c.record.category) ? category.record.name : "";
    // A null name is shown as empty text.
    const std::string name = c.record.name ? c.record.name : "";
    const bool canSale = c.record.canSale;
    const bool hot = c.record.isHot;
    const ItemTotals t = itemTotals(itemsOf(dbReference<Package>(id)));
    table.addRow(id, {qb::utf8FromCp950(categoryName), qb::utf8FromCp950(name), qb::formatNumber(t.quantity, -1),
                      qb::formatNumber(t.amount, -1), canSale ? "是" : "否", hot ? "熱" : "凍"});
  }
}

bool packageNameTaken(std::string_view name) {
  dbQuery q;
  q.appendText("name=").bindText(name);
  vexalCursor<Package> c;
  return c.selectByQuery(q) > 0;
}

void removePackage(dbReference<Package> package) { removePackages({package.getOid()}); }

qb::GridTable packageItemTable() {
  const char* titles[6] = {"貨號", "貨品名稱", "單位", "數量", "單價", "總金額"};
  const int widths[6] = {90, 300, 60, 60, 60, 70};
  std::vector<qb::GridTable::Column> columns;
  for (int c = 0; c < 6; ++c)
    columns.push_back({titles[c], widths[c], c >= 3 ? qb::SortKind::Number : qb::SortKind::Text});
  qb::GridTable table(std::move(columns));
  table.setRowHeight(28);
  return table;
}

std::vector<std::string> itemCells(dbReference<PackageItem> item) {
  vexalCursor<PackageItem> c;
  // An item that no longer exists gives an empty cell list.
  if (!c.moveToExisting(item)) return {};
  const double quantity = c.record.quantity;
  const double price = c.record.price;
  const dbReference<Product> productRef = c.record.product;
  std::string number, name, unitName;
  vexalCursor<Product> product;
  // A missing product leaves number, name and unit empty, and a missing unit leaves only the unit
  // empty; quantity and price still come from the item.
  if (product.moveToExisting(productRef)) {
    number = product.record.id ? product.record.id : "";
    name = product.record.name ? product.record.name : "";
    vexalCursor<Unit> unit;
    if (unit.moveToExisting(product.record.unit)) unitName = unit.record.name ? unit.record.name : "";
  }
  return {qb::utf8FromCp950(number),       qb::utf8FromCp950(name),       qb::utf8FromCp950(unitName),
          qb::formatQuantity(quantity),    qb::formatNumber(price, -1),   qb::formatNumber(quantity * price, -1)};
}

void fillItemTable(const std::vector<dbReference<PackageItem>>& items, qb::GridTable& table) {
  table.clearRows();
  for (const dbReference<PackageItem>& ref : items) table.addRow(ref.getOid(), itemCells(ref));
}

dbReference<PackageItem> addPackageItem(dbReference<Product> product, real4 quantity, real4 price) {
  PackageItem item;
  item.product = product;
  item.quantity = quantity;
  item.price = price;
  // Only the item record is written here; no package's items array is touched.
  return insertRecord(item);
}

bool changePackageItem(dbReference<PackageItem> item, real4 quantity, real4 price) {
  vexalCursor<PackageItem> c(cursorWritable);
  if (!c.moveToExisting(item)) return false;
  c.record.quantity = quantity;
  c.record.price = price;
  c.storeCurrent();
  return true;
}

void removePackageItem(dbReference<PackageItem> item) {
  vexalCursor<PackageItem> c(cursorWritable);
  // Only the item record is removed; any package array that lists it is left as it is.
  if (c.moveToExisting(item)) c.removeCurrent();
}

}  // namespace catalogue
