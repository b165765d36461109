#pragma once
// TOptionForm ("選項設定"): the editor of one option: its category, name, extra charge and
// place on the sale screens (上 upper item grid, 下 lower). It also keeps the option categories
// (加入類別, 更改類別, 刪除類別), writing them at once into the open transaction.
//
// The editor never stores the option. How the option list uses it:
//   TOptionForm editor(this);
//   editor.showOption(stored);                     // a change; a new option starts empty
//   while (editor.showModal() == qb::mrOk) {
//     if (the typed name is taken) { showMessageBox("名稱已存在", this); continue; }
//     editor.storeOption(record); insert or store; break;
//   }
//   then commit after a save, roll back otherwise (which also undoes the category changes).
//
// Save (F4) closes with modal result 1 only when the name can be stored ("「X」不能儲存." naming
// the character otherwise) and the input passes catalogue::checkOption ("名稱錯誤", "類別錯誤",
// "額外收費錯誤." otherwise), the editor staying open with what was typed, so storeOption never
// meets a name it cannot store or a charge it cannot read. Esc gives 2.
//
// The category list gives the category chosen, whatever its place; a rollback of the open
// transaction (the exception box) fills it again, the chosen category kept while it exists.

#include <QComboBox>
#include <string>

#include "catalogue/option_rules.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "model/vexal_buffer.h"
#include "platform/form.h"
#include "shell/kit/name_lists.h"

struct ShellContext;
struct Option;

class TOptionForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TOptionForm(ShellContext& ctx, QWidget* owner = nullptr);

  // The stored option into the controls.
  void showOption(const Option& record);
  // The controls into the record (the name kept in textBuffer); false when they do not pass the
  // checks (the record is then unchanged).
  bool storeOption(Option& record);
  // The name as typed, code page 950 bytes.
  std::string nameBytes() const;
  catalogue::OptionInput input() const;

  void YesActionExecute();
  void NoActionExecute();
  void helpActionExecute();
  void addCatClick();
  void editCatClick();
  void deleteCatClick();

  QComboBox* category;
  TXiButton* addCat;
  TXiButton* editCat;
  TXiButton* deleteCat;
  TALEdit* name;
  TALEdit* price;
  QComboBox* isHot;
  QAction* YesAction;
  QAction* NoAction;
  QAction* helpAction;
  TXiButton* yesButton;
  TXiButton* noButton;
  vexalBuffer textBuffer;

 private:
  ShellContext& ctx_;
  qb::kit::RollbackRefill rollbackRefill_;
};
