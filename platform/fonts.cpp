/*
 * Maps the Windows Ming font names onto the AR PL UMing families through Qt's substitution table,
 * and gives the application font the Ming families at its platform size.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

namespace qb {

QString mingFamily() { return QStringLiteral("AR PL UMing TW"); }

void installFontSubstitutions() {
  // Each name falls back through the TW, HK and CN variants, in that order.
  const QStringList substitutes{mingFamily(), QStringLiteral("AR PL UMing HK"), QStringLiteral("AR PL UMing CN")};
  for (const char* name : {"細明體", "新細明體", "MingLiU", "PMingLiU", "細明體_HKSCS", "MingLiU_HKSCS"})
    QFont::insertSubstitutions(QString::fromUtf8(name), substitutes);
}

void useMingAsDefaultFont() {
  QFont font = QGuiApplication::font();
  font.setFamilies({mingFamily(), QStringLiteral("AR PL UMing HK")});
  QGuiApplication::setFont(font);
}

}  // namespace qb
