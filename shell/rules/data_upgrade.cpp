/*
 * Works out which numbered upgrade steps a database still needs and runs them through
 * ShellRecords, and hashes clear passwords one employee at a time. For example, a database at
 * level 9 runs 10, 11, 12 and 13, storing each number just before that step's work.
 */
#include "shell/rules/data_upgrade.h"

#include "shell/rules/password_hash.h"

namespace upgrade {

const std::vector<int>& stepNumbers() {
  // Kept in increasing order. stepsAbove() keeps this order, so the steps run oldest first.
  static const std::vector<int> steps{2, 3, 4, 6, 7, 8, 9, 10, 11, 12, kPasswordHashStep};
  return steps;
}

std::vector<int> stepsAbove(int level) {
  std::vector<int> out;
  for (int s : stepNumbers())
    if (s > level) out.push_back(s);
  return out;
}

std::vector<int> run(ShellRecords& records, int year) {
  std::vector<int> done = stepsAbove(records.dataLevel());
  for (int step : done) {
    // The level is stored before the step's work, in the same uncommitted transaction as that
    // work.
    records.setDataLevel(step);
    records.upgradeStep(step, year);
  }
  return done;
}

bool hashClearPassword(EmployeeData& e) {
  // Both empty passwords and passwords that are already hashes are left alone, so running step 13
  // twice changes nothing.
  if (e.barcode.empty() || password::isHash(e.barcode)) return false;
  e.barcode = password::hash(e.barcode);
  return true;
}

}  // namespace upgrade
