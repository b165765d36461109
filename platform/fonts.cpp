#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace qb {

QString mingFamily() { return QStringLiteral("AR PL UMing TW"); }

void installFontSubstitutions() {
  const QStringList substitutes{mingFamily(), QStringLiteral("AR PL UMing HK"), QStringLiteral("AR PL UMing CN")};
  for (const char* name : {"細明體", "新細明體", "MingLiU", "PMingLiU", "細明體_HKSCS", "MingLiU_HKSCS"})
    QFont::insertSubstitutions(QString::fromUtf8(name), substitutes);
}

}  // namespace qb
