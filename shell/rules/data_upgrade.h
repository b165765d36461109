#pragma once
// The numbered data-upgrade steps run at every start.
//
// Each step N runs when the stored level is below N: it first stores N as the level, then does
// its work (ShellRecords::upgradeStep); no step commits (the start-up commits after them). The
// steps are 2, 3, 4, 6, 7, 8, 9, 10, 11, 12 and 13 (there is no 5; 10 only stores its number);
// a new database (level 0) runs them all. Step 2 is the first start (the one-record settings
// tables with their defaults); step 13 turns the clear login passwords of an older database into
// password hashes.

#include <vector>

#include "shell/rules/shell_records.h"

namespace upgrade {

inline constexpr int kFirstStartStep = 2;
inline constexpr int kPasswordHashStep = 13;

// Every step number in increasing order.
const std::vector<int>& stepNumbers();

// The steps a database at `level` still needs, in order.
std::vector<int> stepsAbove(int level);

// Runs the steps above the stored level; gives the steps run.
std::vector<int> run(ShellRecords& records, int year);

// Replaces a clear password by its hash; false when there was nothing to convert (already a hash,
// or empty).
bool hashClearPassword(EmployeeData& e);

}  // namespace upgrade
