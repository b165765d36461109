#include "shell/setting_values.h"

#include <stdexcept>

SettingValues firstStartSettingValues(int year) {
  SettingValues v;
  v.cashier_port = 0;
  v.display_port = 0;
  v.poID = year * 100000 + 10001;
  v.soID = year * 100000 + 30001;
  v.printReceipt = false;
  v.inPO = true;
  v.dec_len = 0;
  v.priceDisplay = 1;
  v.printCount = 1;
  v.allowNegative = false;
  v.clickNegative = false;
  v.queueNo = 1;
  return v;
}

namespace {
int wholeNumber(const QString& text) {
  bool ok = false;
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
  if (n.queueNo < 1 || n.queueNo > kMaxQueueNo) return QString("輪侯編號必須在 1 至 %1 之間.").arg(kMaxQueueNo);
  if (n.printCount < 1 || n.printCount > kMaxPrintCount)
    return QString("列印張數必須在 1 至 %1 之間.").arg(kMaxPrintCount);
  return std::nullopt;
}
