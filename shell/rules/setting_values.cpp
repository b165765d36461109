/*
 * Copies the settings window's fields between the stored Setting record and SettingValues, and
 * checks typed input: the four number texts through one shared table of field rules, the ranges of
 * the queue number and print count, and the byte length of the shop name.
 */
#include "shell/rules/setting_values.h"

#include "common/trimmed.h"
#include "common/typed_number.h"
#include "model/first_start_settings.h"
#include "model/setting.h"

SettingValues settingValuesOf(const Setting& s) {
  SettingValues v;
  v.cashier_port = s.cashier_port;
  v.display_port = s.display_port;
  v.poID = s.poID;
  v.soID = s.soID;
  v.queueNo = s.queueNo;
  v.printCount = s.printCount;
  v.printReceipt = s.printReceipt;
  v.inPO = s.inPO;
  v.allowNegative = s.allowNegative;
  v.clickNegative = s.clickNegative;
  v.dec_len = s.dec_len;
  v.priceDisplay = s.priceDisplay;
  // A null caption pointer in the record reads as an empty text.
  v.productID = s.productID ? s.productID : "";
  v.productUnit = s.productUnit ? s.productUnit : "";
  return v;
}

void applySettingValues(Setting& s, const SettingValues& v) {
  // The casts narrow without checking; settingRangeError keeps queueNo within 1..999 and
  // printCount within 1..127.
  s.cashier_port = static_cast<int1>(v.cashier_port);
  s.display_port = static_cast<int1>(v.display_port);
  s.poID = v.poID;
  s.soID = v.soID;
  s.queueNo = static_cast<int2>(v.queueNo);
  s.printCount = static_cast<int1>(v.printCount);
  s.printReceipt = v.printReceipt;
  s.inPO = v.inPO;
  s.allowNegative = v.allowNegative;
  s.clickNegative = v.clickNegative;
  s.dec_len = static_cast<int1>(v.dec_len);
  s.priceDisplay = static_cast<int1>(v.priceDisplay);
  // Any later change to v.productID or v.productUnit may move their buffers and leave these
  // pointers invalid.
  s.productID = v.productID.c_str();
  s.productUnit = v.productUnit.c_str();
}

SettingValues firstStartSettingValues(int year) {
  Setting s;
  setFirstStartSetting(s, year);
  return settingValuesOf(s);
}

namespace {
// Links a field to its typed text, its parsed number and its parse rule by member pointers, so
// checking and parsing walk the same table.
struct TypedField {
  SettingField field;
  std::string TypedSettingNumbers::*text;
  int SettingNumbers::*number;
  qb::NumberField rule;
};
// Table order is the window's order and decides which fault settingNumberFault reports first.
constexpr TypedField kTypedFields[] = {
    {SettingField::PoID, &TypedSettingNumbers::poID, &SettingNumbers::poID,
     {qb::NumberKind::Whole, "採購編號", ""}},
    {SettingField::SoID, &TypedSettingNumbers::soID, &SettingNumbers::soID,
     {qb::NumberKind::Whole, "銷售編號", ""}},
    {SettingField::QueueNo, &TypedSettingNumbers::queueNo, &SettingNumbers::queueNo,
     {qb::NumberKind::Whole, "輪侯編號", ""}},
    {SettingField::PrintCount, &TypedSettingNumbers::printCount, &SettingNumbers::printCount,
     {qb::NumberKind::Whole, "列印張數", ""}}};
}  // namespace

std::optional<SettingNumberFault> settingNumberFault(const TypedSettingNumbers& typed) {
  for (const TypedField& f : kTypedFields) {
    const qb::CheckedNumber n = qb::checkNumber(typed.*f.text, f.rule);
    if (!n.ok()) return SettingNumberFault{f.field, n.refusal};
  }
  return std::nullopt;
}

SettingNumbers parseSettingNumbers(const TypedSettingNumbers& typed) {
  SettingNumbers out{0, 0, 0, 0};
  for (const TypedField& f : kTypedFields) {
    const qb::CheckedNumber n = qb::checkNumber(typed.*f.text, f.rule);
    // A refused text becomes 0; for example, queueNo "abc" reads as 0, which settingRangeError
    // then refuses as below 1.
    out.*f.number = n.ok() ? static_cast<int>(n.value) : 0;
  }
  return out;
}

std::optional<std::string> settingRangeError(const SettingNumbers& n) {
  if (n.queueNo < 1 || n.queueNo > kMaxQueueNo) return "輪侯編號必須在 1 至 " + std::to_string(kMaxQueueNo) + " 之間.";
  if (n.printCount < 1 || n.printCount > kMaxPrintCount)
    return "列印張數必須在 1 至 " + std::to_string(kMaxPrintCount) + " 之間.";
  return std::nullopt;
}

CheckedShopName checkShopName(std::string_view typed) {
  // The limit counts bytes, so 32 bytes hold 16 two-byte Chinese characters or 32 letters; the
  // trimmed name is returned even when it is refused.
  CheckedShopName name{qb::trimmed(typed), {}};
  if (name.bytes.size() > kMaxShopNameBytes)
    name.refusal = "商店名稱最多 " + std::to_string(kMaxShopNameBytes / 2) + " 個中文字或 " +
                   std::to_string(kMaxShopNameBytes) + " 個英文字母.";
  return name;
}
