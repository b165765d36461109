/*
 * Builds the category dialog: name, prefix and counter edits, plus a discount panel shown only for
 * customer categories. Save checks the input in order: a blank name, then storable texts, then the
 * numbers through readCategoryNumbers into numbers_. It sets mrOk only when all three pass. The
 * opener then reads nameBytes, initStringBytes and numbers().
 */
#include "shell/kit/category_form.h"

#include <QLabel>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/dialog_style.h"

namespace {
void label(const QString& text, QWidget* parent, int x, int y, int w = 90) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 24);
}
TALEdit* edit(QWidget* parent, int x, int y, int w, TALEdit::CharCase cc = TALEdit::ecNormal) {
  auto* e = new TALEdit(parent);
  e->setGeometry(x, y, w, 24);
  e->setCharCase(cc);
  return e;
}
}  // namespace

TCategoryForm::TCategoryForm(QWidget* owner) : qb::Form(owner) {
  setObjectName("CategoryForm");
  setWindowTitle(QStringLiteral("類別設定"));
  setFixedSize(441, 268);
  applyDialogFont(this);

  label(QStringLiteral("類別名稱:"), this, 16, 16);
  name = edit(this, 110, 16, 200);
  label(QStringLiteral("首字串:"), this, 16, 48);
  initString = edit(this, 110, 48, 120, TALEdit::ecUpperCase);
  label(QStringLiteral("自動編號:"), this, 16, 80);
  count = edit(this, 110, 80, 120);
  count->setText(QStringLiteral("1"));

  discountPanel = new QWidget(this);
  discountPanel->setGeometry(0, 108, 441, 100);
  label(QStringLiteral("購物折扣:"), discountPanel, 16, 4);
  discount = edit(discountPanel, 110, 4, 60, TALEdit::ecUpperCase);
  discount->setText(QStringLiteral("0"));
  label(QStringLiteral("0代表沒有折扣, 10代表一折."), discountPanel, 180, 4, 250);
  label(QStringLiteral("到期日數:"), discountPanel, 16, 36);
  expireDay = edit(discountPanel, 110, 36, 60, TALEdit::ecUpperCase);
  expireDay->setText(QStringLiteral("0"));
  label(QStringLiteral("0代表不會到期, 365代表一年."), discountPanel, 180, 36, 250);
  label(QStringLiteral("(輸入 0 代表永久)"), discountPanel, 180, 62, 250);
  // The panel stays hidden until showCustomerTerms. Until then customer_ stays false, and that
  // flag is what readCategoryNumbers receives.
  discountPanel->hide();

  BitBtn1 = new TXiButton(QStringLiteral("儲存"), this);
  BitBtn1->setGeometry(110, 218, 100, 36);
  connect(BitBtn1, &TXiButton::clicked, this, [this] { uSaveClick(); });
  BitBtn2 = new TXiButton(QStringLiteral("關閉"), this);
  BitBtn2->setGeometry(230, 218, 100, 36);
  // Closing needs no handler: the button's modal result mrCancel ends the dialog.
  BitBtn2->setModalResult(qb::mrCancel);

  setTabOrder(name, initString);
  setTabOrder(initString, count);
  setTabOrder(count, discount);
  setTabOrder(discount, expireDay);
  setFirstFocus(name);
  centreOnScreen();
}

void TCategoryForm::showCategory(const std::string& n, const std::string& prefix, std::int32_t c) {
  name->setText(qb::fromCp950(n));
  initString->setText(qb::fromCp950(prefix));
  count->setText(QString::number(c));
}

void TCategoryForm::showCustomerTerms(std::int32_t d, std::int32_t days) {
  // This flag is what brings the discount and days into the check on save.
  customer_ = true;
  discount->setText(QString::number(d));
  expireDay->setText(QString::number(days));
  discountPanel->show();
}

std::string TCategoryForm::nameBytes() const { return qb::toCp950(name->text()); }

// The prefix is converted to code page 950 and then upper-cased as bytes, so it is stored in
// capitals however it was typed.
std::string TCategoryForm::initStringBytes() const { return qb::cp950Upper(qb::toCp950(initString->text())); }

void TCategoryForm::uSaveClick() {
  // The blank test strips every character at or below code 32 (spaces, tabs, control characters)
  // from both ends. Only the test uses this trimmed copy; nameBytes still returns the untrimmed
  // text.
  QString trimmed = name->text();
  while (!trimmed.isEmpty() && trimmed.front().unicode() <= 32) trimmed.remove(0, 1);
  while (!trimmed.isEmpty() && trimmed.back().unicode() <= 32) trimmed.chop(1);
  if (trimmed.isEmpty()) {
    showMessageBox(QStringLiteral("請先輸入資料."), this);
    name->setFocus();
    return;
  }
  // Texts that cannot be stored are refused before any number is read; the helper has already
  // shown the message.
  if (!storableFieldsOrSay({name, initString}, this)) return;
  using qb::categories::CategoryNumberError;
  // The three number edits are parsed as std::string; on None, numbers_ holds the values that
  // numbers() returns.
  const CategoryNumberError e =
      qb::categories::readCategoryNumbers(count->text().toStdString(), discount->text().toStdString(),
                                     expireDay->text().toStdString(), customer_, numbers_);
  // Each error names its field and moves the focus there, leaving the dialog open with what was
  // typed.
  switch (e) {
    case CategoryNumberError::None: setModalResult(qb::mrOk); return;
    case CategoryNumberError::Count:
      showMessageBox(QStringLiteral("自動編號錯誤."), this);
      count->setFocus();
      return;
    case CategoryNumberError::Discount:
      showMessageBox(QStringLiteral("購物折扣錯誤."), this);
      discount->setFocus();
      return;
    case CategoryNumberError::ExpireDay:
      showMessageBox(QStringLiteral("到期日數錯誤."), this);
      expireDay->setFocus();
      return;
  }
}
