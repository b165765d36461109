/*
 * Stores and deletes manual stock corrections, lists them with their product and employee, and
 * builds the correction grid. storeCorrection and deleteCorrection first adjust the product's
 * stock by the stock cost rules, then insert or remove the Stock record, all through writable
 * cursors and without committing. corrections runs a date-range query with at most one bound LIKE
 * filter and gathers plain rows, which fillCorrectionTable turns into UTF-8 cells keyed by the
 * record's object id. productCaptions reads the first setting record, and correctionTable uses its
 * number caption as a column title.
 */
#include "purchasing/stock_corrections.h"

#include "engine286/date_time.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/cp950_text.h"
#include "model/date_conversion.h"
#include "model/employee.h"
#include "model/number_lookup.h"
#include "model/stock_cost.h"
#include "model/vexal_cursor.h"
#include "common/number_rule.h"

namespace purchasing {

// The record is taken by value so that its averagePrice can be filled in before insertion. If the
// product no longer exists, the stock is not touched and the record is still inserted with the
// average price it arrived with.
dbReference<Stock> storeCorrection(Stock record) {
  vexalCursor<Product> p(cursorWritable);
  Product* product = p.moveToExisting(record.product);
  if (product != nullptr) {
    qb::stock::setStock(*product, qb::stock::correct(qb::stock::stockOf(*product), record.quantity));
    // This is the average cost after the correction, narrowed to real4 for the record.
    record.averagePrice = static_cast<real4>(product->averagePrice);
    p.storeCurrent();
  }
  return insertRecord(record);
}

bool deleteCorrection(const dbReference<Stock>& correction) {
  vexalCursor<Stock> s(cursorWritable);
  Stock* record = s.moveToExisting(correction);
  // A correction that no longer exists leaves every stock unchanged.
  if (record == nullptr) return false;
  vexalCursor<Product> p(cursorWritable);
  // A missing product does not prevent the record from being removed.
  if (Product* product = p.moveToExisting(record->product)) {
    qb::stock::setStock(*product,
                        qb::stock::deleteCorrection(qb::stock::stockOf(*product), record->quantity, product->purchasePrice));
    p.storeCurrent();
  }
  s.removeCurrent();
  return true;
}

std::vector<CorrectionRow> corrections(std::int32_t from, std::int32_t to, const std::string& idFilter,
                                       const std::string& nameFilter) {
  // Both ends are declared before the query so they outlive it while the range condition refers to
  // them.
  dbDateTime first(from), last(to);
  dbQuery q;
  q.appendFragment(dbDateTime::rangeCondition("transDate", first, last));
  // A non-empty name filter wins, and the id filter is then ignored.
  if (!nameFilter.empty()) {
    q.appendText(" and product.name like ").bindPattern(nameFilter, dbQuery::matchContains);
  } else if (!idFilter.empty()) {
    q.appendText(" and product.id like ").bindPattern(idFilter, dbQuery::matchContains);
  }
  q.appendText(" order by transDate.stamp desc");

  std::vector<CorrectionRow> rows;
  vexalCursor<Stock> s;
  vexalCursor<Product> p;
  vexalCursor<Employee> e;
  if (s.selectByQuery(q) > 0) {
    do {
      s.fetchCurrent();
      CorrectionRow r;
      r.ref = s.currentReference();
      r.stamp = s.record.transDate.stamp;
      r.remark = s.record.remark;
      r.quantity = s.record.quantity;
      r.averagePrice = s.record.averagePrice;
      // Without an employee the row's employee cell stays empty. Without a product the id and name
      // stay empty and the stock stays 0.
      if (const Employee* emp = e.moveToExisting(s.record.employee)) {
        r.hasEmployee = true;
        r.employeeId = emp->id;
      }
      if (const Product* prod = p.moveToExisting(s.record.product)) {
        r.productId = prod->id;
        r.productName = prod->name;
        r.stock = prod->totalQuantity;
      }
      rows.push_back(std::move(r));
    } while (s.next());
  }
  return rows;
}

dbReference<Product> productByNumber(const std::string& number) {
  vexalCursor<Product> p;
  // When several products match, the current record after the selection is returned; with no match
  // the result is a null reference.
  if (p.selectByQuery(byTextNumber<Product>(number)) > 0) return p.currentReference();
  return {};
}

}  // namespace purchasing

#include "model/setting.h"

namespace purchasing {

qb::GridTable correctionTable() {
  using qb::SortKind;
  // The caption is read from the settings each time the table is built.
  const std::string caption = productCaptions().productID;
  qb::GridTable t({{"日期", 65},
                   {"員工", 50, SortKind::Number},
                   {caption.empty() ? "編號" : qb::utf8FromCp950(caption), 100},
                   {"貨品名稱", 180},
                   {"備註", 140},
                   {"加減", 50, SortKind::Number},
                   {"價格", 50, SortKind::Number},
                   {"現存", 50, SortKind::Number}});
  t.setRowHeight(21);
  t.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return t;
}

void fillCorrectionTable(const std::vector<CorrectionRow>& rows, qb::GridTable& table) {
  table.clearRows();
  // The recorded average price is shown through formatQuantity, like the quantity and the stock.
  for (const CorrectionRow& r : rows)
    table.addRow(r.ref.getOid(), {qb::utf8FromCp950(formatDbDate(dbDateTime(r.stamp))),
                                  r.hasEmployee ? std::to_string(r.employeeId) : std::string(),
                                  qb::utf8FromCp950(r.productId), qb::utf8FromCp950(r.productName),
                                  qb::utf8FromCp950(r.remark), qb::formatQuantity(r.quantity),
                                  qb::formatQuantity(r.averagePrice), qb::formatQuantity(r.stock)});
}

ProductCaptions productCaptions() {
  vexalCursor<Setting> s;
  ProductCaptions c;
  // Only the first setting record is read; with none, both captions stay empty.
  if (s.selectAll() > 0) {
    s.fetchCurrent();
    c.productID = s.record.productID;
    c.productUnit = s.record.productUnit;
  }
  return c;
}

}  // namespace purchasing
