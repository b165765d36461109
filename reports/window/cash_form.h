#pragma once
// TCashForm ("現金資料"): one cash-book entry: the employee who saves it (shown, not editable),
// the date, the signed amount (positive put in, negative taken out) and a remark. Save (F4) gives
// modal result 1 only for an amount that is a number other than 0 and a remark that can be stored
// ("「X」不能儲存." naming the character otherwise); cancel (Esc) 2. The list that opened it stores
// the entry.

#include <QDateTimeEdit>
#include <QPushButton>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "reports/cash_book.h"
#include "shell/shell_context.h"

class QAction;

class TCashForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TCashForm(ShellContext& ctx, QWidget* owner = nullptr);

  // Shows the logged-in employee (nobody: empty fields).
  void showCurrentEmployee();
  void showCash(const reports::CashValues& v);
  // Fills `v` from the fields; the employee is the logged-in one. Only after a save.
  void storeCash(reports::CashValues& v) const;

  // Modal result 1 only for an amount that is a number other than 0 within the amounts' limit
  // (common/typed_number.h); otherwise it says why and the dialog stays open.
  void saveActionExecute();
  void cancelActionExecute();
  void helpActionExecute();
  // The keypad for the amount or the remark field; a click in either field opens it for that
  // field, and what it gives back goes into that field alone.
  void amountClick(TALEdit* field);

  TALEdit* employee_id;
  TALEdit* employee_name;
  QDateTimeEdit* transDate;
  TALEdit* amount;
  TALEdit* remark;
  QPushButton* helpButton;
  QPushButton* uSave;
  QPushButton* uCancel;
  QAction* saveAction;
  QAction* cancelAction;
  QAction* helpAction;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ShellContext& ctx_;
};
