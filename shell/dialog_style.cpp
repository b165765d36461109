/*
 * Gives a widget the Ming font 細明體 at a pixel size, 16 unless told otherwise.
 */
#include "shell/dialog_style.h"

#include <QFont>
#include <QWidget>

void applyDialogFont(QWidget* w, int pixelSize) {
  QFont f(QStringLiteral("細明體"));
  f.setPixelSize(pixelSize);
  w->setFont(f);
}
