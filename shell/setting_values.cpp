/*
 * Copies the settings between the stored Setting record and the SettingValues the windows use,
 * builds the first-start values, and turns the number fields' texts into numbers and their range
 * refusals.
 */
#include "shell/setting_values.h"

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
  // A null product caption becomes an empty string, so SettingValues always holds text.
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
  // The first-start values come from the record setter itself, read back through settingValuesOf,
  // so both paths share one conversion.
  setFirstStartSetting(s, year);
  return settingValuesOf(s);
}

namespace {
int wholeNumber(const QString& text) {
  bool ok = false;
  // Surrounding spaces are trimmed, so " 12 " gives 12; "12a" or an empty field throws
  // invalid_argument quoting the text.
  int n = text.trimmed().toInt(&ok);
  if (!ok) throw std::invalid_argument(("'" + text + "' is not a valid integer value").toStdString());
  return n;
}
}  // namespace

SettingNumbers parseSettingNumbers(const QString& poID, const QString& soID, const QString& queueNo,
                                   const QString& printCount) {
  return {wholeNumber(poID), wholeNumber(soID), wholeNumber(queueNo), wholeNumber(printCount)};
}

std::optional<QString> settingRangeError(const SettingNumbers& n) {
  // The queue number is checked before the print count, and only the first refusal is returned.
  if (n.queueNo < 1 || n.queueNo > kMaxQueueNo) return QString("輪侯編號必須在 1 至 %1 之間.").arg(kMaxQueueNo);
  if (n.printCount < 1 || n.printCount > kMaxPrintCount)
    return QString("列印張數必須在 1 至 %1 之間.").arg(kMaxPrintCount);
  return std::nullopt;
}
