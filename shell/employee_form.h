#pragma once
// TEmployeeForm ("員工表格"): the editor of one employee: number, login password, name, contact
// fields, the removed flag and the four rights check lists (item i = bit i).
//
// The password field never shows a stored password: it starts empty, and an empty field keeps the
// stored password of an employee being changed. A typed password is stored as its hash.
// Save (F4) gives modal result 1, cancel (Esc) 2.

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <optional>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "shell/shell_context.h"

class TEmployeeForm : public qb::Form {
  Q_OBJECT
 public:
  TEmployeeForm(ShellContext& ctx, QWidget* owner = nullptr);

  // The check list items of each rights set, in bit order.
  static const QStringList& permissionItems();
  static const QStringList& addDeleteItems();
  static const QStringList& updateItems();

  void showEmployee(const EmployeeData& e);
  // Fills `e` from the window; false, with its message and nothing filled, when the number is
  // empty ("登入ID錯誤"), not a whole number or beyond 2,147,483,647 (common/typed_number.h).
  bool storeEmployee(EmployeeData& e);
  void tickAll();
  static std::int32_t bitsOf(const QListWidget* list);
  static void showBits(QListWidget* list, std::int32_t bits);

  // Save refuses a missing password of a new employee, a wrong number and a password or text with
  // a character that cannot be stored ("「X」不能儲存."), with a message, before the window closes:
  // it stays open with what was typed.
  void saveActionExecute();
  void cancelActionExecute();
  void helpActionExecute();
  void productButtonClick();

  RecordId editedEmployee = 0;

  TALEdit* id;
  TALEdit* barcode;
  TALEdit* name;
  TALEdit* hkid;
  TALEdit* telephone;
  QPlainTextEdit* address;
  QPlainTextEdit* remark;
  QCheckBox* removed;
  QListWidget* permission;
  QListWidget* addPermission;
  QListWidget* updatePermission;
  QListWidget* deletePermission;
  QPushButton* uSave;
  QPushButton* uCancel;
  QPushButton* helpButton;
  QPushButton* productButton;

 protected:
  // Enter on `removed` moves the focus on, as it does in the entry fields.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The typed number, or nothing after saying why.
  std::optional<int> typedNumber();

  ShellContext& ctx_;
};
