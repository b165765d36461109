#include "shell/number_format.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/seam.h"

int priceDecimals = -1;

namespace {

// The integer part of a non-negative value as plain digits.
QString digits(double whole) { return QString::number(whole, 'f', 0); }

// The thousandths of the fraction of x >= 0, truncated after the 0.0001 allowance: 0 to 1000.
int thousandths(double x, double whole) { return static_cast<int>(std::trunc((x - whole + 0.0001) * 1000.0)); }

bool isWholeNumber(const QString& s, int& out) {
  bool ok = false;
  const QString t = s.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!(c.isDigit() || c == '-' || c == '+')) return false;
  out = t.toInt(&ok);
  return ok;
}

}  // namespace

QString formatNumber(double x, int n) {
  if (x > -0.000001 && x < 0.000001) return QStringLiteral("0");
  if (!std::isfinite(x)) return QStringLiteral("Nan");
  if (x < 0) return "-" + formatNumber(-x, n);
  if (n == -1) n = priceDecimals;
  if (n == -1) n = 2;
  const double g = std::floor(x);
  const int m = thousandths(x, g);
  switch (n) {
    case 0: {
      const int k = m + 500;
      return digits(k >= 1000 ? g + 1 : g);
    }
    case 1: {
      const int k = m + 50;
      if (k < 100) return digits(g) + ".0";
      if (k < 1000) return digits(g) + "." + QString::number(k / 100);
      return digits(g + 1) + ".0";
    }
    default: {  // 2 (the only other count the program uses)
      const int k = m + 5;
      if (k < 10) return digits(g) + ".00";
      if (k < 100) return digits(g) + ".0" + QString::number(k / 10);
      if (k < 1000) return digits(g) + "." + QString::number(k / 10);
      return digits(g + 1) + ".00";
    }
  }
}

QString formatQuantity(double x) {
  if (x > -0.0001 && x < 0.0001) return QStringLiteral("0");
  if (!std::isfinite(x)) return QStringLiteral("Nan");
  if (x < 0) return "-" + formatQuantity(-x);
  const double g = std::floor(x);
  const int k = thousandths(x, g) + 5;
  if (k < 10) return digits(g);
  if (k < 100) return digits(g) + ".0" + QString::number(k / 10);
  if (k < 1000) return digits(g) + "." + QString::number(k / 10);
  return digits(g + 1);
}

QString groupThousands(const QString& t) {
  if (t.size() < 4) return t;
  return groupThousands(t.left(t.size() - 3)) + "," + t.right(3);
}

long double parseNumber(const QString& text) {
  if (text.isEmpty()) return 0;
  QString t = text;
  t.remove(',');
  const std::string s = t.trimmed().toStdString();
  // sign, digits with at most one point, optional exponent; nothing else
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t numberStart = i;
  bool digitSeen = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      digitSeen = true;
    else if (s[i] == '.' && !point)
      point = true;
    else
      break;
  }
  bool valid = digitSeen;
  if (valid && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t expDigits = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    valid = j > expDigits;
    i = j;
  }
  if (!valid || i != s.size())
    throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
  long double value = 0;
  const char* first = s.data() + numberStart;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range || end != s.data() + s.size())
    throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
  return s[0] == '-' ? -value : value;
}

QString reformatNumberText(const QString& text) {
  QString t = text;
  t.remove(',');
  if (t.trimmed().isEmpty()) throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
  return formatNumber(static_cast<double>(parseNumber(t)), -1);
}

QString groupNumberText(const QString& t) {
  if (t.size() > 1 && t.startsWith('-')) return "-" + groupNumberText(t.mid(1));
  const QString r = reformatNumberText(t);
  const int point = r.indexOf('.');
  if (point >= 0) return groupThousands(r.left(point)) + r.mid(point);
  return groupThousands(r);
}

QString formatNumberGrouped(double x, int n) {
  if (x > -0.0001 && x < 0.0001) return QStringLiteral("0");
  if (x > 1e14 || x < -1e14 || std::isnan(x)) return QStringLiteral("NAN");
  if (x < 0) return "-" + formatNumberGrouped(-x, n);
  return groupNumberText(formatNumber(x, n));
}

bool amountsEqual(double a, double b) { return b - 0.0000001 < a && a - 0.000001 < b; }

QString timeOfDayText(const dbDateTime& d) {
  if (d.stamp < 0) return QStringLiteral("00:00");
  return QStringLiteral("%1:%2").arg(d.hour(), 2, 10, QChar('0')).arg(d.minute(), 2, 10, QChar('0'));
}

bool setTimeOfDay(dbDateTime& d, const QString& text) {
  if (text.size() < 3 || text.at(2) != ':') return false;
  int hour = 0, minute = 0;
  if (!isWholeNumber(text.mid(0, 2), hour) || !isWholeNumber(text.mid(3, 2), minute)) return false;
  const std::time_t base = d.stamp == -1 ? static_cast<std::time_t>(qb::seam().nowStamp()) : d.stamp;
  std::tm local{};
  localtime_r(&base, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = minute == 59 ? 59 : 0;
  d.stamp = dbDateTime::stampOf(local);
  return true;
}
