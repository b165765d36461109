#pragma once
// The cash book: money put into the drawer or taken out of it outside of sales, one Cash entry per
// movement with a signed amount (never 0). Every entry, change and deletion moves `cash` of the one
// Config record by its amount (or by the change of it) in the entry's own transaction; the caller
// kicks the drawer open before it commits.
//
// The reset sets the cash in the drawer to zero and leaves a trace: an entry of minus the cash it
// held (none when it held nothing), so that balances worked back past the reset stay right. The
// reset does not kick the drawer. Nothing here commits.
//
// The remark filter is bound as a LIKE pattern (its own wildcards match themselves).

#include <optional>
#include <string>
#include <string_view>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "model/cash.h"
#include "model/employee.h"

namespace reports {

struct CashValues {
  dbReference<Employee> employee;  // who saved it last (null when nobody was logged in)
  dbDateTime transDate;
  float amount = 0;    // positive put in, negative taken out
  std::string remark;  // code page 950
};

// The stored values of an entry, or nothing when it no longer exists.
std::optional<CashValues> cashValues(const dbReference<Cash>& entry);

// Inserts the entry; the cash in the drawer grows by its amount.
dbReference<Cash> insertCashEntry(const CashValues& v);
// Stores new values: the cash loses the old amount and gains the new one. False when the entry
// no longer exists.
bool updateCashEntry(const dbReference<Cash>& entry, const CashValues& v);
// Removes the entry: the cash loses its amount. False when it no longer exists.
bool deleteCashEntry(const dbReference<Cash>& entry);

// The remark of the reset's entry (code page 950).
std::string cashResetRemark();
// Sets the cash in the drawer to 0; when it was not 0, first inserts the entry of minus that cash
// for `employee` at `when` and gives it (null otherwise).
dbReference<Cash> resetDrawerCash(const dbReference<Employee>& employee, const dbDateTime& when);

// The entries dated in [from, to] (stamps, both ends included) whose remark contains `remark`
// (when it is not blank; code page 950), oldest first. Columns 日期, 員工編號, 員工名稱, 備註, 金額;
// the record id of each row is its entry.
qb::GridTable cashBookList(const dbDateTime& from, const dbDateTime& to, std::string_view remark);
// The columns without rows.
qb::GridTable cashBookColumns();

}  // namespace reports
