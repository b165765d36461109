#pragma once
// TOptionListForm ("選項列表"): the options in table order (category, name, extra charge, 上/下),
// where options are added (加入), changed (更改, also a double click on a row) and deleted
// (刪除). The main window opens it with F10 and the list rights of its employee.
//
// Every change commits or rolls back first and refills the grid after, so a cancelled editor
// never leaves names on screen that the rollback undid. A double click changes only while the
// update button is enabled. Enter on a data row closes the list with modal result 1; Esc gives 2.
//
// The grid shows the plain table its rules fill (catalogue::fillOptionTable); each row knows
// its option.

#include <optional>
#include <string>

#include "catalogue/option_rules.h"
#include "common/grid_table.h"
#include "controls/xi_button.h"
#include "shell/kit/list_form.h"

class TOptionListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  explicit TOptionListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void loadGrid();
  const qb::GridTable& table() const { return table_; }

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void insertButtonClick() { insertActionExecute(); }
  void updateButtonClick() { updateActionExecute(); }
  void deleteButtonClick() { deleteActionExecute(); }
  void gridKeyPress() override;  // Enter in the grid

  TXiButton* insertButton;
  TXiButton* updateButton;
  TXiButton* deleteButton;
  TXiButton* closeButton;

 private:
  // "名稱已存在" when the typed name is another option's (`current`: the changed option's own).
  std::optional<QString> nameRefusal(const std::string& typed, std::optional<std::string> current) const;
  // After an editor: commit a save or roll back a cancel, then refill from what stays.
  void finishEdit(bool saved);

  qb::GridTable table_;
};
