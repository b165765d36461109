#pragma once
// Amounts, quantities and times of day for the windows: the QString forms of the number rule
// (common/number_rule.h holds the rule itself and its contract; the rules libraries call it
// directly). Each function here gives exactly what its rule form gives.

#include <QString>

#include "common/number_rule.h"
#include "engine286/date_time.h"

QString formatNumber(double value, int decimals = -1);
QString formatQuantity(double value);
QString groupThousands(const QString& digits);
// Throws std::invalid_argument for a text that is not a number.
QString reformatNumberText(const QString& text);
long double parseNumber(const QString& text);
QString groupNumberText(const QString& text);
QString formatNumberGrouped(double value, int decimals = -1);
using qb::amountsEqual;
QString timeOfDayText(const dbDateTime& d);
bool setTimeOfDay(dbDateTime& d, const QString& text);
