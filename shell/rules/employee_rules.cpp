/*
 * Applies the rules for employees around login and the employee list, working on lists read from
 * ShellRecords. Logging in finds the first employee whose stored password matches the typed one;
 * loginRefusal() then decides whether that employee may enter. Password matching and re-tagging
 * are left to password::. The refusal checks keep at least one active employee who holds both the
 * login and the employee rights, through edits and deletes alike. The list table parses the typed
 * number itself and passes both filters to searchEmployees.
 */
#include "shell/rules/employee_rules.h"

#include <charconv>

#include "model/cp950_text.h"
#include "shell/rules/password_hash.h"
#include "shell/rules/rights.h"

namespace employees {

std::optional<EmployeeData> findByPassword(const std::vector<EmployeeData>& all, const std::string& typed) {
  // Employees are checked in list order; the first whose password matches wins.
  for (const EmployeeData& e : all)
    if (password::matches(e.barcode, typed)) return e;
  return std::nullopt;
}

std::optional<EmployeeData> findLogin(ShellRecords& records, const std::string& typed) {
  std::optional<EmployeeData> found = findByPassword(records.employees(), typed);
  // A stored password that needs a tag is rewritten with the typed text and stored at once, on the
  // same login.
  if (found && password::needsTag(found->barcode)) {
    found->barcode = password::withTag(found->barcode, typed);
    records.updateEmployee(*found);
  }
  return found;
}

qb::GridTable employeeListTable(ShellRecords& records, const std::string& idText, const std::string& nameFragment) {
  qb::GridTable table({{"編號", 60, qb::SortKind::Number}, {"名稱", 300}, {"電話", 200}});
  table.setRowHeight(21);
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  std::optional<int> number;
  const std::size_t first = idText.find_first_not_of(' ');
  // The number text is trimmed of spaces; text that is all spaces means no number filter.
  if (first != std::string::npos) {
    const std::string t = idText.substr(first, idText.find_last_not_of(' ') - first + 1);
    int n = 0;
    // from_chars rejects a leading '+', so one is skipped unless a '-' follows it. For example, "
    // +12 " gives 12, while "+-3" and "12a" give a table with no rows.
    const char* begin = t.data() + (t.size() > 1 && t[0] == '+' && t[1] != '-' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), n);
    if (ec != std::errc() || end != t.data() + t.size()) return table;  // no number: nobody
    number = n;
  }
  for (const EmployeeData& e : records.searchEmployees(number, nameFragment))
    table.addRow(e.oid, {std::to_string(e.id), qb::utf8FromCp950(e.name), qb::utf8FromCp950(e.telephone)});
  return table;
}

std::string notFoundMessage() { return "找不到員工登入密碼."; }

std::optional<std::string> loginRefusal(const EmployeeData& e, const std::vector<EmployeeData>& all) {
  if (e.removed) return "員工編號 '" + std::to_string(e.id) + "' 己被刪除, 不能登入.";
  // Lacking the login right refuses entry only when some active employee holds it. If nobody does,
  // anyone not removed may log in.
  if (!rights::has(e.permission, rights::kLoginBit)) {
    for (const EmployeeData& other : all)
      if (!other.removed && rights::has(other.permission, rights::kLoginBit))
        return "員工編號 '" + std::to_string(e.id) + "' 沒有登入權限.";
  }
  return std::nullopt;
}

std::int64_t nextEmployeeId(const std::vector<EmployeeData>& all) {
  std::int64_t highest = 0;
  bool any = false;
  for (const EmployeeData& e : all) {
    // The first id is always taken, so negative ids work too: ids -4 and -6 give -3, and ids 3, 7
    // and 5 give 8.
    if (!any || e.id > highest) highest = e.id;
    any = true;
  }
  // An empty list starts numbering at 1.
  return any ? highest + 1 : 1;
}

bool passwordTaken(const std::vector<EmployeeData>& all, const std::string& typed, RecordId self) {
  for (const EmployeeData& e : all)
    if (e.oid != self && password::matches(e.barcode, typed)) return true;
  return false;
}

bool isKeyHolder(const EmployeeData& e) {
  return !e.removed && rights::has(e.permission, rights::kLoginBit) && rights::has(e.permission, rights::kEmployeesBit);
}

namespace {
int keyHoldersOtherThan(const std::vector<EmployeeData>& all, RecordId oid) {
  int n = 0;
  for (const EmployeeData& e : all)
    if (e.oid != oid && isKeyHolder(e)) ++n;
  return n;
}
const char* kLastKeyHolder = "這是最後一位有登入和員工權限的員工, 不能刪除或取消這些權限.";
}  // namespace

std::optional<std::string> keyHolderChangeRefusal(const std::vector<EmployeeData>& all, const EmployeeData& changed) {
  // A new employee (oid 0), or one who still holds both rights after the change, is never refused.
  if (changed.oid == 0 || isKeyHolder(changed)) return std::nullopt;
  for (const EmployeeData& e : all)
    if (e.oid == changed.oid && isKeyHolder(e) && keyHoldersOtherThan(all, e.oid) == 0) return std::string(kLastKeyHolder);
  return std::nullopt;
}

std::optional<std::string> deleteRefusal(const std::vector<EmployeeData>& all, const EmployeeData& e,
                                     const EmployeeReferences& refs) {
  // Stored records are checked before the key-holder rule, in this order: stock, sale, then cash.
  if (refs.stock) return std::string("員工有存貨更正記錄, 不能刪除.");
  if (refs.sale) return std::string("員工有銷售記錄, 不能刪除.");
  if (refs.cash) return std::string("員工有現金管理記錄, 不能刪除.");
  if (isKeyHolder(e) && keyHoldersOtherThan(all, e.oid) == 0) return std::string(kLastKeyHolder);
  return std::nullopt;
}

}  // namespace employees
