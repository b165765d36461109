#pragma once
// TEmployeeListForm ("員工列表"): lists, searches, prints and exports the employees and opens the
// editor to add or change one; deletes an employee only when nothing names him.
//
// Searches and duplicate checks compare typed texts as values, never as condition text. A
// password is checked against the stored hashes. The last active employee with the login and
// employee rights can be neither deleted nor stripped of those rights.
//
// Picker use (the employee report): the opener hides `actionPanel`; Enter or a double click on a
// data row then closes the list with modal result 1, and selectedEmployee() names the employee.
// F2, F3, F4, F5 and F11 do nothing then, and the column widths are not stored.

#include <QPushButton>
#include <optional>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "shell/kit/list_form.h"

class TEmployeeForm;

class TEmployeeListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 8;

  TEmployeeListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void loadGrid();
  // The employee of the selected data row, or 0.
  RecordId selectedEmployee() const;

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void searchButtonClick();

  TALEdit* id;
  TALEdit* name;
  QPushButton* searchButton;
  // What the grid shows; its rows map to the employees.
  qb::GridTable table;

 private:
  // The duplicate checks of the editor's values; the message, or nothing.
  std::optional<QString> duplicateRefusal(const TEmployeeForm& editor, RecordId self, int storedId);
  // Shows the editor until it stores the employee `oid` (0: a new one) or is closed; a store
  // reloads the rows and commits, a cancel leaves the transaction as it is.
  void runEditor(TEmployeeForm& editor, RecordId oid);
};
