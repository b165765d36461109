#pragma once
// TCategoryForm ("類別設定"): the dialog in which the user enters or changes one category of
// products, suppliers or customers: its name, the prefix of its members' automatic numbers and
// the next number; a customer category also its discount and membership length. The dialog
// stores nothing.
//
// The numbered categories' buttons (shell/kit/category_buttons.h) open it: an add with
// showCustomerTerms(0, 0) for a customer category and the values "", "", 1 otherwise, a change with
// the stored values (showCategory, and showCustomerTerms for a customer category). After a name
// another category holds ("這類別已存在.") the dialog shows again with what was typed.
//
// Modal result 1 comes only from the save button, and only with a name that is not blank, a name
// and prefix that can be stored and numbers that fit their fields (count 0..2147483647; for a
// customer category discount 0..100 and days 0..32767); otherwise the dialog says what is wrong
// ("請先輸入資料.", "「X」不能儲存." naming the character, "自動編號錯誤.", "購物折扣錯誤.",
// "到期日數錯誤."), puts the focus there and stays open. So after result 1 the opener reads
// numbers() and the texts without a check of its own. The close button and the close box give 2.

#include <string>

#include "model/categories.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/form.h"

class TCategoryForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TCategoryForm(QWidget* owner = nullptr);

  // Fills the three common edits (a change); `name` and `initString` are stored code page 950 bytes.
  void showCategory(const std::string& name, const std::string& initString, std::int32_t count);
  // Shows `discountPanel` with these values: the dialog then edits a customer category.
  void showCustomerTerms(std::int32_t discount, std::int32_t expireDay);
  bool customerTermsShown() const { return customer_; }

  // What the user typed, valid after modal result 1: the name as typed (not trimmed) and the
  // prefix in capitals, as code page 950 bytes, and the checked numbers (discount and expireDay
  // are 0 unless showCustomerTerms was called).
  std::string nameBytes() const;
  std::string initStringBytes() const;
  const qb::categories::CategoryNumbers& numbers() const { return numbers_; }

  void uSaveClick();

  TALEdit* name;
  TALEdit* initString;
  TALEdit* count;
  QWidget* discountPanel;
  TALEdit* discount;
  TALEdit* expireDay;
  TXiButton* BitBtn1;  // 儲存
  TXiButton* BitBtn2;  // 關閉

 private:
  bool customer_ = false;
  qb::categories::CategoryNumbers numbers_;
};
