#pragma once
// A grid window's view of its plain table (common/grid_table.h).
//
// The window keeps the GridTable its rules filled (a member, so it outlives the grid's hooks),
// shows it with showTable after every fill, finds the record of a row with
// table.recordId(grid.row()) (or selectedRecord), and gives the same table to print and export.
// The grid holds a copy of the texts only to draw them; nothing reads them back.
#include <set>

#include "common/grid_table.h"
#include "platform/string_grid.h"
#include "platform/string_grid_files.h"

class ShellRecords;

// How a grid lays out its table's columns. Without the id column grid column c shows table column
// c. With it (`IdColumn::Shown`, lists whose grid has always shown one) grid column 0 is the hidden
// record-id column, table.hiddenColumnWidth() pixels wide, titled "ID" and otherwise empty (the
// ids stay the rows' record ids), and grid column c + 1 shows table column c.
enum class IdColumn { None, Shown };

// Shows `table` in `grid`: the grid gets the table's column count, widths and row height, one row
// per table row (grid row r is table row r), the title rows as its fixed rows, no fixed column, and every
// cell's text (UTF-8). The selection is kept where it was when that row still exists (clamped
// otherwise); an empty table leaves no data row selected.
void showTable(qb::StringGrid& grid, const qb::GridTable& table, IdColumn id = IdColumn::None);

// A click on a column title (with the grid's title sorting on) sorts `table` by that column in
// the column's own SortKind (a second click on the same column reverses it; totals rows stay
// last), shows it again and keeps the record that was selected selected. `table` must live as
// long as the grid.
void sortTableOnTitleClick(qb::StringGrid& grid, qb::GridTable& table, IdColumn id = IdColumn::None);

// The record of the grid's selected row: 0 when no row is selected or it is a title or totals row.
qb::GridTable::RecordId selectedRecord(const qb::StringGrid& grid, const qb::GridTable& table);

// The grid's column widths (the user may have dragged them) into the table, before it is
// printed, exported or its widths stored.
void takeColumnWidths(qb::GridTable& table, const qb::StringGrid& grid, IdColumn id = IdColumn::None);

// Selects the row of the record `id` (and scrolls it into view); false when the table has none.
bool selectRecord(qb::StringGrid& grid, const qb::GridTable& table, qb::GridTable::RecordId id);

// The texts of a table for the file writers (platform/string_grid_files.h); `fixedRows` -1 takes
// the table's title rows as the fixed rows.
qb::GridText gridText(const qb::GridTable& table, int fixedRows = -1);

// A grid's texts as a table, for the windows whose grid is not yet filled from a table: one
// column per grid column (column 0 included) with the grid's widths, row 0 and the other fixed
// rows as title rows (row 0 is one even in a grid without fixed rows), the other rows as data rows
// without record ids.
qb::GridTable tableOfGrid(const qb::StringGrid& grid);

// Column widths of a list whose stored layout (ColWidth of `gridCode`) counts the hidden object-id
// column first: stored column 0 is table.hiddenColumnWidth(), table column c is stored column
// c + 1. restoreListWidths applies the stored widths to `table` (a column without one keeps its
// design width), or stores the design widths when none exist; storeListWidths stores the table's
// widths (takeColumnWidths first brings the user's into it).
void restoreListWidths(qb::GridTable& table, ShellRecords& records, int gridCode);
void storeListWidths(const qb::GridTable& table, ShellRecords& records, int gridCode);

// The lists' cell drawing: black text one pixel in from the left (from the right in the columns
// of `rightAligned`, ending `rightSpare` pixels from the cell's right edge), vertically centred;
// the title row in the grid's fixed colour, selected rows in the highlight colour with white text.
// The columns are the grid's.
void drawListCells(qb::StringGrid& grid, std::set<int> rightAligned = {}, int rightSpare = 1);
