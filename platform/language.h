#pragma once
// The program speaks Traditional Chinese whatever the system locale says (a plain server or
// container runs with C.UTF-8). installTraditionalChinese(), called by qb::Application's
// constructor, so by the program and by every window test alike:
// - makes Taiwan's Traditional Chinese the default locale of every widget built afterwards, so
//   calendar pop-ups name months and weekdays in Chinese;
// - loads Qt's own translations for Traditional Chinese (Debian's qt6-translations-l10n), so
//   the standard buttons (確定, 取消, 是, 否), the edit fields' context menus (剪下, 複製, 貼上) and
//   the file and font dialogs speak Chinese. Without the package the program still runs, in
//   Qt's English; the failure is written to the standard error stream.
//
// Dates on screen, date pickers included, use the short date format yyyy/MM/dd:
// useShortDates() gives a date or date-time picker that display format (and its calendar
// pop-up the Chinese locale); the locale's own formats are never used, since Qt's default text
// ("13 Dec 2024" under the C locale, "2024/12/3" in Taiwan) is neither.

#include <QString>

class QCoreApplication;
class QDateTimeEdit;

namespace qb {

// The short date format of every date the program shows.
inline QString shortDateFormat() { return QStringLiteral("yyyy/MM/dd"); }

// Loads the translations into `app` and sets the default locale; true when Qt's translations
// were found.
bool installTraditionalChinese(QCoreApplication& app);

// The picker shows its date as yyyy/MM/dd, followed by " HH:mm" when `withTime`, and is never
// laid out narrower than that text in its present font.
void useShortDates(QDateTimeEdit& picker, bool withTime = false);

}  // namespace qb
