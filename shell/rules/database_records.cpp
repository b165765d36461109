/*
 * Implements ShellRecords on the program's database. Employees are copied between the stored
 * Employee records and EmployeeData. Dated history is found by a range query on transDate. Column
 * widths are stored as one ColWidth row for each grid and column. Reads walk a vexalCursor over a
 * query; writes use update, insertRecord and removeRecord within the open transaction. Queries
 * bind their typed values as parameters rather than building them into the condition text.
 * upgradeStep hands the database and this object to upgrade::applyStep, so that step 13 can reach
 * the employees through the same interface.
 */
#include "shell/rules/database_records.h"

#include <algorithm>

#include "engine286/insert_record.h"
#include "engine286/date_time.h"
#include "engine286/query.h"
#include "model/cash.h"
#include "model/col_width.h"
#include "model/config.h"
#include "model/employee.h"
#include "model/expense.h"
#include "model/first_start_settings.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/pos_receipt_setup.h"
#include "model/product.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/receipt_design_values.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "model/shop_data.h"
#include "model/stock.h"
#include "model/vexal_cursor.h"
#include "model/vexal_database.h"
#include "shell/rules/data_upgrade.h"
#include "shell/rules/data_upgrade_steps.h"
#include "shell/rules/record_access.h"

namespace {

using namespace records_access;

EmployeeData employeeData(oid_t id, const Employee& e) {
  EmployeeData d;
  d.oid = id;
  // `oid` is the record's object id in the database; `id` is the employee number stored in the
  // record.
  d.id = e.id;
  d.barcode = e.barcode;
  d.name = e.name;
  d.hkid = e.hkid;
  d.telephone = e.telephone;
  d.address = e.address;
  d.remark = e.remark;
  d.permission = e.permission;
  d.addPermission = e.addPermission;
  d.updatePermission = e.updatePermission;
  d.deletePermission = e.deletePermission;
  d.removed = e.removed;
  return d;
}

// The stored record of `d`; its texts point into `d`, which must outlive the record's use.
Employee employeeRecord(const EmployeeData& d) {
  Employee e;
  e.id = d.id;
  e.barcode = d.barcode.c_str();
  e.name = d.name.c_str();
  e.hkid = d.hkid.c_str();
  e.telephone = d.telephone.c_str();
  e.address = d.address.c_str();
  e.remark = d.remark.c_str();
  e.permission = d.permission;
  e.addPermission = d.addPermission;
  e.updatePermission = d.updatePermission;
  e.deletePermission = d.deletePermission;
  e.removed = d.removed;
  return e;
}

// The object ids of the records of T whose transDate lies in [from, to], by date ascending.
template <class T>
std::vector<RecordId> datedInRange(std::int64_t from, std::int64_t to) {
  dbDateTime first, last;
  // The bounds are cut down to int4 stamps; the range includes both ends.
  first.stamp = static_cast<int4>(from);
  last.stamp = static_cast<int4>(to);
  dbQuery q;
  q.appendFragment(dbDateTime::rangeCondition("transDate", first, last)).appendText("order by transDate.stamp");
  std::vector<RecordId> out;
  vexalCursor<T> c;
  // A select that matches nothing returns 0, and the do-while is skipped, giving an empty list.
  if (c.selectByQuery(q) > 0) {
    do out.push_back(c.currentOid);
    while (c.next());
  }
  return out;
}

template <class T>
HistoryCount countDated(vexalDatabase& db, std::int64_t from, std::int64_t to) {
  HistoryCount n;
  n.all = static_cast<int>(rowCount(db, &T::dbDescriptor));
  // `all` counts every row of T; `in` counts only the rows whose date lies in the range.
  n.in = static_cast<int>(datedInRange<T>(from, to).size());
  return n;
}

template <class Line, class T>
void removeLines(vexalDatabase& db, const T& lines) {
  for (size_t i = 0; i < lines.length(); ++i) {
    oid_t line = (*lines.at(i)).getOid();
    // References that no longer point at a valid object are skipped, so that a line already gone
    // does not stop the order's removal.
    if (db.isValidObjectId(line)) db.removeRecord(&Line::dbDescriptor, line);
  }
}

}  // namespace

std::string DatabaseRecords::shopName() { return readShopData(db_).shopName; }

void DatabaseRecords::storeShopName(const std::string& name) { ::storeShopName(db_, name); }

int DatabaseRecords::dataLevel() { return readShopData(db_).dataLevel; }

void DatabaseRecords::setDataLevel(int level) { storeDataLevel(db_, level); }

void DatabaseRecords::upgradeStep(int step, int year) { upgrade::applyStep(db_, *this, step, year); }

std::vector<EmployeeData> DatabaseRecords::employees() {
  std::vector<EmployeeData> out;
  forEachRow<Employee>(db_, [&](oid_t id, const Employee& e) { out.push_back(employeeData(id, e)); });
  return out;
}

std::vector<EmployeeData> DatabaseRecords::searchEmployees(std::optional<int> id, const std::string& nameFragment) {
  // With no number and no name fragment the whole table is returned unfiltered. For example, id 7
  // with fragment "Li" gives "id=7 and name like" plus the pattern.
  if (!id && nameFragment.empty()) return employees();
  std::int32_t number = id.value_or(0);
  dbQuery q;
  // The query is given the address of `number`, which is why it lives at function scope until
  // selectEmployees runs.
  if (id) q.appendText("id=").appendInt4(&number);
  if (!nameFragment.empty()) {
    q.appendText(id ? " and name like " : "name like ");
    q.bindPattern(nameFragment, dbQuery::matchContains);
  }
  return selectEmployees(q);
}

std::vector<EmployeeData> DatabaseRecords::selectEmployees(dbQuery& q) {
  std::vector<EmployeeData> out;
  vexalCursor<Employee> c;
  if (c.selectByQuery(q) > 0) {
    do {
      // The record is fetched explicitly before it is copied; the cursor position alone gives only
      // currentOid.
      c.fetchCurrent();
      out.push_back(employeeData(c.currentOid, c.record));
    } while (c.next());
  }
  return out;
}

std::vector<EmployeeData> DatabaseRecords::activeEmployees() {
  dbQuery q;
  q.appendText("removed=false");
  return selectEmployees(q);
}

std::optional<EmployeeData> DatabaseRecords::employee(RecordId oid) {
  // An object id of 0 never names a record, so it is answered without touching the database.
  if (oid == 0) return std::nullopt;
  vexalCursor<Employee> c;
  // An id that names no existing Employee gives nothing.
  if (c.moveToExisting(dbReference<Employee>(oid)) == nullptr) return std::nullopt;
  c.fetchCurrent();
  return employeeData(oid, c.record);
}

std::optional<EmployeeData> DatabaseRecords::employeeById(int id) {
  std::int32_t number = id;
  dbQuery q;
  q.appendText("id=").appendInt4(&number);
  std::vector<EmployeeData> found = selectEmployees(q);
  // When several employees share a number, the first one selected is returned.
  if (found.empty()) return std::nullopt;
  return found.front();
}

// The record's text pointers point into `e`, which outlives this call.
RecordId DatabaseRecords::insertEmployee(const EmployeeData& e) { return insertRecord(employeeRecord(e)).getOid(); }

void DatabaseRecords::updateEmployee(const EmployeeData& e) { update(db_, e.oid, employeeRecord(e)); }

// The record is removed without checking whether other records still name this employee.
void DatabaseRecords::removeEmployee(RecordId oid) { db_.removeRecord(&Employee::dbDescriptor, oid); }

namespace {
// True when some record of T names the employee in its `employee` field.
template <class T>
bool namesEmployee(const std::uint32_t& employee) {
  dbQuery q;
  q.appendText("employee=").appendReference(&employee, &Employee::dbDescriptor);
  vexalCursor<T> c;
  return c.selectByQuery(q) > 0;
}
}  // namespace

EmployeeReferences DatabaseRecords::employeeReferences(RecordId oid) {
  // The employee is passed as its object id, so three queries check whether any Stock, SaleOrder
  // or Cash record names it.
  const std::uint32_t employee = oid;
  return {namesEmployee<Stock>(employee), namesEmployee<SaleOrder>(employee), namesEmployee<Cash>(employee)};
}

SettingValues DatabaseRecords::setting() {
  Setting s;
  return firstRecord(db_, s) ? settingValuesOf(s) : SettingValues{};
}

void DatabaseRecords::storeSetting(const SettingValues& v) {
  Setting s;
  // When no Setting record exists, the values are applied to a default Setting and inserted.
  // Otherwise they overwrite the first record.
  oid_t id = firstRecord(db_, s);
  applySettingValues(s, v);
  if (id != 0)
    update(db_, id, s);
  else
    insertRecord(s);
}

bool DatabaseRecords::anyProduct() { return rowCount(db_, &Product::dbDescriptor) > 0; }

HistoryCount DatabaseRecords::countHistory(HistoryKind kind, std::int64_t from, std::int64_t to) {
  switch (kind) {
    case HistoryKind::PurchaseOrders: return countDated<PurchaseOrder>(db_, from, to);
    case HistoryKind::SaleOrders: return countDated<SaleOrder>(db_, from, to);
    case HistoryKind::StockCorrections: return countDated<Stock>(db_, from, to);
    case HistoryKind::Expenses: return countDated<Expense>(db_, from, to);
    case HistoryKind::CashEntries: return countDated<Cash>(db_, from, to);
  }
  return {};
}

std::vector<RecordId> DatabaseRecords::historyInRange(HistoryKind kind, std::int64_t from, std::int64_t to) {
  switch (kind) {
    case HistoryKind::PurchaseOrders: return datedInRange<PurchaseOrder>(from, to);
    case HistoryKind::SaleOrders: return datedInRange<SaleOrder>(from, to);
    case HistoryKind::StockCorrections: return datedInRange<Stock>(from, to);
    case HistoryKind::Expenses: return datedInRange<Expense>(from, to);
    case HistoryKind::CashEntries: return datedInRange<Cash>(from, to);
  }
  return {};
}

void DatabaseRecords::removeHistory(HistoryKind kind, const std::vector<RecordId>& oids) {
  for (RecordId id : oids) {
    switch (kind) {
      case HistoryKind::PurchaseOrders: {
        PurchaseOrder o;
        readLock(db_);
        // An order's line items are removed before the order itself, while the order's own list of
        // line references can still be read.
        db_.fetchRecord(&PurchaseOrder::dbDescriptor, id, &o);
        removeLines<PurchaseItem>(db_, o.purchaseItems);
        db_.removeRecord(&PurchaseOrder::dbDescriptor, id);
        break;
      }
      case HistoryKind::SaleOrders: {
        SaleOrder o;
        readLock(db_);
        db_.fetchRecord(&SaleOrder::dbDescriptor, id, &o);
        removeLines<SaleItem>(db_, o.saleItems);
        db_.removeRecord(&SaleOrder::dbDescriptor, id);
        break;
      }
      case HistoryKind::StockCorrections: db_.removeRecord(&Stock::dbDescriptor, id); break;
      case HistoryKind::Expenses: db_.removeRecord(&Expense::dbDescriptor, id); break;
      case HistoryKind::CashEntries: db_.removeRecord(&Cash::dbDescriptor, id); break;
    }
  }
}

namespace {
// Calls f(id, row) for each ColWidth row of the grid code, in stored order.
template <class F>
void forEachColWidth(int grid, F f) {
  std::int32_t code = grid;
  dbQuery q;
  q.appendText("type=").appendInt4(&code);
  vexalCursor<ColWidth> c;
  // All rows are collected before f runs, so that f's updates happen after the cursor walk has
  // ended.
  std::vector<std::pair<oid_t, ColWidth>> found;
  if (c.selectByQuery(q) > 0) {
    do {
      c.fetchCurrent();
      found.emplace_back(c.currentOid, c.record);
    } while (c.next());
  }
  for (auto& [id, row] : found) f(id, row);
}
}  // namespace

std::vector<int> DatabaseRecords::colWidths(int grid) {
  std::vector<int> widths;
  forEachColWidth(grid, [&](oid_t, const ColWidth& c) {
    // Rows with a negative column are ignored. Columns with no stored row are left at -1; for
    // example, rows for column 0 (width 80) and column 2 (width 120) give {80, -1, 120}.
    if (c.col < 0) return;
    if (static_cast<size_t>(c.col) >= widths.size()) widths.resize(c.col + 1, -1);
    // When a column has duplicate rows, the row met last wins.
    widths[c.col] = c.width;
  });
  return widths;
}

void DatabaseRecords::storeColWidths(int grid, const std::vector<int>& widths) {
  std::vector<bool> stored(widths.size(), false);
  forEachColWidth(grid, [&](oid_t id, ColWidth& c) {
    // Rows for columns beyond `widths` are kept unchanged.
    if (c.col < 0 || static_cast<size_t>(c.col) >= widths.size()) return;
    stored[c.col] = true;
    // A row whose width already matches is not rewritten. For example, widths {80, 90} with only
    // column 0 stored at 80 cause no update, and one insert for column 1.
    if (c.width == widths[c.col]) return;
    c.width = static_cast<int2>(widths[c.col]);
    update(db_, id, c);
  });
  for (size_t col = 0; col < widths.size(); ++col) {
    // Every column that had no stored row gets a new one.
    if (stored[col]) continue;
    ColWidth c;
    c.type = static_cast<int1>(grid);
    c.col = static_cast<int1>(col);
    c.width = static_cast<int2>(widths[col]);
    insertRecord(c);
  }
}

