/*
 * Helpers for the list windows: buttons that mirror actions, a row of such buttons, grid setup,
 * column widths, the selected row's id, Enter-to-search and date pickers. setUpGrid and
 * storeWidths share column widths per grid code through ctx.records: the first setup stores the
 * design widths, and later setups apply the saved ones.
 */
#include "purchasing/window/list_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <vector>

#include "platform/language.h"
#include "shell/table_grid.h"

namespace purchasing_ui {

QPushButton* actionButton(QAction* a, const QString& hint, QWidget* parent) {
  auto* b = new QPushButton(a->text(), parent);
  b->setToolTip(hint);
  b->setEnabled(a->isEnabled());
  b->setFocusPolicy(Qt::NoFocus);
  QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
  // The button follows the action's enabled state whenever the action reports a change.
  QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
  return b;
}

QWidget* actionPanel(QWidget* parent, std::initializer_list<PanelButton> buttons, std::vector<QPushButton*>* made) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("actionPanel");
  auto* row = new QHBoxLayout(panel);
  for (const PanelButton& b : buttons) {
    QPushButton* button = actionButton(b.action, b.hint, panel);
    row->addWidget(button);
    // Collecting the buttons is optional, and they are appended in panel order.
    if (made) made->push_back(button);
  }
  row->addStretch();
  return panel;
}

void setUpGrid(qb::StringGrid* grid, std::initializer_list<Column> columns, ShellContext& ctx, int gridCode,
               std::set<int> rightAligned) {
  grid->setColCount(static_cast<int>(columns.size()));
  // Row 0 holds the titles and is not fixed, and data rows follow it.
  grid->setRowCount(1);
  grid->setFixedRows(0);
  grid->setFixedCols(0);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setTitleSort(true);
  grid->setDefaultRowHeight(21);
  int c = 0;
  for (const Column& col : columns) {
    grid->setCell(c, 0, col.title);
    grid->setColWidth(c, col.width);
    ++c;
  }
  const std::vector<int> saved = ctx.records.colWidths(gridCode);
  if (saved.empty()) {
    // With nothing saved yet, the design widths are stored so the next setup finds them.
    storeWidths(grid, ctx, gridCode);
  } else {
    for (int k = 0; k < static_cast<int>(saved.size()) && k < grid->colCount(); ++k)
      if (saved[k] >= 0) grid->setColWidth(k, saved[k]);
  }
  drawListCells(*grid, std::move(rightAligned));
}

TALEdit* greyField(QWidget* parent) {
  auto* e = new TALEdit(parent);
  e->setReadOnly(true);
  e->setColor(QColor(0xE0, 0xE0, 0xE0));
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

void storeWidths(qb::StringGrid* grid, ShellContext& ctx, int gridCode) {
  std::vector<int> widths;
  for (int c = 0; c < grid->colCount(); ++c) widths.push_back(grid->colWidth(c));
  ctx.records.storeColWidths(gridCode, widths);
}

std::uint32_t selectedId(const qb::StringGrid* grid) {
  const int r = grid->row();
  // Row 0 is the title row, so no data row gives 0. Column 0 is read as unsigned, and a text that
  // is not a number also gives 0.
  if (r < 1 || r >= grid->rowCount()) return 0;
  return grid->cell(0, r).toUInt();
}

void searchOnEnter(TALEdit* field, std::function<void()> search) {
  field->setKeyPressHandler([search = std::move(search)](QChar& key) {
    if (key != QChar('\r')) return;
    // Enter is swallowed by clearing the key before the search runs, and every other key passes
    // through unchanged.
    key = QChar(0);
    search();
  });
}

QDateEdit* datePicker(QWidget* parent) {
  auto* d = new QDateEdit(parent);
  d->setCalendarPopup(true);
  qb::useShortDates(*d);
  return d;
}

}  // namespace purchasing_ui
