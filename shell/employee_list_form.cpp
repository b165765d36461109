#include "shell/employee_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/employee_form.h"
#include "shell/rules/employee_rules.h"
#include "shell/grid_export.h"
#include "shell/table_grid.h"
#include "shell/print_preview_form.h"

namespace {
QPushButton* actionButton(QAction* a, const QString& hint, QWidget* parent) {
  auto* b = new QPushButton(a->text(), parent);
  b->setToolTip(hint);
  b->setEnabled(a->isEnabled());
  QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
  QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
  return b;
}
}  // namespace

TEmployeeListForm::TEmployeeListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("EmployeeListForm");
  setWindowTitle("員工列表");
  resize(799, 572);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", QKeySequence(Qt::Key_F2), [this] { insertActionExecute(); });
  updateAction = addKeyAction("更改 F3", QKeySequence(Qt::Key_F3), [this] { updateActionExecute(); });
  deleteAction = addKeyAction("刪除 F4", QKeySequence(Qt::Key_F4), [this] { deleteActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  exportAction = addKeyAction("輸出 F5", QKeySequence(Qt::Key_F5), [this] { exportActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });

  actionPanel = new QWidget(this);
  actionPanel->setObjectName("actionPanel");
  auto* ap = new QHBoxLayout(actionPanel);
  ap->addWidget(actionButton(insertAction, "加入資料", actionPanel));
  ap->addWidget(actionButton(updateAction, "更改資料", actionPanel));
  ap->addWidget(actionButton(deleteAction, "刪除資料", actionPanel));
  ap->addWidget(actionButton(printAction, "列印資料", actionPanel));
  ap->addWidget(actionButton(exportAction, "輸出資料", actionPanel));
  ap->addWidget(actionButton(closeAction, QString(), actionPanel));
  ap->addWidget(actionButton(helpAction, QString(), actionPanel));
  ap->addStretch();
  outer->addWidget(actionPanel);

  auto* search = new QHBoxLayout;
  id = new TALEdit(this);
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
  auto enterSearches = [this](QChar& key) {
    if (key == QChar('\r')) {
      key = QChar(0);
      loadGrid();
    }
  };
  id->setKeyPressHandler(enterSearches);
  name->setKeyPressHandler(enterSearches);
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });

  grid = new qb::StringGrid(this);
  grid->setColCount(4);
  grid->setRowCount(1);
  grid->setFixedRows(1);
  grid->setFixedCols(0);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setDefaultRowHeight(21);
  outer->addWidget(grid, 1);
  table = employees::employeeListTable(ctx_.records, "", "");
  table.clearRows();
  restoreListWidths(table, ctx_.records, kGridCode);
  showTable(*grid, table);
  sortTableOnTitleClick(*grid, table);
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  drawListCells(*grid);
  setWindowState(windowState() | Qt::WindowMaximized);
  loadGrid();
}

void TEmployeeListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  if (r.updateGiven) updateAction->setEnabled(r.update);
  deleteAction->setEnabled(r.remove);
}

void TEmployeeListForm::loadGrid() {
  takeColumnWidths(table, *grid);
  qb::GridTable found =
      employees::employeeListTable(ctx_.records, id->text().toStdString(), qb::toCp950(name->text().trimmed()));
  for (int c = 0; c < table.columnCount(); ++c) found.setColumnWidth(c, table.columnWidth(c));
  table = std::move(found);
  // The selection stays on the same row number, or on the last row when the list got shorter.
  showTable(*grid, table);
}

RecordId TEmployeeListForm::selectedEmployee() const { return selectedRecord(*grid, table); }

std::optional<QString> TEmployeeListForm::duplicateRefusal(const TEmployeeForm& editor, RecordId self,
                                                          int storedId) {
  bool ok = false;
  int typedId = editor.id->text().trimmed().toInt(&ok);
  if (ok && (self == 0 || typedId != storedId) && ctx_.records.employeeById(typedId)) return QString("編號已存在");
  const std::string typed = qb::toCp950(editor.barcode->text());
  if (!typed.empty() && employees::passwordTaken(ctx_.records.employees(), typed, self)) return QString("條碼已存在");
  return std::nullopt;
}

void TEmployeeListForm::insertActionExecute() {
  if (actionPanel->isHidden() || !insertAction->isEnabled()) return;
  TEmployeeForm editor(ctx_, this);
  editor.id->setText(QString::number(employees::nextEmployeeId(ctx_.records.employees())));
  editor.tickAll();
  for (;;) {
    if (editor.showModal() != qb::mrOk) return;
    if (auto refusal = duplicateRefusal(editor, 0, 0)) {
      showMessageBox(*refusal, this);
      continue;
    }
    EmployeeData e;
    if (!editor.storeEmployee(e)) continue;
    ctx_.records.insertEmployee(e);
    loadGrid();
    ctx_.commit();
    return;
  }
}

void TEmployeeListForm::updateActionExecute() {
  if (actionPanel->isHidden() || !updateAction->isEnabled()) return;
  RecordId oid = selectedEmployee();
  if (oid == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  std::optional<EmployeeData> stored = ctx_.records.employee(oid);
  if (!stored) return;
  TEmployeeForm editor(ctx_, this);
  editor.editedEmployee = oid;
  editor.showEmployee(*stored);
  ctx_.commit();
  for (;;) {
    if (editor.showModal() != qb::mrOk) return;
    stored = ctx_.records.employee(oid);
    if (!stored) return;
    if (auto refusal = duplicateRefusal(editor, oid, stored->id)) {
      showMessageBox(*refusal, this);
      continue;
    }
    EmployeeData e = *stored;
    if (!editor.storeEmployee(e)) continue;
    if (auto refusal = employees::keyHolderChangeRefusal(ctx_.records.activeEmployees(), e)) {
      showMessageBox(QString::fromStdString(*refusal), this);
      continue;
    }
    ctx_.records.updateEmployee(e);
    loadGrid();
    ctx_.commit();
    return;
  }
}

void TEmployeeListForm::deleteActionExecute() {
  if (actionPanel->isHidden() || !deleteAction->isEnabled()) return;
  RecordId oid = selectedEmployee();
  if (oid == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  std::optional<EmployeeData> e = ctx_.records.employee(oid);
  if (!e) return;
  if (!askYesNo(QString("刪除員工編號 '%1' 嗎?").arg(e->id), this)) return;
  if (auto refusal = employees::deleteRefusal(ctx_.records.activeEmployees(), *e, ctx_.records.employeeReferences(oid))) {
    showMessageBox(QString::fromStdString(*refusal), this);
    return;
  }
  if (currentEmployee.getOid() == oid) currentEmployee = dbReference<Employee>();
  ctx_.records.removeEmployee(oid);
  loadGrid();
  ctx_.commit();
}

void TEmployeeListForm::printActionExecute() {
  if (actionPanel->isHidden()) return;
  takeColumnWidths(table, *grid);
  runPrintPreview(this, table, shopName, windowTitle(), QString(), 130, -1, 700,
                  [this](TPrintPreviewForm&) { ctx_.commit(); });
}

void TEmployeeListForm::exportActionExecute() {
  takeColumnWidths(table, *grid);
  exportGridToExcel(this, table, actionPanel);
}

void TEmployeeListForm::closeActionExecute() {
  if (!actionPanel->isHidden()) {
    storeListWidths(*grid, ctx_.records, kGridCode);
  }
  setModalResult(qb::mrCancel);
}

void TEmployeeListForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\employee.htm", this); }

void TEmployeeListForm::searchButtonClick() { loadGrid(); }

void TEmployeeListForm::gridDblClick(int col, int row) {
  if (col < 0 || row < table.titleRows()) return;
  gridKeyPress();
}

void TEmployeeListForm::gridKeyPress() {
  if (!actionPanel->isHidden()) {
    updateActionExecute();
  } else if (selectedEmployee() != 0) {
    setModalResult(qb::mrOk);
  }
}
