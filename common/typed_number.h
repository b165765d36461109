#pragma once
// Numbers typed into the windows (and read from imported product lists), checked before anything
// is stored: whether the text is a number, and whether the field that stores it holds it exactly.
// Every editor and entry reads its numbers through here, so that a wrong number is answered by a
// message in the program's language while the window keeps what was typed.
//
// The limits, in one place. A decimal number is refused when, written with the decimals its field
// shows, it has more digits before the point than the field holds exactly; a whole number when
// its field cannot hold it:
//
//   kind        stored in                                       digits  decimals        largest
//   Amount      real4: prices, costs, extra charges, expenses,  7       the amounts'    99,999.99 (2)
//               cash-book entries, the received amount                  (0, 1 or 2)     999,999.9 (1)
//                                                                                       9,999,999 (0)
//   Quantity    real4: ordered, received, sold, package,        7       2               99,999.99
//               corrected, opening and minimum stock
//   Balance     real8: a customer's spending                    12      the amounts'    9,999,999,999.99 (2)
//   Whole       int4: employee and expense numbers; the next    -       0               2,147,483,647
//               sale and purchase numbers; the queue number and
//               the print count (their own narrower ranges are
//               checked after this)
//
// Why: a 4-byte real holds 7 significant decimal digits: every number of 7 digits at the shown
// decimals reads back as typed (99,999.99 is held within 0.004), while 123,456.78 would not. A
// real8 holds 15, and a balance grows by every sale, so a typed one keeps three digits of room.
// A whole number takes its field's whole range. So do the next sale and purchase numbers, since
// a checkout or a stored purchase order may leave 2,147,483,647 there (the number after order
// 2,147,483,646; the last sale number, which then stays): the settings take back whatever those
// store. No shop types more: a sale of 99,999.99 or a stock of 99,999 units of one product is
// far beyond a counter's day.
// The same limits hold below zero; whether a field takes negative numbers is its editor's rule.
//
// Reading: blanks around the number are ignored. Amount, Quantity and Balance are decimal numbers
// ("." the decimal point, an exponent allowed); a field that takes thousands separators
// (Separators::Thousands) takes commas only where the program writes them, between groups of
// three digits before the point ("1,234.5"; "1,5" is no number rather than 15), others take none.
// Whole takes an optional sign and decimal digits only. A blank text is no number here.

#include <string>
#include <string_view>

namespace qb {

enum class NumberKind { Amount, Quantity, Balance, Whole };
enum class Separators { None, Thousands };

// A typed text read as a number of one kind.
struct TypedNumber {
  enum class Fault { None, Blank, NotANumber, TooLarge };
  Fault fault = Fault::Blank;
  double value = 0;  // the number read (also when TooLarge, as far as a real8 holds it)
  explicit operator bool() const { return fault == Fault::None; }
};

// `decimals`: the decimals of amounts (0, 1 or 2; -1 = priceDecimals, 2 while that is unset); it
// matters for Amount and Balance only.
TypedNumber readTypedNumber(std::string_view text, NumberKind kind, Separators separators = Separators::None,
                            int decimals = -1);

// True when `value` (a number computed from typed ones) lies within the limit of `kind`.
bool withinNumberLimit(double value, NumberKind kind, int decimals = -1);

// The largest number of `kind` as shown: "99,999.99".
std::string numberLimitText(NumberKind kind, int decimals = -1);

// A field of an editor: what its messages call it.
struct NumberField {
  NumberKind kind;
  std::string_view name;        // "銷售價格" (UTF-8)
  std::string_view badMessage;  // for a blank text or one that is no number; empty: name + "錯誤."
  Separators separators = Separators::None;
};

// A typed number checked for a field: its value, or the message refusing it (UTF-8): the field's
// badMessage, or for a number out of range name + "必須在 -99,999.99 至 99,999.99 之間.".
struct CheckedNumber {
  TypedNumber::Fault fault = TypedNumber::Fault::Blank;
  double value = 0;
  std::string refusal;  // empty when the number may be stored
  bool ok() const { return fault == TypedNumber::Fault::None; }
};
CheckedNumber checkNumber(std::string_view text, const NumberField& field, int decimals = -1);

// The message refusing a number of `field` beyond its limit.
std::string outOfRangeMessage(const NumberField& field, int decimals = -1);

}  // namespace qb
