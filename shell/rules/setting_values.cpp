#include "shell/rules/setting_values.h"

#include <charconv>

#include <stdexcept>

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
  v.productID = s.productID ? s.productID : "";
  v.productUnit = s.productUnit ? s.productUnit : "";
  return v;
}

void applySettingValues(Setting& s, const SettingValues& v) {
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
  s.productID = v.productID.c_str();
  s.productUnit = v.productUnit.c_str();
}

SettingValues firstStartSettingValues(int year) {
  Setting s;
  setFirstStartSetting(s, year);
  return settingValuesOf(s);
}

namespace {
int wholeNumber(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  std::size_t last = text.find_last_not_of(" \t\r\n");
  const std::string t = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  const char* begin = t.data() + (t.size() > 1 && t[0] == '+' && t[1] != '-' ? 1 : 0);
  int n = 0;
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  return n;
}
}  // namespace

SettingNumbers parseSettingNumbers(const std::string& poID, const std::string& soID, const std::string& queueNo,
                                   const std::string& printCount) {
  return {wholeNumber(poID), wholeNumber(soID), wholeNumber(queueNo), wholeNumber(printCount)};
}

std::optional<std::string> settingRangeError(const SettingNumbers& n) {
  if (n.queueNo < 1 || n.queueNo > kMaxQueueNo) return "輪侯編號必須在 1 至 " + std::to_string(kMaxQueueNo) + " 之間.";
  if (n.printCount < 1 || n.printCount > kMaxPrintCount)
    return "列印張數必須在 1 至 " + std::to_string(kMaxPrintCount) + " 之間.";
  return std::nullopt;
}
