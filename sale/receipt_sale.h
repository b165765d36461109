#pragma once
// ReceiptSale: a sale as its receipt and tickets print it, handed over by a sale screen.
//
// Every text is code page 950 bytes as the screen shows it (amounts as their texts, with the
// screen's decimals and grouping); nothing is recomputed from it but the amount of a line of
// more than one unit (its price times its count, merged equal lines adding their counts). Lines
// are in the screen's row order.
#include <cstdint>
#include <string>
#include <vector>

struct ReceiptSaleLine {
  std::string productId;  // the product number
  std::string name;       // the product name
  std::string price;      // the unit price as the line list shows it (negated on a return line)
  std::string options;    // the option text ("走冰,少甜"), may be empty
  int printer = 0;        // the product's printer: 0 cashier, 1 kitchen, 2 bar, others none
  double count = 1;       // how many of `price` the line holds: price x count is the line's amount
  double quantity = 1;    // the line's quantity (negative on a return line), as the tickets say it
};

struct ReceiptSale {
  std::vector<ReceiptSaleLine> lines;
  std::string saleNumber;       // the sale number as shown
  std::string queueNo;          // the queue number as shown (may be empty: the box emptied)
  bool reprint = false;         // a stored sale printed again: no queue text at all
  std::int64_t transDate = 0;   // the sale's date and time, seconds since 1970 UTC
  bool cancelled = false;       // a cancelled sale being viewed (" (已取消)" after the title)
  std::string total;            // amount due
  std::string received;         // amount received
  std::string change;
  std::string employee;         // the employee's name
  std::string customer;         // empty: no customer line
  std::string discount = "0";   // percentage as text; "0" = none
  std::string coupon = "0";     // coupon amount as text; "0" = none
  std::string remark;           // take-away remark (the whole memo text); empty = none
};

// What a composer prints.
enum class ReceiptMode {
  ReceiptAndTickets = 0,  // checkout: the receipt (twice with a take-away remark) and the tickets
  ReceiptOnly = 1,        // the receipt once
  TicketsOnly = 2,        // the tickets (the receipt is laid out but not printed)
};

// Which sale screen's print-out.
enum class ReceiptVariant {
  Main,    // the main sale screen
  Screen800,  // the 800 x 600 sale screen
};
