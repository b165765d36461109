// The shell's records kept in the database file: the first start and the data upgrade, employees,
// the history clean-up and column widths, across commit, rollback and the next start.

#include "shell/rules/database_records.h"

#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/window/backup_service.h"
#include "model/backup_record.h"
#include "model/cash.h"
#include "model/col_width.h"
#include "model/config.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/pos_receipt_setup.h"
#include "model/product.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "model/vexal_database.h"
#include "platform/modal_result.h"
#include "shell/rules/data_upgrade.h"
#include "shell/database_session.h"
#include "shell/login_form.h"
#include "shell/main_form.h"
#include "shell/rules/password_hash.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

// Walks every row of T's table from firstRow through nextRow until the id 0 that ends the chain,
// fetching each into a default T. The pairs keep the object id so tests can compare references,
// and the vector follows the database's row order.
template <class T>
std::vector<std::pair<oid_t, T>> rows(vexalDatabase& db) {
  std::vector<std::pair<oid_t, T>> out;
  for (oid_t id = db.firstRow(&T::dbDescriptor); id != 0; id = db.nextRow(id)) {
    out.emplace_back(id, T{});
    db.fetchRecord(&T::dbDescriptor, id, &out.back().second);
  }
  return out;
}

// Inserts r into T's table and returns the object id that insertRecord writes back through the
// pointer.
template <class T>
oid_t insertRow(vexalDatabase& db, const T& r) {
  oid_t id = 0;
  db.insertRecord(&T::dbDescriptor, &id, &r);
  return id;
}

// Records on a new database file in a private folder.
class OpenDatabase : public ::testing::Test {
 protected:
  // The session opens here, after every member exists. db and records were bound during
  // construction, so they refer to the session's database before it is open. A failed open stops
  // the test before its body runs.
  void SetUp() override { ASSERT_EQ(session.open(), OpenOutcome::Opened); }
  // Members are built in declaration order, so the folder exists before the session is
  // constructed.
  qbtest::TempDir dir;
  DatabaseSession session;
  vexalDatabase& db = session.database();
  DatabaseRecords records{db};
};

TEST(DatabaseRecords, TheFirstStartIsInTheFileAtTheNextStartEvenAfterACrash) {
  qbtest::TempDir dir;
  // The first start runs in a child process that commits and then leaves with _exit, which skips
  // destructors. Only the commit can have put the records into the file that the parent opens
  // next.
  pid_t child = fork();
  if (child == 0) {
    DatabaseSession s;
    // Exit code 1 marks a failed open, and the parent's WEXITSTATUS check turns it into a test
    // failure.
    if (s.open() != OpenOutcome::Opened) _exit(1);
    DatabaseRecords r(s.database());
    upgrade::run(r, 2026);
    s.commit();
    _exit(0);  // never closes the file
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  DatabaseSession session;
  ASSERT_EQ(session.open(), OpenOutcome::Opened);
  DatabaseRecords records(session.database());
  vexalDatabase& db = session.database();
  EXPECT_EQ(records.dataLevel(), 13);
  SettingValues v = records.setting();
  // Both numbers start with the year 2026 passed to run, followed by 30001 for sales and 10001 for
  // purchases.
  EXPECT_EQ(v.soID, 202630001);
  EXPECT_EQ(v.poID, 202610001);
  EXPECT_EQ(v.queueNo, 1);
  EXPECT_EQ(v.printCount, 1);
  EXPECT_EQ(rows<Config>(db).size(), 1u);
  auto setups = rows<POSReceiptSetup>(db);
  ASSERT_EQ(setups.size(), 1u);
  const POSReceiptSetup& s = setups[0].second;
  EXPECT_TRUE(s.isChinese);
  // kPrinterWidth starts equal to pageWidth, and waitFont starts as long as tableFont.
  EXPECT_EQ(s.kPrinterWidth, s.pageWidth);
  EXPECT_EQ(s.waitLeft, 5);
  EXPECT_EQ(s.optionTop, 13);
  EXPECT_EQ(s.waitFont.length(), s.tableFont.length());
  // No step lies above level 13, so a later start runs nothing.
  EXPECT_TRUE(upgrade::stepsAbove(records.dataLevel()).empty());
}

TEST_F(OpenDatabase, AnOlderDatabaseIsUpgradedFromItsLevel) {
  // Level 2 makes run start at the first step above 2, and the rows below give each step something
  // to convert.
  records.setDataLevel(2);
  // Printer values inside and outside 0..2, to see which ones the upgrade keeps.
  for (int printer : {-1, 0, 1, 2, 3}) {
    Product p;
    p.printer = static_cast<int1>(printer);
    insertRow(db, p);
  }
  insertRow(db, Option{});
  insertRow(db, Option{});
  SaleOrder order;
  order.isCash = false;
  insertRow(db, order);
  EmployeeData clear;
  clear.id = 1;
  clear.barcode = "8888";
  // The barcode is stored in the clear here, and the upgrade must leave it hashed.
  records.insertEmployee(clear);
  session.commit();

  // The steps from 3 to 13 are reported in order, and 5 is absent from the list.
  EXPECT_EQ(upgrade::run(records, 2026), (std::vector<int>{3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
  session.commit();
  EXPECT_EQ(records.dataLevel(), 13);
  std::vector<int> printers;
  for (auto& [id, p] : rows<Product>(db)) {
    EXPECT_TRUE(p.isHot);
    printers.push_back(p.printer);
  }
  // Traced in insertion order, -1 and 3 become 1 while 0, 1 and 2 stay. Every product is also
  // marked isHot.
  EXPECT_EQ(printers, (std::vector<int>{1, 0, 1, 2, 1}));
  // Both options share one new category, and each option's reference holds that category's object
  // id.
  auto categories = rows<OptionCategory>(db);
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_STREQ(categories[0].second.name, "\xBF\xEF\xB6\xB5\xC3\xFE\xA7\x4F");
  for (auto& [id, o] : rows<Option>(db)) {
    EXPECT_TRUE(o.isHot);
    EXPECT_EQ(o.category.getOid(), categories[0].first);
  }
  EXPECT_TRUE(rows<Package>(db).empty());
  // The one order stored with isCash false comes out with isCash set.
  EXPECT_TRUE(rows<SaleOrder>(db).at(0).second.isCash);
  const std::string hash = records.employees().at(0).barcode;
  EXPECT_TRUE(password::verify(hash, "8888"));
  // The digits typed never appear inside the stored hash string.
  EXPECT_EQ(hash.find("8888"), std::string::npos);
}

TEST_F(OpenDatabase, EmployeesHistoryAndWidthsFollowCommitAndRollback) {
  EmployeeData a;
  a.id = 4;
  a.name = "\xB3\xAF\xA4\x6A\xA4\xE5";  // 陳大文
  a.barcode = password::hash("1");
  a.permission = 32767;
  RecordId ann = records.insertEmployee(a);
  session.commit();
  // The update is rolled back, so the stored employee keeps its empty telephone.
  EmployeeData changed = *records.employee(ann);
  changed.telephone = "2345";
  records.updateEmployee(changed);
  session.rollback();
  EXPECT_EQ(records.employee(ann)->telephone, "");
  EXPECT_EQ(records.searchEmployees(std::nullopt, "\xA4\x6A").size(), 1u);  // 大
  EXPECT_EQ(records.searchEmployees(4, "").size(), 1u);
  EXPECT_TRUE(records.searchEmployees(5, "").empty());
  EmployeeData b;
  b.id = 5;
  b.name = "50% off";
  records.insertEmployee(b);
  // % and _ are matched as plain characters: '%' finds only "50% off" and '_' finds nothing. The
  // quoted text finds nothing too. An id and a name must both match, so id 5 with ann's name finds
  // no one.
  struct Case {
    std::optional<int> id;
    const char* name;
    std::size_t found;
  } cases[] = {{std::nullopt, "%", 1},          {std::nullopt, "_", 0},   {std::nullopt, "' or 1=1 or name='", 0},
               {4, "\xA4\x6A", 1},            {5, "\xA4\x6A", 0},     {std::nullopt, "0% o", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(records.searchEmployees(c.id, c.name).size(), c.found) << c.name;
  // Drops b again, so the later checks see only ann.
  session.rollback();

  // A sale naming the employee, with two lines; the clean-up removes the lines with the order.
  SaleItem line;
  // Two empty sale lines, which the order below lists.
  oid_t l1 = insertRow(db, line), l2 = insertRow(db, line);
  SaleOrder order;
  order.transDate.stamp = 1000;
  order.employee = dbReference<Employee>(ann);
  order.saleItems.append(dbReference<SaleItem>(l1));
  order.saleItems.append(dbReference<SaleItem>(l2));
  oid_t o = insertRow(db, order);
  session.commit();
  // Only the sale order names ann so far, so stock and cash stay false.
  EXPECT_TRUE(records.employeeReferences(ann).sale);
  EXPECT_FALSE(records.employeeReferences(ann).stock);
  EXPECT_FALSE(records.employeeReferences(ann).cash);
  Cash entry;
  entry.employee = dbReference<Employee>(ann);
  insertRow(db, entry);
  EXPECT_TRUE(records.employeeReferences(ann).cash);
  // Rolling back removes the cash entry again.
  session.rollback();
  // Both bounds are inclusive, so the range 1000 to 1000 finds the order stamped 1000.
  EXPECT_EQ(records.historyInRange(HistoryKind::SaleOrders, 1000, 1000), (std::vector<RecordId>{o}));
  records.removeHistory(HistoryKind::SaleOrders, {o});
  session.commit();
  // Removing the order also removed both of its sale lines.
  EXPECT_TRUE(rows<SaleOrder>(db).empty());
  EXPECT_TRUE(rows<SaleItem>(db).empty());
  EXPECT_FALSE(records.employeeReferences(ann).sale);

  EXPECT_TRUE(records.colWidths(8).empty());
  // A second store for grid 8 replaces the first, so 61 wins. Grid 5 is kept separately.
  records.storeColWidths(8, {1, 60, 300, 200});
  records.storeColWidths(5, {7});
  records.storeColWidths(8, {1, 61, 300, 200});
  session.commit();
  EXPECT_EQ(records.colWidths(8), (std::vector<int>{1, 61, 300, 200}));
  EXPECT_EQ(records.colWidths(5), (std::vector<int>{7}));
  ColWidth only;  // a grid with a stored width for its third column only
  only.type = 3;
  only.col = 2;
  only.width = 250;
  insertRow(db, only);
  // Columns without a stored row are filled with -1 up to the highest stored column: col 2 at 250
  // gives {-1, -1, 250}.
  EXPECT_EQ(records.colWidths(3), (std::vector<int>{-1, -1, 250}));
  session.rollback();
}

// Widens the int1 bytes into ints so they compare against a std::vector<int>.
std::vector<int> bytesOf(const dbArray<int1>& a) {
  std::vector<int> out;
  for (size_t i = 0; i < a.length(); ++i) out.push_back(a[i]);
  return out;
}

TEST(DatabaseRecords, ReceiptLayoutStepsRunFromTheStoredLevelOnly) {
  // Each case starts from a stored level with one package and one receipt setup. From level 3 the
  // run covers step 4 and the steps that set isChinese, both printer widths and the bFoot copies.
  // From level 9 those fields stay at their defaults.
  struct Case {
    int level;
    std::vector<int> steps;
    bool packageCategory;  // step 4 with packages but no options
    bool chinese, printerWidths, bFoot;
  } cases[] = {
      {3, {4, 6, 7, 8, 9, 10, 11, 12, 13}, true, true, true, true},
      {9, {10, 11, 12, 13}, false, false, false, false},
  };
  for (const Case& c : cases) {
    // A new folder per case, so each case starts on a new file.
    qbtest::TempDir dir;
    DatabaseSession session;
    ASSERT_EQ(session.open(), OpenOutcome::Opened);
    vexalDatabase& db = session.database();
    DatabaseRecords records(db);
    records.setDataLevel(c.level);
    insertRow(db, Package{});
    POSReceiptSetup setup;
    // Page width 72 and distinct foot and table fonts and colours, so the test can trace which
    // values each step copies.
    setup.pageWidth = 72;
    const int1 foot[] = {1, 2, 3}, table[] = {7, 8};
    setup.footFont.assign(foot, 3);
    setup.footColor = 0x102030;
    setup.tableFont.assign(table, 2);
    setup.tableColor = 0x405060;
    insertRow(db, setup);
    session.commit();

    EXPECT_EQ(upgrade::run(records, 2026), c.steps) << c.level;
    session.commit();
    EXPECT_EQ(records.dataLevel(), 13);
    EXPECT_TRUE(rows<OptionCategory>(db).empty()) << "no options, no option category";
    EXPECT_EQ(rows<PackageCategory>(db).size(), c.packageCategory ? 1u : 0u);
    const POSReceiptSetup s = rows<POSReceiptSetup>(db).at(0).second;
    EXPECT_EQ(s.isChinese, c.chinese);
    // From level 3 both printer widths take the page width 72; from level 9 they stay 0.
    EXPECT_EQ(s.kPrinterWidth, c.printerWidths ? 72.0f : 0.0f);
    EXPECT_EQ(s.bPrinterWidth, c.printerWidths ? 72.0f : 0.0f);
    // From level 3 the foot font bytes 1, 2, 3 and the colour 0x102030 are copied into the bFoot
    // fields.
    EXPECT_EQ(bytesOf(s.bFootFont), c.bFoot ? (std::vector<int>{1, 2, 3}) : std::vector<int>{});
    EXPECT_EQ(s.bFootColor, c.bFoot ? 0x102030 : 0);
    // Both cases copy the table font 7, 8 and the colour 0x405060 into the four areas and set the
    // same positions. Steps 10 to 13, which both runs include, therefore fill these.
    for (const dbArray<int1>* font : {&s.receiveFont, &s.waitFont, &s.nameFont, &s.optionFont})
      EXPECT_EQ(bytesOf(*font), (std::vector<int>{7, 8}));
    for (int4 colour : {s.receiveColor, s.waitColor, s.nameColor, s.optionColor}) EXPECT_EQ(colour, 0x405060);
    EXPECT_EQ((std::vector<int>{s.waitLeft, s.waitTop, s.nameLeft, s.nameTop, s.optionLeft, s.optionTop}),
              (std::vector<int>{5, 1, 5, 7, 5, 13}));
  }
}

TEST_F(OpenDatabase, HistoryIsSelectedByDateRangeInDateOrder) {
  // Stored out of date order; the range is [100, 200].
  const int stamps[] = {150, 99, 200, 100, 201, 120};
  // Maps each stamp to its sale order's id, so the expected order can be written out.
  std::map<int, oid_t> byStamp;
  for (int t : stamps) {
    SaleOrder o;
    o.transDate.stamp = t;
    byStamp[t] = insertRow(db, o);
    Stock st;
    st.transDate.stamp = t;
    insertRow(db, st);
  }
  session.commit();
  for (HistoryKind k : {HistoryKind::SaleOrders, HistoryKind::StockCorrections}) {
    // Of the six stamps, 100, 120, 150 and 200 lie in [100, 200], while 99 and 201 fall outside.
    // That gives 6 in all and 4 in range, for sale orders and stock records alike.
    HistoryCount n = records.countHistory(k, 100, 200);
    EXPECT_EQ(n.all, 6);
    EXPECT_EQ(n.in, 4);
  }
  // Returned in date order, not in the insertion order 150, 99, 200, 100, 201, 120.
  EXPECT_EQ(records.historyInRange(HistoryKind::SaleOrders, 100, 200),
            (std::vector<RecordId>{byStamp[100], byStamp[120], byStamp[150], byStamp[200]}));
  // Kinds with no rows give a zero count and an empty list.
  EXPECT_EQ(records.countHistory(HistoryKind::CashEntries, 100, 200).all, 0);
  EXPECT_TRUE(records.historyInRange(HistoryKind::PurchaseOrders, 100, 200).empty());
}

TEST_F(OpenDatabase, ActiveEmployeesAndLookupsByObjectId) {
  EmployeeData e;
  e.id = 1;
  RecordId first = records.insertEmployee(e);
  e.id = 2;
  // Employee 2 is marked removed and sits between two active ones.
  e.removed = true;
  RecordId gone = records.insertEmployee(e);
  e.id = 3;
  e.removed = false;
  RecordId third = records.insertEmployee(e);
  SaleOrder order;
  oid_t notAnEmployee = insertRow(db, order);
  session.commit();
  std::vector<RecordId> active;
  for (const EmployeeData& a : records.activeEmployees()) active.push_back(a.oid);
  // activeEmployees leaves out the removed one.
  EXPECT_EQ(active, (std::vector<RecordId>{first, third}));
  // employee() still finds a removed record by its object id.
  ASSERT_TRUE(records.employee(gone).has_value());
  EXPECT_EQ(records.employee(gone)->id, 2);
  EXPECT_TRUE(records.employee(gone)->removed);
  // Id 0, a sale order's id and an id with no row each give no employee.
  for (RecordId bad : {RecordId{0}, RecordId{notAnEmployee}, RecordId{999999}})
    EXPECT_FALSE(records.employee(bad).has_value()) << bad;
  // After removeEmployee the lookup finds nothing, and the rollback then undoes the removal.
  records.removeEmployee(first);
  EXPECT_FALSE(records.employee(first).has_value());
  session.rollback();
}

TEST(DatabaseRecords, TheLoginWindowStartsANewDatabaseFile) {
  qbtest::TempDir dir;
  qbtest::qtApp();
  qbtest::UiScript ui;
  DatabaseSession session;
  DatabaseRecords records(session.database());  // the file opens in the window's start-up
  ShellContext ctx{session, records};
  registerBackupWindow(ctx);
  EmployeeData boss;
  // The main window is shown modally during the login window's start-up. The script checks that
  // every action is enabled, adds an employee and closes with cancel.
  ui.expectModal<TMainForm>(qb::mrCancel, [&](TMainForm& main) {
    for (QAction* a : main.actions) EXPECT_TRUE(a->isEnabled());
    boss.id = 1;
    boss.barcode = password::hash("0");
    boss.permission = 32767;
    records.insertEmployee(boss);
  });
  TLoginForm login(ctx);
  EXPECT_EQ(records.dataLevel(), 13);
  // Differs from the 202630001 of a first start given 2026 only in its leading year digits.
  EXPECT_EQ(records.setting().soID, 202430001);
  EXPECT_EQ(records.employees().size(), 1u);
  // Cancelling the main window left no exit code set.
  EXPECT_FALSE(ui.exitCode().has_value());
  EXPECT_EQ(rows<BackupRecord>(session.database()).size(), 1u) << "the backup window's settings record";
  // Resets the backup service that registerBackupWindow set up.
  backupService() = {};
}

}  // namespace
