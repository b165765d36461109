#include "model/stock_cost.h"

#include <algorithm>
#include <cmath>

namespace qb::stock {

namespace {

// The average that (sum of values) / (stock after) gives, or the old one when the result is
// negative or not finite.
double movedAverage(double oldAverage, double value, double after) {
  const double a = value / after;
  return std::isfinite(a) && a >= 0 ? a : oldAverage;
}

// Stock quantities are kept on a grid of millionths, so that the noise of single-precision line
// quantities does not pile up and a quantity taken out again restores the stock exactly.
double onGrid(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 1e9) return x;
  return std::round(x * 1e6) / 1e6;
}

// The stock after moving `before` by `delta`: 0 when that counts as zero, otherwise on the grid.
double movedStock(double before, double delta) {
  const double after = before + delta;
  return isZeroStock(after, before, delta) ? 0 : onGrid(after);
}

}  // namespace

bool isZeroStock(double x, double before, double q) {
  // One unit in the last place of the larger operand as a 4-byte real (24 significant bits):
  // for a magnitude m in [2^(e-1), 2^e) that is 2^(e-24).
  int e = 0;
  std::frexp(std::max(std::fabs(before), std::fabs(q)), &e);
  return std::fabs(x) < std::max(0.0001, 4 * std::ldexp(1.0, e - 24));
}

StockCost receive(StockCost s, double q, double price, double zeroCasePrice) {
  if (!std::isfinite(q) || !std::isfinite(price) || !std::isfinite(zeroCasePrice) || q == 0) return s;
  StockCost r{movedStock(s.quantity, q), 0};
  if (r.quantity == 0)
    r.average = zeroCasePrice;
  else if (s.quantity < 0 || isZeroStock(s.quantity, s.quantity, q) || !std::isfinite(s.average))
    r.average = price;
  else
    r.average = movedAverage(s.average, s.average * s.quantity + q * price, s.quantity + q);
  return r;
}

StockCost takeOut(StockCost s, double q, double price, double zeroCasePrice) {
  if (!std::isfinite(q) || !std::isfinite(price) || !std::isfinite(zeroCasePrice) || q == 0) return s;
  StockCost r{movedStock(s.quantity, -q), 0};
  if (r.quantity == 0)
    r.average = zeroCasePrice;
  else
    r.average = movedAverage(s.average, s.average * s.quantity - q * price, s.quantity - q);
  return r;
}

SaleEffect sell(StockCost s, double q) {
  SaleEffect e{s, s.average};
  if (std::isfinite(q) && q != 0) e.stock.quantity = movedStock(s.quantity, -q);
  return e;
}

StockCost correct(StockCost s, double q) {
  if (std::isfinite(q) && q != 0) s.quantity = movedStock(s.quantity, q);
  return s;
}

StockCost deleteCorrection(StockCost s, double q, double purchasePrice) {
  if (!std::isfinite(q) || q == 0) return s;
  s.quantity = movedStock(s.quantity, -q);
  if (s.quantity == 0 && std::isfinite(purchasePrice)) s.average = purchasePrice;
  return s;
}

StockCost stockOf(const Product& p) { return StockCost{p.totalQuantity, p.averagePrice}; }

void setStock(Product& p, const StockCost& s) {
  p.totalQuantity = s.quantity;
  p.averagePrice = s.average;
}

}  // namespace qb::stock
