#pragma once
// The history clean-up's date rules (shell/rules/history_rules.h) on the dates and texts of the
// windows.

#include <QDate>
#include <QString>

#include "shell/rules/history_rules.h"

namespace history {

struct QDayRange {
  QDate from;
  QDate to;
};

// The range the window opens with on `today`.
QDayRange defaultRange(const QDate& today);
// From 00:00:00 of the first day to 23:59:59 of the last.
StampRange stamps(const QDayRange& days);

}  // namespace history
