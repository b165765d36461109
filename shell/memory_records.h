#pragma once
// MemoryRecords: ShellRecords kept in the process's memory, with commit and rollback, for the
// tests of the shell's windows (their data seeded and observed through state()). The program keeps
// its records in the database file (shell/database_records.h).

#include <map>
#include <vector>

#include "shell/rules/shell_records.h"

class MemoryRecords : public ShellRecords {
 public:
  struct State {
    std::string shopName;
    int dataLevel = 0;
    bool configExists = false;
    double cash = 0;
    bool receiptSetupExists = false;
    std::optional<SettingValues> setting;
    std::vector<EmployeeData> employees;
    int products = 0;
    std::map<HistoryKind, std::vector<DatedRecord>> history;
    // Which employees are named by stock corrections, sales and cash-book entries.
    std::vector<RecordId> stockEmployees, saleEmployees, cashEmployees;
    std::map<int, std::vector<int>> colWidths;
    std::vector<int> stepsRun;  // upgrade steps whose work ran, in order
    RecordId nextOid = 8194;
  };

  State& state() { return state_; }
  const State& committed() const { return committed_; }
  int commitCount() const { return commits_; }
  int rollbackCount() const { return rollbacks_; }
  RecordId newOid() { return state_.nextOid++; }

  std::string shopName() override { return state_.shopName; }
  int dataLevel() override { return state_.dataLevel; }
  void setDataLevel(int level) override { state_.dataLevel = level; }
  void upgradeStep(int step, int year) override;

  std::vector<EmployeeData> employees() override { return state_.employees; }
  std::vector<EmployeeData> activeEmployees() override;
  std::vector<EmployeeData> searchEmployees(std::optional<int> id, const std::string& nameFragment) override;
  std::optional<EmployeeData> employee(RecordId oid) override;
  std::optional<EmployeeData> employeeById(int id) override;
  RecordId insertEmployee(const EmployeeData& e) override;
  void updateEmployee(const EmployeeData& e) override;
  void removeEmployee(RecordId oid) override;
  EmployeeReferences employeeReferences(RecordId oid) override;

  SettingValues setting() override { return state_.setting.value_or(SettingValues{}); }
  void storeSetting(const SettingValues& v) override { state_.setting = v; }
  bool anyProduct() override { return state_.products > 0; }

  HistoryCount countHistory(HistoryKind kind, std::int64_t from, std::int64_t to) override;
  std::vector<RecordId> historyInRange(HistoryKind kind, std::int64_t from, std::int64_t to) override;
  void removeHistory(HistoryKind kind, const std::vector<RecordId>& oids) override;

  std::vector<int> colWidths(int grid) override;
  void storeColWidths(int grid, const std::vector<int>& widths) override { state_.colWidths[grid] = widths; }

  void commit() override {
    committed_ = state_;
    ++commits_;
  }
  void rollback() override {
    state_ = committed_;
    ++rollbacks_;
  }

 private:
  State state_;
  State committed_;
  int commits_ = 0;
  int rollbacks_ = 0;
};
