#pragma once
// Stock and moving average cost of one product.
//
// Every change of a product's stock goes through these rules: purchase lines received, changed
// or deleted, purchase orders cancelled and restored, sales, sale lines removed, cancelled and
// restored, and manual stock corrections. They are pure functions on values: the caller fetches
// the product, applies one rule to `stockOf(product)`, writes the result back with `setStock` and
// stores the product (and, for a sale line or a correction, the cost the rule hands back).
//
// Zero. A stock counts as zero when |x| < max(0.0001, 4 units in the last place of the larger of
// |stock before| and |q| held as a 4-byte real). So the residue that single-precision line
// quantities leave behind (selling 1.6 and 0.5 and receiving 2.1 ends near -1.2e-7; 123456.7 in
// and 100000.1 and 23456.6 out leaves 0.002) is zero and never becomes a divisor, while a real
// remainder stays, however large the stock (selling 1,999,998.5 of 2,000,000 leaves 1.5); a stock
// that ends at zero is stored as exactly 0. Every other resulting stock is rounded to millionths, so the noise of
// single-precision quantities does not pile up and taking out what was received (a sale line
// cancelled and restored) gives the stock back exactly.
//
// Not finite. A quantity or price that is not a finite number changes nothing: the stock comes
// back as it went in. A zero quantity changes nothing either.
//
// Receiving q at unit cost c (a purchase line, a removed or cancelled sale line at its own cost):
//   stock before at or below zero (or an average that is not a number): the average becomes c,
//     or the zero-case price when the stock ends at zero;
//   otherwise the stock ends at zero: the average becomes the zero-case price;
//   otherwise average = (average x stock + q x c) / (stock + q), unless that is negative or not
//     finite, which keeps the average;
//   the stock grows by q.
// Taking out q at unit cost c (undoing a receipt: a purchase line changed or deleted, a purchase
// order cancelled, a cancelled sale line sold again):
//   the stock ends at zero: the average becomes the zero-case price;
//   otherwise average = (average x stock - q x c) / (stock - q), unless that is negative or not
//     finite, which keeps the average;
//   the stock shrinks by q.
// The zero-case price is the caller's: a purchase line passes its own price (the overloads without
// it do the same), cancelling and restoring a purchase order in its list passes the product's
// purchase price.
// Selling q lowers only the stock; the line's cost is the current average (a return line has a
// negative q and raises the stock, again at the same average).
// A correction moves only the stock. Deleting a correction of q takes q off again and keeps the
// average, except that a stock ending at zero takes the product's purchase price.

#include "model/product.h"

namespace qb::stock {

// A product's stock and moving average cost.
struct StockCost {
  double quantity = 0;
  double average = 0;
};

// What selling leaves: the stock after the sale and the cost to store in the sale line.
struct SaleEffect {
  StockCost stock;
  double lineCost = 0;
};

// True when `x` counts as zero next to a stock of `before` that moved by `q` (see above).
bool isZeroStock(double x, double before, double q);

StockCost receive(StockCost s, double q, double price, double zeroCasePrice);
inline StockCost receive(StockCost s, double q, double price) { return receive(s, q, price, price); }

StockCost takeOut(StockCost s, double q, double price, double zeroCasePrice);
inline StockCost takeOut(StockCost s, double q, double price) { return takeOut(s, q, price, price); }

SaleEffect sell(StockCost s, double q);

// A sale line removed or cancelled puts its goods back at the line's own cost; restoring a
// cancelled sale takes them out again at that cost.
inline StockCost cancelSaleLine(StockCost s, double q, double lineCost) { return receive(s, q, lineCost); }
inline StockCost restoreSaleLine(StockCost s, double q, double lineCost) { return takeOut(s, q, lineCost); }

StockCost correct(StockCost s, double q);
StockCost deleteCorrection(StockCost s, double q, double purchasePrice);

StockCost stockOf(const Product& p);
void setStock(Product& p, const StockCost& s);

}  // namespace qb::stock
