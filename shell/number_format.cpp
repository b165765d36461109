/*
 * Bridges QString and std::string around the qb number-rule functions and adds no logic of its
 * own; text crosses via fromStdString and toStdString, as UTF-8.
 */
#include "shell/number_format.h"

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QString formatNumber(double x, int n) { return q(qb::formatNumber(x, n)); }
QString formatQuantity(double x) { return q(qb::formatQuantity(x)); }
QString groupThousands(const QString& t) { return q(qb::groupThousands(t.toStdString())); }
long double parseNumber(const QString& text) { return qb::parseNumber(text.toStdString()); }
// Any exception the rule throws, such as std::invalid_argument for a non-number, reaches the
// caller unchanged.
QString reformatNumberText(const QString& text) { return q(qb::reformatNumberText(text.toStdString())); }
QString groupNumberText(const QString& t) { return q(qb::groupNumberText(t.toStdString())); }
QString formatNumberGrouped(double x, int n) { return q(qb::formatNumberGrouped(x, n)); }
QString timeOfDayText(const dbDateTime& d) { return q(qb::timeOfDayText(d)); }
bool setTimeOfDay(dbDateTime& d, const QString& text) { return qb::setTimeOfDay(d, text.toStdString()); }
