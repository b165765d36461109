#pragma once
// The tables of the customer and supplier lists (purchasing/partners.h holds their rows).
//
// Customers: 類別, 編號, 名稱, 電話, 電郵, 總值分 (the spending, as many decimals as it has);
// suppliers: 類別, 編號, 名稱, 聯絡人, 電話, 電郵. Row height 21, the hidden id column 1 pixel. A
// fill replaces the rows by the partners of the category (all with a null one) whose number and
// name contain the fragments (code page 950, bound as patterns), one row each with the partner's
// record id, texts converted to UTF-8.

#include <string>

#include "engine286/reference.h"
#include "model/customer_category.h"
#include "model/supplier_category.h"
#include "common/grid_table.h"

namespace purchasing {

qb::GridTable customerTable();
void fillCustomerTable(const dbReference<CustomerCategory>& category, const std::string& idFragment,
                       const std::string& nameFragment, qb::GridTable& table);

qb::GridTable supplierTable();
void fillSupplierTable(const dbReference<SupplierCategory>& category, const std::string& idFragment,
                       const std::string& nameFragment, qb::GridTable& table);

}  // namespace purchasing
