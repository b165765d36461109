#pragma once
// The rules of the employee list and the login, without a window. Messages are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/grid_table.h"
#include "shell/rules/shell_records.h"

namespace employees {

// ---- login

// The first employee (stored order) whose password hash `typed` matches, or nothing. Every
// employee is a candidate, removed ones included, so that a removed employee is told so; only
// the candidates whose password tag matches (or that have no tag made under this installation's
// key) cost a slow hash (shell/rules/password_hash.h), so a login costs about one slow hash
// whatever the number of employees.
std::optional<EmployeeData> findByPassword(const std::vector<EmployeeData>& all, const std::string& typed);

// The login of `typed` (code page 950 bytes): findByPassword over every employee. An employee
// found whose stored hash has no tag under this installation's key (none yet, or one made
// elsewhere) gets one (updateEmployee, in the open transaction that the login commits).
std::optional<EmployeeData> findLogin(ShellRecords& records, const std::string& typed);

// The refusal message of a login by `e`, or nothing when the login goes ahead. The right to log
// in (bit 0) counts only while some employee with removed=false holds it.
std::optional<std::string> loginRefusal(const EmployeeData& e, const std::vector<EmployeeData>& all);

// "找不到員工登入密碼."
std::string notFoundMessage();

// ---- the list

// The employee list's table: 編號, 名稱, 電話 (60, 300 and 200 pixels, rows 21 pixels), one row per
// employee found, its record id the employee's. `idText` empty lists every number, a text that is
// not a whole number lists nobody; `nameFragment` (code page 950 bytes, may be empty) is looked for
// in the names (searchEmployees).
qb::GridTable employeeListTable(ShellRecords& records, const std::string& idText, const std::string& nameFragment);
// The stored column widths of the list count a hidden column 0 before the table's columns:
// table column c is stored column c + 1.

// The number a new employee starts with: the highest number + 1, or 1 (beyond int4 after the
// largest int4 number, which the number check then refuses).
std::int64_t nextEmployeeId(const std::vector<EmployeeData>& all);

// True when another employee (not `self`) already uses the password `typed` (tags first, as
// findByPassword).
bool passwordTaken(const std::vector<EmployeeData>& all, const std::string& typed, RecordId self);

// An active employee holding the rights to log in and to manage employees.
bool isKeyHolder(const EmployeeData& e);

// The message refusing to store `changed` over the stored employee of the same oid (`changed.oid`
// 0: a new employee), or nothing: the last active employee with the login and employee rights may
// neither be removed nor lose those rights.
std::optional<std::string> keyHolderChangeRefusal(const std::vector<EmployeeData>& all, const EmployeeData& changed);

// The message refusing to delete `e`, or nothing: an employee named by a stock correction, a sale
// or a cash-book entry stays, and so does the last key holder.
std::optional<std::string> deleteRefusal(const std::vector<EmployeeData>& all, const EmployeeData& e,
                                     const EmployeeReferences& refs);

}  // namespace employees
