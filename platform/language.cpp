/*
 * Makes Taiwan's Traditional Chinese the program's default locale, installs Qt's own translations
 * for it into the application, and gives date pickers the fixed yyyy/MM/dd display format.
 */
#include "platform/language.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace qb {

namespace {
QLocale traditionalChinese() { return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan); }
}  // namespace

bool installTraditionalChinese(QCoreApplication& app) {
  QLocale::setDefault(traditionalChinese());
  auto* qtTexts = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Searches Qt's translations folder for the qtbase file of this locale, such as qtbase_zh_TW.qm.
  if (!qtTexts->load(traditionalChinese(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    std::fprintf(stderr, "Qt's Traditional Chinese translations (qtbase_zh_TW.qm) not found in %s\n",
                 folder.toLocal8Bit().constData());
    // The unused translator is freed rather than left as a child of app.
    delete qtTexts;
    return false;
  }
  app.installTranslator(qtTexts);
  return true;
}

void useShortDates(QDateTimeEdit& picker, bool withTime) {
  picker.setLocale(traditionalChinese());
  // Setting the display format first matters: the minimum width below is then taken from this
  // format's text.
  picker.setDisplayFormat(withTime ? shortDateFormat() + QStringLiteral(" HH:mm") : shortDateFormat());
  // A crowded row of filters squeezes its edits, never the date.
  picker.setMinimumWidth(picker.sizeHint().width());
}

}  // namespace qb
