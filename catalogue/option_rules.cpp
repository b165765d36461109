/*
 * Builds and fills the option list's grid and checks an editor's typed option before it is written
 * into a record. fillOptionTable walks every option and resolves each one's category through a
 * second cursor. checkOption sets the order of the faults, and optionFaultMessage turns a fault
 * into its text. storeOption runs checkOption again before writing, so a faulty input is never
 * stored even when the caller skipped the check.
 */
#include "catalogue/option_rules.h"

#include "common/number_rule.h"
#include "common/typed_number.h"
#include "model/record_position.h"
#include "model/cp950_text.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/vexal_cursor.h"

namespace catalogue {

namespace {
// The one field rule used by checkOption, storeOption and both charge messages, so the check and
// its wording stay alike.
constexpr qb::NumberField kChargeField{qb::NumberKind::Amount, "額外收費", "額外收費錯誤."};
}  // namespace

std::string shortestFloatText(real4 value) { return qb::shortestText(value); }

qb::GridTable optionListTable() {
  qb::GridTable table({{"類別", 100, qb::SortKind::Text},
                       {"選項名稱", 300, qb::SortKind::Text},
                       {"額外收費", 100, qb::SortKind::Number},
                       {"位置", 100, qb::SortKind::Text}});
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

void fillOptionTable(qb::GridTable& table) {
  table.clearRows();
  vexalCursor<Option> c;
  vexalCursor<OptionCategory> category;
  // With no options the table is left with no rows, since it was cleared just above.
  if (c.selectAll() == 0) return;
  do {
    c.fetchCurrent();
    const Option& o = c.record;
    // An option whose category reference leads to no record still gets a row, with an empty
    // category cell.
    const char* categoryName = category.moveToExisting(o.category) ? category.record.name : "";
    table.addRow(c.currentReference().getOid(),
                 {qb::utf8FromCp950(categoryName), qb::utf8FromCp950(o.name), shortestFloatText(o.price),
                  o.isHot ? "上" : "下"});
  } while (c.next());
}

OptionFault checkOption(const OptionInput& input) {
  size_t first = 0;
  while (first < input.name.size() && static_cast<unsigned char>(input.name[first]) <= 32) ++first;
  if (first == input.name.size()) return OptionFault::Name;
  // A position that leads to no category gives oid 0 and counts as a Category fault, like -1.
  if (input.categoryIndex < 0 || qb::atPosition<OptionCategory>(input.categoryIndex).getOid() == 0)
    return OptionFault::Category;
  const qb::CheckedNumber charge = qb::checkNumber(input.charge, kChargeField);
  // TooLarge is kept apart so that its message can give the limit; every other checkNumber fault
  // is a plain Charge fault.
  if (charge.fault == qb::TypedNumber::Fault::TooLarge) return OptionFault::ChargeOutOfRange;
  if (!charge.ok()) return OptionFault::Charge;
  return OptionFault::None;
}

std::string optionFaultMessage(OptionFault fault) {
  switch (fault) {
    case OptionFault::Name: return "名稱錯誤";
    case OptionFault::Category: return "類別錯誤";
    case OptionFault::Charge: return std::string(kChargeField.badMessage);
    case OptionFault::ChargeOutOfRange: return qb::outOfRangeMessage(kChargeField);
    case OptionFault::None: break;
  }
  return "";
}

bool storeOption(const OptionInput& input, const char* keptName, Option& record) {
  if (checkOption(input) != OptionFault::None) return false;
  record.name = keptName;
  // The charge is read again; it has just passed checkOption, so the value is the checked number,
  // narrowed to the record's real4.
  record.price = static_cast<real4>(qb::checkNumber(input.charge, kChargeField).value);
  record.isHot = input.isHot;
  record.category = qb::atPosition<OptionCategory>(input.categoryIndex);
  return true;
}

}  // namespace catalogue
