/*
 * Runs the employee list window on the shared list-form kit: the design gives the title, size,
 * action panel and help page, and the constructor adds a search row for number and name. loadGrid
 * fills the grid from employees::employeeListTable. Insert and update open a TEmployeeForm and
 * hand it to runEditor, which loops through qb::kit::editUntilStored with a duplicate check and a
 * store step that re-reads the record each time. Delete asks first, consults
 * employees::deleteRefusal, then removes the employee. Every successful write reloads the grid
 * before committing.
 */
#include "shell/employee_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/employee_form.h"
#include "shell/kit/editor_loop.h"
#include "shell/rules/employee_rules.h"

namespace {

using qb::kit::Store;

// Close and Help carry no caption here; gridCode identifies this list's grid to the kit.
qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "EmployeeListForm",
          .title = "員工列表",
          .size = {799, 572},
          .look = qb::kit::ButtonLook::PlainFocus,
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Delete, "刪除資料"},
                    {ListAct::Print, "列印資料"},
                    {ListAct::Export, "輸出資料"},
                    {ListAct::Close},
                    {ListAct::Help}},
          .helpPage = "\\help\\employee.htm",
          .gridCode = TEmployeeListForm::kGridCode};
}

}  // namespace

TEmployeeListForm::TEmployeeListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table, owner) {
  auto* search = new QHBoxLayout;
  id = new TALEdit(this);
  // Employee numbers are typed in upper case.
  id->setCharCase(TALEdit::ecUpperCase);
  name = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  search->addWidget(new QLabel("編號:", this));
  search->addWidget(id);
  search->addWidget(new QLabel("名稱:", this));
  search->addWidget(name);
  search->addWidget(searchButton);
  search->addStretch();
  outer->addLayout(search);
  // Enter in either search field reloads the list at once, as the 尋找 button does.
  qb::kit::searchOnEnter(id, [this] { loadGrid(); });
  qb::kit::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });

  // An unfiltered query only supplies the columns: its rows are dropped so the grid is built
  // empty, and loadGrid then fills it with the search applied.
  table = employees::employeeListTable(ctx_.records, "", "");
  table.clearRows();
  addGrid(false);
  drawListCells(*grid);
  loadGrid();
}

// The name goes through searchBytes. When that yields nothing, the whole list is shown; otherwise
// the number text and the first search form filter the query.
void TEmployeeListForm::loadGrid() {
  // The selection stays on the same row number, or on the last row when the list got shorter.
  if (const auto typed = searchBytes(name->text().trimmed()))
    showFound(employees::employeeListTable(ctx_.records, id->text().toStdString(), typed->front()));
  else
    showList();
}

RecordId TEmployeeListForm::selectedEmployee() const { return selectedId(); }

// For a new employee (self is 0), any stored employee with the typed number refuses the save. When
// an employee is changed, only a number different from its stored one is checked: employee 7 kept
// as 7 passes, but 7 changed to 9 is refused when 9 exists. A number that is not numeric skips
// this check.
std::optional<QString> TEmployeeListForm::duplicateRefusal(const TEmployeeForm& editor, RecordId self,
                                                          int storedId) {
  bool ok = false;
  int typedId = editor.id->text().trimmed().toInt(&ok);
  if (ok && (self == 0 || typedId != storedId) && ctx_.records.employeeById(typedId)) return QString("編號已存在");
  // The editor's save refused a password it cannot store; such a one could match none.
  const std::optional<std::string> typed = qb::searchCp950(editor.barcode->text());
  // An empty password field keeps the stored password and is not checked; passwordTaken gets self,
  // so the employee's own password does not count as taken.
  if (typed && !typed->empty() && employees::passwordTaken(ctx_.records.employees(), *typed, self))
    return QString("條碼已存在");
  return std::nullopt;
}

void TEmployeeListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  TEmployeeForm editor(ctx_, this);
  // A new employee gets nextEmployeeId as its number, with every right ticked.
  editor.id->setText(QString::number(employees::nextEmployeeId(ctx_.records.employees())));
  editor.tickAll();
  runEditor(editor, 0);
}

void TEmployeeListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  const RecordId oid = chosenId();
  if (oid == 0) return;
  const std::optional<EmployeeData> stored = ctx_.records.employee(oid);
  if (!stored) return;
  TEmployeeForm editor(ctx_, this);
  editor.editedEmployee = oid;
  editor.showEmployee(*stored);
  ctx_.commit();
  runEditor(editor, oid);
}

// The editor is shown again until store returns Stored or the window is left. Again keeps it open
// after a message, and Gone is returned when the record no longer exists.
void TEmployeeListForm::runEditor(TEmployeeForm& editor, RecordId oid) {
  const bool stored = qb::kit::editUntilStored(
      {.show = [&] { return editor.showModal(); },
       .taken =
           [&]() -> std::optional<QString> {
             if (oid == 0) return duplicateRefusal(editor, 0, 0);
             const std::optional<EmployeeData> current = ctx_.records.employee(oid);
             if (!current) return std::nullopt;  // gone: store says so
             return duplicateRefusal(editor, oid, current->id);
           },
       .store =
           [&] {
             // A change starts from the current stored record, so fields the editor does not set
             // keep their values; the key-holder rule is checked only on changes, not on inserts.
             EmployeeData e;
             if (oid != 0) {
               const std::optional<EmployeeData> current = ctx_.records.employee(oid);
               if (!current) return Store::Gone;
               e = *current;
             }
             if (!editor.storeEmployee(e)) return Store::Again;
             if (oid == 0) {
               ctx_.records.insertEmployee(e);
               return Store::Stored;
             }
             if (auto refusal = employees::keyHolderChangeRefusal(ctx_.records.activeEmployees(), e)) {
               showMessageBox(QString::fromStdString(*refusal), this);
               return Store::Again;
             }
             ctx_.records.updateEmployee(e);
             return Store::Stored;
           },
       .messageOwner = this});
  // A cancel returns here, before the commit.
  if (!stored) return;
  loadGrid();
  ctx_.commit();
}

void TEmployeeListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const RecordId oid = chosenId();
  if (oid == 0) return;
  std::optional<EmployeeData> e = ctx_.records.employee(oid);
  if (!e) return;
  if (!askYesNo(QString("刪除員工編號 '%1' 嗎?").arg(e->id), this)) return;
  if (auto refusal = employees::deleteRefusal(ctx_.records.activeEmployees(), *e, ctx_.records.employeeReferences(oid))) {
    showMessageBox(QString::fromStdString(*refusal), this);
    return;
  }
  // currentEmployee is cleared when it names the employee being removed, so it does not point at
  // the deleted record.
  if (currentEmployee.getOid() == oid) currentEmployee = dbReference<Employee>();
  ctx_.records.removeEmployee(oid);
  loadGrid();
  ctx_.commit();
}

void TEmployeeListForm::searchButtonClick() { loadGrid(); }
