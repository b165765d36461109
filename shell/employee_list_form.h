#pragma once
// TEmployeeListForm ("員工列表"): lists, searches, prints and exports the employees and opens the
// editor to add or change one; deletes an employee only when nothing names him.
//
// Searches and duplicate checks compare typed texts as values, never as condition text. A
// password is checked against the stored hashes. The last active employee with the login and
// employee rights can be neither deleted nor stripped of those rights.
//
// Picker use (the employee report): the opener hides `actionPanel`; Enter or a double click on a
// data row then closes the list with modal result 1, and column 0 of the selected row holds the
// employee's object id. F2, F3, F4, F5 and F11 do nothing then, and the column widths are not
// stored.

#include <QPushButton>
#include <QWidget>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/rules/grid_table.h"
#include "shell/rules/rights.h"
#include "shell/shell_context.h"

class QAction;
class TEmployeeForm;

class TEmployeeListForm : public qb::Form {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 8;

  TEmployeeListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void applyRights(const rights::ListRights& r);
  void loadGrid();
  // The employee of the selected data row (object id in column 0), or 0.
  RecordId selectedEmployee() const;

  void insertActionExecute();
  void updateActionExecute();
  void deleteActionExecute();
  void printActionExecute();
  void exportActionExecute();
  void closeActionExecute();
  void helpActionExecute();
  void searchButtonClick();
  void gridDblClick(int col, int row);
  void gridKeyPress();  // Enter in the grid

  QWidget* actionPanel;
  QAction* insertAction;
  QAction* updateAction;
  QAction* deleteAction;
  QAction* printAction;
  QAction* exportAction;
  QAction* closeAction;
  QAction* helpAction;
  TALEdit* id;
  TALEdit* name;
  QPushButton* searchButton;
  qb::StringGrid* grid;
  // What the grid shows; its rows map to the employees.
  qb::GridTable table;

 private:
  // The duplicate checks of the editor's values; the message, or nothing.
  std::optional<QString> duplicateRefusal(const TEmployeeForm& editor, RecordId self, int storedId);

  ShellContext& ctx_;
};
