/*
 * Implements the product list's search, the storing of new and changed products and the removal of
 * a product's records. buildProductQuery writes the condition and order, selectProducts runs it
 * and adds up stock and value, and fillProductTable turns that selection into grid rows, looking
 * up each product's category and unit by reference. insertProduct and updateProduct apply the
 * opening-stock, average-cost and category-count rules. productUse gathers the oids of the records
 * that refer to a product, and the remove functions take those lists and delete each record after
 * its lines.
 */
#include "catalogue/product_rules.h"

#include <cstdlib>
#include <limits>

#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/number_lookup.h"
#include "model/package.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "model/unit.h"
#include "model/cp950_text.h"
#include "model/vexal_cursor.h"
#include "common/number_rule.h"

namespace catalogue {

namespace {

// True when at least one record of T matches the condition text followed by the bound product
// reference. The query keeps the address of `product`, so the reference must stay alive until the
// select has run.
template <class T>
bool anyWith(const char* condition, dbReference<Product>& product) {
  dbQuery q;
  q.appendText(condition).addReference(&product);
  vexalCursor<T> c;
  return c.selectByQuery(q) > 0;
}

// Gives the oids of every record the query selects, in cursor order, or an empty list when nothing
// matches. The do/while reads the first record that selectByQuery leaves current.
template <class T>
std::vector<oid_t> idsOf(dbQuery& q) {
  std::vector<oid_t> ids;
  vexalCursor<T> c;
  if (c.selectByQuery(q) > 0) {
    do ids.push_back(c.currentOid);
    while (c.next());
  }
  return ids;
}

// Copies every line's oid out of the array before the first removal. A line that moveToExisting
// cannot find is skipped.
template <class Line, class Array>
void removeLines(const Array& lines) {
  std::vector<oid_t> ids;
  for (size_t i = 0; i < lines.length(); ++i) ids.push_back(lines.at(i)->getOid());
  vexalCursor<Line> c(cursorWritable);
  for (oid_t id : ids) {
    if (!c.moveToExisting(dbReference<Line>(id))) continue;
    c.removeCurrent();
  }
}

// Ids that moveToExisting cannot find are skipped rather than treated as errors.
template <class T>
void removeEach(const std::vector<oid_t>& ids) {
  vexalCursor<T> c(cursorWritable);
  for (oid_t id : ids) {
    if (!c.moveToExisting(dbReference<T>(id))) continue;
    c.removeCurrent();
  }
}
}  // namespace

// The query is reset first, so a reused query starts empty. joiner puts " and " before every
// condition but the first. A non-empty number filter replaces the category, stock and name
// conditions, while canSale applies either way. Example: id "A1" with canSale gives "id like <A1
// contained> and canSale=true". A category with oid 0 adds no condition.
void buildProductQuery(const ProductFilter& f, dbQuery& q) {
  q.reset();
  bool any = false;
  auto joiner = [&] {
    if (any) q.appendText(" and ");
    any = true;
  };
  if (!f.id.empty()) {
    joiner();
    q.appendText("id like ").bindPattern(f.id, dbQuery::matchContains);
  } else {
    if (f.category.getOid() != 0) {
      joiner();
      q.appendText("category=").addReference(&f.category);
    }
    if (f.stockOnly) {
      joiner();
      q.appendText("noStock=false");
    }
    if (!f.name.empty()) {
      joiner();
      q.appendText("name like ").bindPattern(f.name, dbQuery::matchContains);
    }
  }
  if (f.canSale) {
    joiner();
    q.appendText("canSale=true");
  }
  // The index is |sortColumn|. Codes 0 and 6, and any code of 9 or more, add no order, so the list
  // keeps selection order. Example: -3 gives " order by name desc".
  static const char* const orders[] = {nullptr,           " order by category.name", " order by id",
                                       " order by name", " order by unit.name",     " order by totalQuantity",
                                       nullptr,           " order by averagePrice",  " order by salePrice"};
  const int code = std::abs(f.sortColumn);
  if (code < 9 && orders[code]) {
    q.appendText(orders[code]);
    if (f.sortColumn < 0) q.appendText(" desc");
  }
}

// Both totals add up each selected product. Example: two products with 5 at cost 2 and 3 at cost 4
// give totalQuantity 8 and totalValue 22.
ProductSelection selectProducts(const ProductFilter& filter) {
  dbQuery q;
  buildProductQuery(filter, q);
  ProductSelection s;
  vexalCursor<Product> c;
  if (c.selectByQuery(q) > 0) {
    s.products.reserve(static_cast<size_t>(c.selectedCount()));
    do {
      c.fetchCurrent();
      s.products.push_back(c.currentOid);
      s.totalQuantity += c.record.totalQuantity;
      s.totalValue += c.record.totalQuantity * c.record.averagePrice;
    } while (c.next());
  }
  return s;
}

// Columns 1 and 3 take the given code page 950 captions converted to UTF-8; the others use the
// fixed titles. A column with no width given gets 60, so with five widths, columns 5 to 7 are 60
// wide. Columns 4 to 7 sort as numbers.
qb::GridTable productListTable(const std::string& numberCaption, const std::string& unitCaption,
                               const std::vector<int>& widths) {
  const char* titles[8] = {"類別", nullptr, "名稱", nullptr, "總存量", "總金額", "買價", "賣價"};
  std::vector<qb::GridTable::Column> columns;
  for (int c = 0; c < 8; ++c) {
    qb::GridTable::Column col;
    col.title = c == 1 ? qb::utf8FromCp950(numberCaption) : c == 3 ? qb::utf8FromCp950(unitCaption) : titles[c];
    col.width = c < static_cast<int>(widths.size()) ? widths[c] : 60;
    col.sort = c >= 4 ? qb::SortKind::Number : qb::SortKind::Text;
    columns.push_back(std::move(col));
  }
  qb::GridTable table(std::move(columns));
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

ProductSelection fillProductTable(const ProductFilter& filter, qb::GridTable& table) {
  const ProductSelection s = selectProducts(filter);
  table.clearRows();
  vexalCursor<Product> c;
  vexalCursor<ProductCategory> category;
  vexalCursor<Unit> unit;
  // A product that can no longer be found is left out of the table, though it stays in the
  // returned selection. A missing category or unit shows as an empty name.
  for (oid_t id : s.products) {
    if (!c.moveToExisting(dbReference<Product>(id))) continue;
    const Product& p = c.record;
    const char* categoryName = category.moveToExisting(p.category) ? category.record.name : "";
    const char* unitName = unit.moveToExisting(p.unit) ? unit.record.name : "";
    table.addRow(id, {qb::utf8FromCp950(categoryName), qb::utf8FromCp950(p.id), qb::utf8FromCp950(p.name),
                      qb::utf8FromCp950(unitName), qb::formatQuantity(p.totalQuantity),
                      qb::formatNumber(p.totalQuantity * p.averagePrice, -1), qb::formatNumber(p.averagePrice, -1),
                      qb::formatNumber(p.salePrice, -1)});
  }
  return s;
}

// Gives the reference of the first record the number query selects, or a null reference (oid 0)
// when none.
dbReference<Product> productById(std::string_view id) {
  vexalCursor<Product> c;
  return c.selectByQuery(byTextNumber<Product>(id)) > 0 ? c.currentReference() : dbReference<Product>();
}

// Stops at the first kind of record that matches, checking sale lines, then purchase lines, then
// stock corrections.
bool hasStockHistory(dbReference<Product> product) {
  return anyWith<SaleItem>("product=", product) || anyWith<PurchaseItem>("product=", product) ||
         anyWith<Stock>("product=", product);
}

// Keeping the current number is never "taken", and no lookup is made. Example: a product editing
// "A1" to "A1" gets false even when another product also holds A1.
bool productNumberTaken(std::string_view number, std::optional<std::string_view> current) {
  if (current && number == *current) return false;
  return productById(number).getOid() != 0;
}

// The product arrives by value, so setting its stock and cost here leaves the caller's copy
// unchanged. The category count is raised only when the category exists and is below the int4
// maximum; at the maximum it stays as it is.
dbReference<Product> insertProduct(Product product, dbReference<ProductCategory> category) {
  product.totalQuantity = product.initStock;
  product.averagePrice = product.purchasePrice;
  const dbReference<Product> ref = insertRecord(product);
  vexalCursor<ProductCategory> c(cursorWritable);
  if (c.moveToExisting(category) && c.record.count < std::numeric_limits<int4>::max()) {
    c.record.count += 1;
    c.storeCurrent();
  }
  return ref;
}

void resetAverageCost(Product& changed, dbReference<Product> product) {
  // Zero stock is tested first, so the history queries run only for a product that has stock.
  if (changed.totalQuantity == 0 || !hasStockHistory(product)) changed.averagePrice = changed.purchasePrice;
}

// The reset runs before the existence check. Every field of `changed`, including stock and average
// cost, replaces the stored record.
bool updateProduct(dbReference<Product> product, Product changed) {
  resetAverageCost(changed, product);
  vexalCursor<Product> c(cursorWritable);
  if (product.getOid() == 0 || !c.moveToExisting(product)) return false;
  c.record = changed;
  c.storeCurrent();
  return true;
}

// Each kind gets a fresh query in its own scope. Packages and orders are matched when any element
// of their line array refers to the product, while corrections are matched by their own product
// field.
ProductUse productUse(dbReference<Product> product) {
  ProductUse use;
  {
    dbQuery q;
    q.appendText("exists i:(items[i].product=").addReference(&product).appendText(")");
    use.packages = idsOf<Package>(q);
  }
  {
    dbQuery q;
    q.appendText("product=").addReference(&product);
    use.corrections = idsOf<Stock>(q);
  }
  {
    dbQuery q;
    q.appendText("exists i:(purchaseItems[i].product=").addReference(&product).appendText(")");
    use.purchaseOrders = idsOf<PurchaseOrder>(q);
  }
  {
    dbQuery q;
    q.appendText("exists i:(saleItems[i].product=").addReference(&product).appendText(")");
    use.saleOrders = idsOf<SaleOrder>(q);
  }
  return use;
}

// Each package's lines are removed while the package can still be read, and only then the packages
// themselves.
void removePackages(const std::vector<oid_t>& packages) {
  vexalCursor<Package> c;
  for (oid_t id : packages)
    if (c.moveToExisting(dbReference<Package>(id))) removeLines<PackageItem>(c.record.items);
  removeEach<Package>(packages);
}

// Corrections are removed as single records, with no lines.
void removeCorrections(const std::vector<oid_t>& corrections) { removeEach<Stock>(corrections); }

// Lines first, then the orders, as with packages.
void removePurchaseOrders(const std::vector<oid_t>& orders) {
  vexalCursor<PurchaseOrder> c;
  for (oid_t id : orders)
    if (c.moveToExisting(dbReference<PurchaseOrder>(id))) removeLines<PurchaseItem>(c.record.purchaseItems);
  removeEach<PurchaseOrder>(orders);
}

// Lines first, then the orders, as with packages.
void removeSaleOrders(const std::vector<oid_t>& orders) {
  vexalCursor<SaleOrder> c;
  for (oid_t id : orders)
    if (c.moveToExisting(dbReference<SaleOrder>(id))) removeLines<SaleItem>(c.record.saleItems);
  removeEach<SaleOrder>(orders);
}

// Only the product record goes; the records productUse lists are removed by the functions above,
// not here.
void removeProduct(dbReference<Product> product) { removeEach<Product>({product.getOid()}); }

}  // namespace catalogue
