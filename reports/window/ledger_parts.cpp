#include "reports/window/ledger_parts.h"

#include <QBoxLayout>
#include <QPainter>
#include <vector>

#include "purchasing/window/list_parts.h"
#include "shell/services.h"
#include "shell/table_grid.h"

namespace reports::window {

void applyStoredWidths(qb::GridTable& table, ShellRecords& records, int gridCode) {
  const std::vector<int> saved = records.colWidths(gridCode);
  if (saved.empty()) {
    std::vector<int> design{1};
    for (int c = 0; c < table.columnCount(); ++c) design.push_back(table.columnWidth(c));
    records.storeColWidths(gridCode, design);
    return;
  }
  for (int c = 0; c < table.columnCount() && c + 1 < static_cast<int>(saved.size()); ++c)
    if (saved[static_cast<std::size_t>(c) + 1] >= 0) table.setColumnWidth(c, saved[static_cast<std::size_t>(c) + 1]);
}

void storeGridWidths(const qb::StringGrid& grid, ShellRecords& records, int gridCode) {
  std::vector<int> widths{1};
  for (int c = 0; c < grid.colCount(); ++c) widths.push_back(grid.colWidth(c));
  records.storeColWidths(gridCode, widths);
}

void setUpLedgerGrid(qb::StringGrid* grid, int firstNumberColumn, int rightSpare) {
  grid->setFixedCols(0);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setDrawCellHook([grid, firstNumberColumn, rightSpare](QPainter& p, int c, int r, const QRect& rect, int state) {
    QColor back = grid->palette().color(QPalette::Base);
    QColor ink = Qt::black;
    if (r < grid->fixedRows() || r == 0) {
      back = grid->fixedColor();
    } else if (state & qb::StringGrid::StateSelected) {
      back = grid->palette().color(QPalette::Highlight);
      ink = Qt::white;
    }
    p.fillRect(rect, back);
    p.setPen(ink);
    if (c >= firstNumberColumn)
      p.drawText(rect.adjusted(0, 0, -rightSpare, 0), Qt::AlignRight | Qt::AlignVCenter, grid->cell(c, r));
    else
      p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, grid->cell(c, r));
  });
}

void showFound(qb::StringGrid& grid, qb::GridTable& shown, qb::GridTable found) {
  takeColumnWidths(shown, grid);
  for (int c = 0; c < shown.columnCount() && c < found.columnCount(); ++c) found.setColumnWidth(c, shown.columnWidth(c));
  shown = std::move(found);
  showTable(grid, shown);
}

void kickCashDrawer(ShellContext& ctx) {
  if (deviceOutput().openCashDrawer) deviceOutput().openCashDrawer(ctx.records.setting().cashier_port);
}

EditorButtons addEditorButtons(QBoxLayout* outer, QWidget* parent, QAction* help, QAction* save, QAction* cancel) {
  EditorButtons b{purchasing_ui::actionButton(help, QString(), parent),
                  purchasing_ui::actionButton(save, "儲存資料", parent),
                  purchasing_ui::actionButton(cancel, QString(), parent)};
  auto* row = new QHBoxLayout;
  row->addWidget(b.help);
  row->addStretch();
  row->addWidget(b.save);
  row->addWidget(b.cancel);
  outer->addLayout(row);
  return b;
}

}  // namespace reports::window
