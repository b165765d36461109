#pragma once
// The program settings as the settings window edits them (the single Setting record), and the
// checks made before they are stored.
//
// The four number fields are whole numbers; `queueNo` (the waiting number of the next sale, which
// wraps from 999 back to 1) must lie in 1..999 and `printCount` (copies of each receipt run, one stored byte) in
// 1..127. A value outside its range is refused with its message and nothing is stored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct SettingValues {
  int cashier_port = 0;
  int display_port = 0;
  int poID = 0;
  int soID = 0;
  int queueNo = 1;
  int printCount = 1;
  bool printReceipt = false;
  bool inPO = true;
  bool allowNegative = false;
  bool clickNegative = false;
  int dec_len = 0;
  int priceDisplay = 1;
  // The captions of the product number and unit labels and columns, as stored code page 950
  // bytes ("編號" and "單位" on a new database).
  std::string productID = "\xBD\x73\xB8\xB9";
  std::string productUnit = "\xB3\xE6\xA6\xEC";
};

struct Setting;

// The values of the first start for the current local year (model/first_start_settings.h).
SettingValues firstStartSettingValues(int year);

// The window's fields of a stored Setting record, and back (the other fields stay as they are;
// the caption texts of `s` then point into `v`, which must outlive the store of `s`).
SettingValues settingValuesOf(const Setting& s);
void applySettingValues(Setting& s, const SettingValues& v);

inline constexpr int kMaxQueueNo = 999;
inline constexpr int kMaxPrintCount = 127;

// The texts of the four number fields read as whole numbers.
struct SettingNumbers {
  int poID, soID, queueNo, printCount;
};
struct TypedSettingNumbers {
  std::string poID, soID, queueNo, printCount;
};
// The first of the four texts that is no whole number within int4 (common/typed_number.h: the
// next purchase and sale numbers take the whole range, up to 2,147,483,647, the last number a
// sale or an order can have, which stays there after that sale or order; the queue number and
// the print count have their own ranges, checked by settingRangeError), in the window's order,
// with the message saying why; nothing when all four are such numbers.
enum class SettingField { PoID, SoID, QueueNo, PrintCount };
struct SettingNumberFault {
  SettingField field;
  std::string message;  // UTF-8
};
std::optional<SettingNumberFault> settingNumberFault(const TypedSettingNumbers& typed);
// The numbers of texts that settingNumberFault accepts (a text it refuses reads as 0).
SettingNumbers parseSettingNumbers(const TypedSettingNumbers& typed);

// The message refusing the values (UTF-8), or nothing when they may be stored.
std::optional<std::string> settingRangeError(const SettingNumbers& n);

// The shop's name (the title of the main window, of every report and printout, and of the sales
// summary), kept as code page 950 bytes in the one ShopRecord. The settings window stores the
// typed name without the blanks at both ends; an empty name is kept as well (a new database has
// none). The record holds a text of any length; a name is kept to kMaxShopNameBytes bytes so
// that it stays on one line where it shows: the main window's name bar on an 800 pixel wide
// screen, and the sales summary's title on an 80 mm receipt roll (16 Chinese characters).
inline constexpr std::size_t kMaxShopNameBytes = 32;
struct CheckedShopName {
  std::string bytes;    // what is stored
  std::string refusal;  // UTF-8; empty when the name may be stored
  bool ok() const { return refusal.empty(); }
};
// `typed`: the typed name as code page 950 bytes.
CheckedShopName checkShopName(std::string_view typed);
