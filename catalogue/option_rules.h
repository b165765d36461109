#pragma once
// The rules of the option list and the option editor, without a window: the list's table, the
// editor's checks before anything is stored, and the shortest text of an extra charge.
//
// Names are looked up as bound values (qb::categories::nameTaken<Option>), never as condition text.

#include <optional>
#include <string>
#include <string_view>

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "engine286/types.h"

struct Option;
struct OptionCategory;

namespace catalogue {

// An extra charge's text, the number rule's shortest text of a real4 (qb::shortestText): 1.1
// stored as a real4 gives "1.1" (not 1.10000002384186), 2 gives "2", 0.5 gives "0.5"; zero gives
// "0", a negative zero too.
std::string shortestFloatText(real4 value);

// The option list's table: 類別 (100), 選項名稱 (300), 額外收費 (100), 位置 (100).
qb::GridTable optionListTable();
// Replaces the data rows by one row per option in table order (record id = the option):
// category name, name, extra charge (shortest text), "上" or "下".
void fillOptionTable(qb::GridTable& table);

// What the editor holds, checked before the editor closes as saved.
struct OptionInput {
  std::string name;        // as typed (code page 950 bytes), blanks included
  int categoryIndex = -1;  // position in a select of all option categories; -1 none
  std::string charge;      // the extra charge as typed
  bool isHot = true;
};
enum class OptionFault { None, Name, Category, Charge, ChargeOutOfRange };
// The first fault in the order name (empty once leading blanks are removed), category (none
// chosen, or no such category any more), extra charge (not a number, or beyond the amounts'
// limit of common/typed_number.h). The messages: "名稱錯誤", "類別錯誤", "額外收費錯誤.",
// "額外收費必須在 -99,999.99 至 99,999.99 之間." (by the amounts' decimals).
OptionFault checkOption(const OptionInput& input);
std::string optionFaultMessage(OptionFault fault);  // UTF-8; "" for None

// Writes a checked input into the record; the name's bytes must outlive the record's use (the
// caller passes a copy it keeps, e.g. from its vexalBuffer). False when the input does not pass
// checkOption (the record is then left as it was).
bool storeOption(const OptionInput& input, const char* keptName, Option& record);

}  // namespace catalogue
