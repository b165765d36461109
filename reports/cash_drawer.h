#pragma once
// The cash in the drawer now: `cash` of the one Config record (a missing record counts as 0 and is
// inserted by the first move). Expenses paid from the drawer and cash-book entries move it in
// their own transaction. Nothing here commits.

namespace reports {

double drawerCash();
// Adds `delta` to the cash in the drawer; gives the new cash.
double moveDrawerCash(double delta);
// Sets the cash in the drawer.
void setDrawerCash(double cash);

}  // namespace reports
