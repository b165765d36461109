/*
 * Lists the table descriptors of all thirty-one record types in one vector that is built on first
 * use. Because every descriptor's address is taken here, the reference reaches each type's own
 * source file, together with its DB_REGISTER. In the list, each item or category type stands
 * before the type built from it: PackageItem before Package, PurchaseItem before PurchaseOrder,
 * and each category before its records.
 */
#include "model/record_types.h"

#include "model/backup_record.h"
#include "model/business_time.h"
#include "model/cash.h"
#include "model/col_width.h"
#include "model/config.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/employee.h"
#include "model/expense.h"
#include "model/expense_category.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/pos_receipt_setup.h"
#include "model/print_preview_setup.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/receipt_printers.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "model/shop_record.h"
#include "model/stock.h"
#include "model/supplier.h"
#include "model/supplier_category.h"
#include "model/unit.h"
#include "model/vexal_exception.h"

const std::vector<dbTableDescriptor*>& recordTables() {
  // A function-local static, so C++11 builds it exactly once, on the first call, even when several
  // threads make that first call at the same time.
  static const std::vector<dbTableDescriptor*> tables = {
      &ProductCategory::dbDescriptor,
      &Unit::dbDescriptor,
      &Product::dbDescriptor,
      &OptionCategory::dbDescriptor,
      &Option::dbDescriptor,
      &PackageCategory::dbDescriptor,
      &PackageItem::dbDescriptor,
      &Package::dbDescriptor,
      &SaleItem::dbDescriptor,
      &SaleOrder::dbDescriptor,
      &PurchaseItem::dbDescriptor,
      &PurchaseOrder::dbDescriptor,
      &Stock::dbDescriptor,
      &SupplierCategory::dbDescriptor,
      &Supplier::dbDescriptor,
      &CustomerCategory::dbDescriptor,
      &Customer::dbDescriptor,
      &Employee::dbDescriptor,
      &ExpenseCategory::dbDescriptor,
      &Expense::dbDescriptor,
      &Cash::dbDescriptor,
      &Setting::dbDescriptor,
      &POSReceiptSetup::dbDescriptor,
      &BusinessTime::dbDescriptor,
      &BackupRecord::dbDescriptor,
      &PrintPreviewSetup::dbDescriptor,
      &ShopRecord::dbDescriptor,
      &Config::dbDescriptor,
      &ColWidth::dbDescriptor,
      &VexalException::dbDescriptor,
      &ReceiptPrinters::dbDescriptor,
  };
  // Every caller gets a reference to the same vector, which lives until the program exits.
  return tables;
}

// The result is discarded; the call only forces the vector to be built, and the address list
// inside it is what pulls every registration into the link.
void registerRecordTypes() { (void)recordTables(); }
