#pragma once
// TNumPadForm: the on-screen numeric keypad (caption "數目輸入") for touch entry.
// The opener puts its starting text into `num` and, on modal result 1, takes the text back.
// F4 and Enter in `num` confirm (1); F12 and the close box cancel (2); F5 clears to "0".
// The edit starts with its whole text selected, so the first key replaces the starting text.

#include <QList>

#include "platform/form.h"

class QAction;
class QLineEdit;
class QPushButton;
class TXiButton;

// The key rule of the keypad: `text` after the key with caption `key` ("0".."9", "00", ".", "-")
// is pressed; `partSelected` when some of the text is selected.
//   "." when the text already holds ".": "0." when part of it is selected, else unchanged;
//   "-": removes a leading minus, else puts one in front ("0" stays "0");
//   anything else: replaces a text of "0" or a selection, else is appended.
QString numPadKey(const QString& text, bool partSelected, const QString& key);

class TNumPadForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TNumPadForm(QWidget* owner = nullptr);

  QLineEdit* num;
  QList<QPushButton*> keys;  // "7" "8" "9" "4" "5" "6" "1" "2" "3" "0" "00" "." "-"
  TXiButton* saveButton;
  TXiButton* cancelButton;
  TXiButton* clearButton;
  QAction* saveAction;
  QAction* cancelAction;
  QAction* clearAction;

  // The handler of the thirteen key buttons.
  void keyClick(const QString& key);
  QPushButton* keyButton(const QString& caption) const;

 protected:
  void showEvent(QShowEvent* event) override;
};
