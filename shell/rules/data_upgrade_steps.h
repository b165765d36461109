#pragma once
// The work of each numbered data-upgrade step on the database file (the step numbers and their
// order are in shell/rules/data_upgrade.h).
//
// Step 2 inserts the one-record settings tables with their first-start values; 3 marks products
// and options hot and starts the queue number at 1; 4 puts existing options and packages into a
// first category; 6, 7, 8, 11 and 12 fill new receipt-layout fields from older ones; 9 mends
// product printers out of range and marks every stored sale a cash sale; 13 hashes clear login
// passwords (through `records`, which keeps the employees). 10 only stores its number. No step
// commits.

class ShellRecords;
class vexalDatabase;

namespace upgrade {

void applyStep(vexalDatabase& db, ShellRecords& records, int step, int year);

}  // namespace upgrade
