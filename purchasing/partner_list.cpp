/*
 * Builds the customer and supplier list tables and refills their rows from partnerRows(), one row
 * per partner keyed by its record id.
 */
#include "purchasing/partner_list.h"

#include "model/cp950_text.h"
#include "purchasing/partners.h"
#include "common/number_rule.h"

namespace purchasing {

namespace {

// Both lists share the row height and the width of the hidden id column, so only their columns
// differ.
qb::GridTable listTable(std::vector<qb::GridTable::Column> columns) {
  qb::GridTable t(std::move(columns));
  t.setRowHeight(21);
  t.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return t;
}

}  // namespace

qb::GridTable customerTable() {
  return listTable({{"類別", 60},
                    {"編號", 60},
                    {"名稱", 200},
                    {"電話", 80},
                    {"電郵", 200},
                    {"總值分", 80, qb::SortKind::Number}});
}

void fillCustomerTable(const dbReference<CustomerCategory>& category, const std::string& idFragment,
                       const std::string& nameFragment, qb::GridTable& table) {
  using qb::utf8FromCp950;
  // The old rows are cleared first, so a filter with no match leaves an empty list rather than
  // stale rows.
  table.clearRows();
  for (const PartnerRow& r : partnerRows<Customer, CustomerCategory>(category, idFragment, nameFragment))
    table.addRow(r.oid, {utf8FromCp950(r.category), utf8FromCp950(r.id), utf8FromCp950(r.name),
                         utf8FromCp950(r.telephone), utf8FromCp950(r.email), qb::formatNumber(r.mark, -1)});
}

qb::GridTable supplierTable() {
  // Suppliers have a contact person column where customers have their spending.
  return listTable({{"類別", 60}, {"編號", 60}, {"名稱", 250}, {"聯絡人", 80}, {"電話", 80}, {"電郵", 150}});
}

void fillSupplierTable(const dbReference<SupplierCategory>& category, const std::string& idFragment,
                       const std::string& nameFragment, qb::GridTable& table) {
  using qb::utf8FromCp950;
  table.clearRows();
  for (const PartnerRow& r : partnerRows<Supplier, SupplierCategory>(category, idFragment, nameFragment))
    table.addRow(r.oid, {utf8FromCp950(r.category), utf8FromCp950(r.id), utf8FromCp950(r.name),
                         utf8FromCp950(r.person), utf8FromCp950(r.telephone), utf8FromCp950(r.email)});
}

}  // namespace purchasing
