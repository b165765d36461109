#pragma once
// The rules of the employee list and the login, without a window.

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell_records.h"

namespace employees {

// ---- login

// The first employee (stored order) whose password hash `typed` matches, or nothing. Every
// employee is tried, removed ones included, so that a removed employee is told so.
std::optional<EmployeeData> findByPassword(const std::vector<EmployeeData>& all, const std::string& typed);

// The refusal message of a login by `e`, or nothing when the login goes ahead. The right to log
// in (bit 0) counts only while some employee with removed=false holds it.
std::optional<QString> loginRefusal(const EmployeeData& e, const std::vector<EmployeeData>& all);

// "找不到員工登入密碼."
QString notFoundMessage();

// ---- the list

// The number a new employee starts with: the highest number + 1, or 1.
int nextEmployeeId(const std::vector<EmployeeData>& all);

// True when another employee (not `self`) already uses the password `typed`.
bool passwordTaken(const std::vector<EmployeeData>& all, const std::string& typed, RecordId self);

// An active employee holding the rights to log in and to manage employees.
bool isKeyHolder(const EmployeeData& e);

// The message refusing to store `changed` over the stored employee of the same oid (`changed.oid`
// 0: a new employee), or nothing: the last active employee with the login and employee rights may
// neither be removed nor lose those rights.
std::optional<QString> keyHolderChangeRefusal(const std::vector<EmployeeData>& all, const EmployeeData& changed);

// The message refusing to delete `e`, or nothing: an employee named by a stock correction, a sale
// or a cash-book entry stays, and so does the last key holder.
std::optional<QString> deleteRefusal(const std::vector<EmployeeData>& all, const EmployeeData& e,
                                     const EmployeeReferences& refs);

}  // namespace employees
