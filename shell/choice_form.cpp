/*
 * Builds a fixed 559 x 220 question box. The constructor places the message and a centred 取消
 * button bound to Esc. prepare, called once afterwards, sets the text, adds one key-bound button
 * per choice from the left, and moves 取消 to the end of that row. Each choice's action records its
 * own index and answers mrOk.
 */
#include "shell/choice_form.h"

#include <QAction>
#include <QLabel>
#include <stdexcept>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/modal_result.h"
#include "shell/dialog_style.h"

namespace {
constexpr int kWidth = 559;
constexpr int kButtonWidth = 120;
constexpr int kButtonGap = 16;
constexpr int kButtonTop = 160;

// The plain key of the letter or digit a caption marks with "&"; none without one.
QKeySequence markedKey(const QString& caption) {
  const qsizetype amp = caption.indexOf('&');
  // An "&" that ends the caption marks nothing, so it gets no key.
  if (amp < 0 || amp + 1 >= caption.size()) return {};
  const QChar c = caption.at(amp + 1).toUpper();
  // Qt's letter and digit key codes run in order, so "是&y" gives 'Y' and Qt::Key_A + 24, which is
  // Qt::Key_Y.
  if (c >= 'A' && c <= 'Z') return QKeySequence(Qt::Key_A + (c.unicode() - 'A'));
  if (c >= '0' && c <= '9') return QKeySequence(Qt::Key_0 + (c.unicode() - '0'));
  return {};
}
}  // namespace

TChoiceForm::TChoiceForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("信息"));
  setFixedSize(kWidth, 220);
  applyDialogFont(this);

  msg = new QLabel(this);
  msg->setGeometry(35, 24, 489, 113);
  msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  msg->setWordWrap(true);

  QAction* cancel = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { setModalResult(qb::mrCancel); });
  CancelButton = new TXiButton(this);
  CancelButton->setGeometry((kWidth - kButtonWidth) / 2, kButtonTop, kButtonWidth, 33);
  CancelButton->setAction(cancel);
  setFirstFocus(CancelButton);
  centreOnScreen();
}

void TChoiceForm::prepare(const QString& text, const QStringList& choices) {
  if (choices.isEmpty() || choices.size() > 3 || !choiceButtons.empty())
    throw std::logic_error("TChoiceForm::prepare: one to three choices, once");
  msg->setText(text);
  if (qb::cp950Length(text) < 50) msg->move(msg->x(), 40);
  const int count = static_cast<int>(choices.size()) + 1;
  // Example: two choices give count 3 and left = (559 - 360 - 32) / 2 = 83. The choices sit at 83
  // and 219, and 取消 moves to 355.
  int left = (kWidth - count * kButtonWidth - (count - 1) * kButtonGap) / 2;
  QWidget* previous = nullptr;
  for (int i = 0; i < choices.size(); ++i) {
    // The lambda takes i by value, so each action keeps its own index.
    QAction* action = addKeyAction(choices[i], markedKey(choices[i]), [this, i] {
      chosen_ = i;
      setModalResult(qb::mrOk);
    });
    auto* button = new TXiButton(this);
    button->setGeometry(left, kButtonTop, kButtonWidth, 33);
    button->setAction(action);
    choiceButtons.push_back(button);
    if (previous) setTabOrder(previous, button);
    previous = button;
    left += kButtonWidth + kButtonGap;
  }
  CancelButton->move(left, kButtonTop);
  // previous is never null here, because the check at the top refuses an empty list.
  setTabOrder(previous, CancelButton);
}
