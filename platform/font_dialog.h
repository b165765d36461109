#pragma once
// The program's font dialog ("字型"), shown by the desktop seam's chooseFont.
//
// - The faces are the system's families; a given face that is not installed (細明體, which the
//   system draws with its Ming font) is listed too, under its own name, and chosen.
// - The size is the character height in pixels, with its printed size in points beside; the
//   given height is shown as it is, never rounded to another size.
// - Bold, italic, underline and strike-out are offered for every face: a face with one style
//   is drawn bold by Qt.
// - The colour is chosen with the colour button; the sample follows every choice.
// - choice() gives back the given choice, member for member, for whatever was not changed.

#include <QDialog>

#include "platform/seam.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace qb {

class FontDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FontDialog(const FontChoice& choice, QWidget* parent = nullptr);

  FontChoice choice() const;
  // The colour as if chosen with the colour button.
  void setColor(const QColor& color);
  // How the sample draws a choice (the face, falling back to the Ming font; the pixel height).
  static QFont sampleFont(const FontChoice& choice);

  QListWidget* faceList;
  QSpinBox* sizeBox;
  QLabel* pointsLabel;
  QCheckBox* boldBox;
  QCheckBox* italicBox;
  QCheckBox* underlineBox;
  QCheckBox* strikeOutBox;
  QPushButton* colorButton;
  QLabel* sample;
  QPushButton* okButton;
  QPushButton* cancelButton;

 private:
  void chooseColor();
  void showChoice();

  QColor color_;
};

}  // namespace qb
