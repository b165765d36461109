#pragma once
// DatabaseRecords: ShellRecords kept in the program's database file (the record types of model/).
//
// Lookups by a typed or stored value select with the value bound as a query parameter (a name
// fragment as a LIKE pattern whose own wildcards match themselves); no typed text ever becomes
// condition text. The shop name and the data level live in the one ShopRecord;
// the one-record tables (Setting, Config, POSReceiptSetup) use their first record.
// Every change belongs to the database's open transaction: whoever owns the database (the
// shell's ShellContext through its DatabaseSession) commits or rolls it back.

#include "shell/rules/shell_records.h"

class dbQuery;
class vexalDatabase;

class DatabaseRecords : public ShellRecords {
 public:
  explicit DatabaseRecords(vexalDatabase& db) : db_(db) {}

  std::string shopName() override;
  void storeShopName(const std::string& name) override;
  int dataLevel() override;
  void setDataLevel(int level) override;
  void upgradeStep(int step, int year) override;

  std::vector<EmployeeData> employees() override;
  std::vector<EmployeeData> activeEmployees() override;
  std::vector<EmployeeData> searchEmployees(std::optional<int> id, const std::string& nameFragment) override;
  std::optional<EmployeeData> employee(RecordId oid) override;
  std::optional<EmployeeData> employeeById(int id) override;
  RecordId insertEmployee(const EmployeeData& e) override;
  void updateEmployee(const EmployeeData& e) override;
  void removeEmployee(RecordId oid) override;
  EmployeeReferences employeeReferences(RecordId oid) override;

  SettingValues setting() override;
  void storeSetting(const SettingValues& v) override;
  bool anyProduct() override;

  HistoryCount countHistory(HistoryKind kind, std::int64_t from, std::int64_t to) override;
  std::vector<RecordId> historyInRange(HistoryKind kind, std::int64_t from, std::int64_t to) override;
  void removeHistory(HistoryKind kind, const std::vector<RecordId>& oids) override;

  std::vector<int> colWidths(int grid) override;
  void storeColWidths(int grid, const std::vector<int>& widths) override;

 private:
  std::vector<EmployeeData> selectEmployees(dbQuery& q);

  vexalDatabase& db_;
};
