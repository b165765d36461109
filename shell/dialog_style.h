#pragma once
// The look shared by the common dialogs: the Ming font the program's windows are designed in.

class QWidget;

void applyDialogFont(QWidget* w, int pixelSize = 16);
