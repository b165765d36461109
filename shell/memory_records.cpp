/*
 * Implements the in-memory record store over one State value, state_. commit copies all of state_
 * into committed_, and rollback copies it back. Lookups scan the vectors linearly and return
 * copies, so callers never change stored entries directly. Changes go through insert, update,
 * remove and store methods, which edit state_ in place.
 */
#include "shell/memory_records.h"

#include <algorithm>

#include "shell/rules/data_upgrade.h"
#include "shell/history_cleanup.h"

void MemoryRecords::upgradeStep(int step, int year) {
  // Every step is logged in stepsRun, even one that changes nothing.
  state_.stepsRun.push_back(step);
  if (step == upgrade::kFirstStartStep) {
    state_.configExists = true;
    state_.cash = 0;
    state_.setting = firstStartSettingValues(year);
    state_.receiptSetupExists = true;
  } else if (step == 3) {
    // queueNo is set only when a setting already exists; otherwise step 3 changes nothing.
    if (state_.setting) state_.setting->queueNo = 1;
  } else if (step == upgrade::kPasswordHashStep) {
    for (EmployeeData& e : state_.employees) upgrade::hashClearPassword(e);
  }
}

std::vector<EmployeeData> MemoryRecords::searchEmployees(std::optional<int> id, const std::string& nameFragment) {
  std::vector<EmployeeData> out;
  for (const EmployeeData& e : state_.employees) {
    // An absent id matches every employee. The name test is a byte substring search, and an empty
    // fragment matches every name.
    if (id && e.id != *id) continue;
    if (!nameFragment.empty() && e.name.find(nameFragment) == std::string::npos) continue;
    out.push_back(e);
  }
  return out;
}

std::vector<EmployeeData> MemoryRecords::activeEmployees() {
  std::vector<EmployeeData> out;
  for (const EmployeeData& e : state_.employees)
    if (!e.removed) out.push_back(e);
  return out;
}

// Returns the first entry whose oid matches; a copy is returned.
std::optional<EmployeeData> MemoryRecords::employee(RecordId oid) {
  for (const EmployeeData& e : state_.employees)
    if (e.oid == oid) return e;
  return std::nullopt;
}

std::optional<EmployeeData> MemoryRecords::employeeById(int id) {
  for (const EmployeeData& e : state_.employees)
    if (e.id == id) return e;
  return std::nullopt;
}

RecordId MemoryRecords::insertEmployee(const EmployeeData& e) {
  EmployeeData copy = e;
  // A fresh oid from newOid replaces whatever oid the caller passed, and that new oid is returned.
  copy.oid = newOid();
  state_.employees.push_back(copy);
  return copy.oid;
}

void MemoryRecords::updateEmployee(const EmployeeData& e) {
  // Every entry with a matching oid is overwritten; an unknown oid changes nothing.
  for (EmployeeData& stored : state_.employees)
    if (stored.oid == e.oid) stored = e;
}

void MemoryRecords::removeEmployee(RecordId oid) {
  // Removes every entry with this oid; an unknown oid removes nothing.
  std::erase_if(state_.employees, [&](const EmployeeData& e) { return e.oid == oid; });
}

EmployeeReferences MemoryRecords::employeeReferences(RecordId oid) {
  auto named = [&](const std::vector<RecordId>& v) { return std::find(v.begin(), v.end(), oid) != v.end(); };
  return {named(state_.stockEmployees), named(state_.saleEmployees), named(state_.cashEmployees)};
}

HistoryCount MemoryRecords::countHistory(HistoryKind kind, std::int64_t from, std::int64_t to) {
  HistoryCount n;
  // operator[] creates an empty list for a kind with no history, giving zero counts. n.all counts
  // every record of the kind; n.in counts those with from <= stamp <= to, ends included.
  for (const DatedRecord& r : state_.history[kind]) {
    ++n.all;
    if (r.stamp >= from && r.stamp <= to) ++n.in;
  }
  return n;
}

std::vector<RecordId> MemoryRecords::historyInRange(HistoryKind kind, std::int64_t from, std::int64_t to) {
  std::vector<RecordId> oids;
  std::vector<std::int64_t> dates;
  for (const DatedRecord& r : state_.history[kind]) {
    if (r.stamp < from || r.stamp > to) continue;
    oids.push_back(r.oid);
    dates.push_back(r.stamp);
  }
  std::vector<RecordId> out;
  // The ids are reordered by the index order that history::oldestFirst returns for the parallel
  // dates vector.
  for (std::size_t i : history::oldestFirst(dates, dates.size())) out.push_back(oids[i]);
  return out;
}

void MemoryRecords::removeHistory(HistoryKind kind, const std::vector<RecordId>& oids) {
  std::erase_if(state_.history[kind], [&](const DatedRecord& r) {
    return std::find(oids.begin(), oids.end(), r.oid) != oids.end();
  });
}

std::vector<int> MemoryRecords::colWidths(int grid) {
  auto it = state_.colWidths.find(grid);
  // A grid with no stored widths gives an empty vector.
  return it == state_.colWidths.end() ? std::vector<int>{} : it->second;
}
