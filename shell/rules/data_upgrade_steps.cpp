/*
 * Carries out the work of each upgrade step on the database, one case for each step number, inside
 * the open transaction and without committing. The receipt-layout steps go through
 * changeReceiptSetup, which reads the first POSReceiptSetup record, changes it and updates it in
 * place. The row-wide steps walk every record of a table with forEachRow. Step 13 does not touch
 * the database directly: it reads and writes employees through ShellRecords.
 */
#include "shell/rules/data_upgrade_steps.h"

#include "engine286/insert_record.h"
#include "model/config.h"
#include "model/first_start_settings.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/pos_receipt_setup.h"
#include "model/product.h"
#include "model/receipt_design_values.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "shell/rules/data_upgrade.h"
#include "shell/rules/record_access.h"

namespace upgrade {

namespace {

using namespace records_access;

// Changes the one POSReceiptSetup record, when it exists.
template <class F>
void changeReceiptSetup(vexalDatabase& db, F f) {
  POSReceiptSetup setup;
  // A database with no receipt setup record is left as it is; f is not called.
  if (oid_t id = firstRecord(db, setup)) {
    f(setup);
    update(db, id, setup);
  }
}

}  // namespace

void applyStep(vexalDatabase& db, ShellRecords& records, int step, int year) {
  switch (step) {
    case kFirstStartStep: {
      Config config;
      // Step 2 inserts one record into each of Config, Setting and POSReceiptSetup. Only Setting's
      // first-start values depend on `year`.
      setFirstStartConfig(config);
      insertRecord(config);
      Setting setting;
      setFirstStartSetting(setting, year);
      insertRecord(setting);
      POSReceiptSetup setup;
      setReceiptDesignValues(setup, -1);
      insertRecord(setup);
      break;
    }
    case 3: {
      forEachRow<Product>(db, [&](oid_t id, Product& p) {
        p.isHot = true;
        update(db, id, p);
      });
      forEachRow<Option>(db, [&](oid_t id, Option& o) {
        o.isHot = true;
        update(db, id, o);
      });
      Setting setting;
      // Only an existing Setting record gets its queue number reset; none is created here.
      if (oid_t id = firstRecord(db, setting)) {
        setting.queueNo = 1;
        update(db, id, setting);
      }
      break;
    }
    case 4: {
      // A category is created only when the table has rows. It is inserted first, so that each row
      // can then refer to it.
      if (rowCount(db, &Option::dbDescriptor) > 0) {
        OptionCategory category;
        category.name = "\xBF\xEF\xB6\xB5\xC3\xFE\xA7\x4F";  // 選項類別
        dbReference<OptionCategory> ref = insertRecord(category);
        forEachRow<Option>(db, [&](oid_t id, Option& o) {
          o.category = ref;
          update(db, id, o);
        });
      }
      // Packages get their own category in the same way.
      if (rowCount(db, &Package::dbDescriptor) > 0) {
        PackageCategory category;
        category.name = "\xAE\x4D\xC0\x5C\xC3\xFE\xA7\x4F";  // 套餐類別
        dbReference<PackageCategory> ref = insertRecord(category);
        forEachRow<Package>(db, [&](oid_t id, Package& p) {
          p.category = ref;
          update(db, id, p);
        });
      }
      break;
    }
    case 6:
      changeReceiptSetup(db, [](POSReceiptSetup& s) { s.isChinese = true; });
      break;
    case 7:
      // Both printer widths take the page width, so older layouts keep their width on every
      // printer.
      changeReceiptSetup(db, [](POSReceiptSetup& s) { s.kPrinterWidth = s.bPrinterWidth = s.pageWidth; });
      break;
    case 8:
      changeReceiptSetup(db, [](POSReceiptSetup& s) {
        s.bFootFont = s.footFont;
        s.bFootColor = s.footColor;
      });
      break;
    case 9:
      forEachRow<Product>(db, [&](oid_t id, Product& p) {
        // Only printer numbers from 0 to 2 are kept. For example, 5 or -1 become 1, while 2 is
        // kept and its row is not rewritten.
        if (p.printer < 0 || p.printer > 2) {
          p.printer = 1;
          update(db, id, p);
        }
      });
      // Every stored sale is marked cash, with no condition on the sale.
      forEachRow<SaleOrder>(db, [&](oid_t id, SaleOrder& o) {
        o.isCash = true;
        update(db, id, o);
      });
      break;
    case 11:
      changeReceiptSetup(db, [](POSReceiptSetup& s) {
        s.receiveFont = s.tableFont;
        s.receiveColor = s.tableColor;
      });
      break;
    case 12:
      changeReceiptSetup(db, [](POSReceiptSetup& s) {
        // Waiting, name and option text take the table's font and colour. Their positions are set
        // to fixed starting values.
        s.waitFont = s.nameFont = s.optionFont = s.tableFont;
        s.waitColor = s.nameColor = s.optionColor = s.tableColor;
        s.waitLeft = 5;
        s.waitTop = 1;
        s.nameLeft = 5;
        s.nameTop = 7;
        s.optionLeft = 5;
        s.optionTop = 13;
      });
      break;
    case kPasswordHashStep:
      // Only the employees whose password was actually converted are written back.
      for (EmployeeData& d : records.employees()) {
        if (hashClearPassword(d)) records.updateEmployee(d);
      }
      break;
    // Step 10, and any number without a case, does nothing.
    default:  // 10: only its number
      break;
  }
}

}  // namespace upgrade
