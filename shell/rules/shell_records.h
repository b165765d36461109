#pragma once
// ShellRecords: the records the shell's windows read and write, behind one interface so that
// the windows and their rules do not depend on how the records are kept.
//
// Texts are code page 950 bytes. `barcode` of an employee holds the password hash
// (shell/password_hash.h), never a clear password. Typed texts reach the records only as values:
// no method takes condition text.
//
// Transactions: every change belongs to the open transaction of the store behind the records;
// the owner of that store commits or rolls it back (the shell: ShellContext).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/rules/setting_values.h"

using RecordId = std::uint32_t;  // object id; 0 = none

struct EmployeeData {
  RecordId oid = 0;
  int id = 0;
  std::string barcode;  // password hash
  std::string name;
  std::string hkid;
  std::string telephone;
  std::string address;
  std::string remark;
  std::int32_t permission = 0;
  std::int32_t addPermission = 0;
  std::int32_t updatePermission = 0;
  std::int32_t deletePermission = 0;
  bool removed = false;
};

// What names an employee (a named employee cannot be deleted).
struct EmployeeReferences {
  bool stock = false;
  bool sale = false;
  bool cash = false;
};

// The kinds of record the history clean-up counts and removes, in the grid's row order.
enum class HistoryKind { PurchaseOrders = 1, SaleOrders, StockCorrections, Expenses, CashEntries };

struct DatedRecord {
  RecordId oid = 0;
  std::int64_t stamp = -1;  // transDate
};

// The records of one kind: all of them, and those whose transDate lies in a range.
struct HistoryCount {
  int all = 0;
  int in = 0;
};

class ShellRecords {
 public:
  virtual ~ShellRecords() = default;

  // ---- start-up
  virtual std::string shopName() = 0;
  virtual void storeShopName(const std::string& name) = 0;  // as the settings window sets it
  virtual int dataLevel() = 0;
  virtual void setDataLevel(int level) = 0;
  // The work of one data-upgrade step (shell/data_upgrade.h); `year` is the current local year.
  virtual void upgradeStep(int step, int year) = 0;

  // ---- employees
  virtual std::vector<EmployeeData> employees() = 0;  // stored order, removed ones included
  virtual std::vector<EmployeeData> activeEmployees() = 0;  // removed=false, stored order
  // Matching the number (when given) and containing `nameFragment` (when not empty).
  virtual std::vector<EmployeeData> searchEmployees(std::optional<int> id, const std::string& nameFragment) = 0;
  virtual std::optional<EmployeeData> employee(RecordId oid) = 0;
  virtual std::optional<EmployeeData> employeeById(int id) = 0;
  virtual RecordId insertEmployee(const EmployeeData& e) = 0;
  virtual void updateEmployee(const EmployeeData& e) = 0;  // by e.oid
  virtual void removeEmployee(RecordId oid) = 0;
  virtual EmployeeReferences employeeReferences(RecordId oid) = 0;

  // ---- settings
  virtual SettingValues setting() = 0;
  virtual void storeSetting(const SettingValues& v) = 0;
  virtual bool anyProduct() = 0;

  // ---- history clean-up
  // The range is [from, to] in transDate stamps, both ends included.
  virtual HistoryCount countHistory(HistoryKind kind, std::int64_t from, std::int64_t to) = 0;
  // The records of the kind in the range, by transDate ascending (equal dates in stored order).
  virtual std::vector<RecordId> historyInRange(HistoryKind kind, std::int64_t from, std::int64_t to) = 0;
  // Removes the records (orders with their lines); nothing else changes.
  virtual void removeHistory(HistoryKind kind, const std::vector<RecordId>& oids) = 0;

  // ---- saved column widths of a grid code, by column (empty when none are stored; -1 for a
  // column without a stored width)
  virtual std::vector<int> colWidths(int grid) = 0;
  virtual void storeColWidths(int grid, const std::vector<int>& widths) = 0;
};
