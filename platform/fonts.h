#pragma once
// The program's windows name the Windows fonts of their design ("細明體", "新細明體", ...).
// installFontSubstitutions() maps those names onto the Ming font of the system (AR PL UMing),
// so a window that asks for 細明體 gets a Big5-capable Ming face.

#include <QString>

namespace qb {

void installFontSubstitutions();

// Makes the Ming family the application's default font, at the size the platform gives it, so
// that every message box, question and Qt dialog draws its Chinese in the same forms as the
// windows do (the system's sans font draws some characters in other forms: 啟 as 啓).
void useMingAsDefaultFont();

// The family the program uses for 細明體 (for windows that build their fonts by hand).
QString mingFamily();

}  // namespace qb
