/*
 * Holds a workbook in memory as WorkbookData and edits it through the active sheet, reading it
 * with readWorkbook and writing it with writeXlsx. excelStarted_ and workbookOpen_ gate the
 * operations, so calls before the constructor's start and open steps or after quit() do nothing.
 * Cells are keyed by (row, column) even though every method takes the column first.
 */
#include "shell/vex_excel.h"

#include <algorithm>

#include "platform/cp950.h"

QString workbookFileName(const QString& chosen) {
  // Only a trailing ".xls" is replaced: "a.XLS" becomes "a.xlsx", while "a.xlsx" and "a.csv" come
  // back unchanged.
  if (!chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) return chosen;
  return chosen.chopped(4) + QStringLiteral(".xlsx");
}

TVexExcel::TVexExcel(const QString& fileName) : fileName_(fileName) {
  // Order matters: openWorkbook returns early unless startExcel has run, and selectSheet needs an
  // open workbook.
  startExcel();
  openWorkbook();
  selectSheet(1);
}

TVexExcel::~TVexExcel() { quit(); }

// Only sets the flag that openWorkbook and quit check.
void TVexExcel::startExcel() { excelStarted_ = true; }

void TVexExcel::quit() {
  if (!excelStarted_) return;
  closeWorkbook();
  excelStarted_ = false;
}

void TVexExcel::setVisible(bool) {}  // the service has no window of its own

void TVexExcel::openWorkbook() {
  if (!excelStarted_) return;
  closeWorkbook();
  openError_.clear();
  // An empty name or a failed read falls through to a new empty workbook, which also clears
  // fileName_, while openError_ keeps the reason the read failed.
  if (!fileName_.isEmpty() && readWorkbook(fileName_, &workbook_, &openError_)) {
    workbookOpen_ = true;
    activeSheet_ = 0;
    return;
  }
  newWorkbook();
}

void TVexExcel::newWorkbook() {
  workbook_ = WorkbookData{};
  workbook_.sheets.emplace_back();
  activeSheet_ = 0;
  workbookOpen_ = true;
  fileName_.clear();
}

void TVexExcel::closeWorkbook() {
  if (!workbookOpen_) return;
  workbook_ = WorkbookData{};
  workbookOpen_ = false;
  activeSheet_ = 0;
}

bool TVexExcel::save(const QString& name, QString* error) {
  if (!workbookOpen_) {
    if (error) *error = QStringLiteral("no workbook open");
    return false;
  }
  if (!writeXlsx(workbook_, name, error)) return false;
  // fileName_ follows the last successful save; a failed save keeps the old name.
  fileName_ = name;
  return true;
}

void TVexExcel::selectSheet(int n) {
  if (!workbookOpen_) return;
  // Out-of-range sheet numbers are ignored and leave the active sheet as it was.
  if (n >= 1 && n <= sheetCount()) activeSheet_ = n - 1;
}

WorksheetData* TVexExcel::activeSheet() {
  if (!workbookOpen_ || activeSheet_ >= sheetCount()) return nullptr;
  return &workbook_.sheets[activeSheet_];
}

const WorksheetData* TVexExcel::activeSheet() const {
  if (!workbookOpen_ || activeSheet_ >= sheetCount()) return nullptr;
  return &workbook_.sheets[activeSheet_];
}

QString TVexExcel::cellText(int column, int row) const {
  const WorksheetData* s = activeSheet();
  if (!s) return QString();
  auto it = s->cells.find({row, column});
  // A missing cell reads as empty, and numbers come back in workbookCellText's general form.
  return it == s->cells.end() ? QString() : workbookCellText(it->second).trimmed();
}

void TVexExcel::setCellValue(int column, int row, const QString& value) {
  if (auto n = numberFromTypedText(value))
    setCellNumber(column, row, n->value, n->format);
  else
    setCellText(column, row, value);
}

void TVexExcel::setCellText(int column, int row, const QString& text) {
  WorksheetData* s = activeSheet();
  if (!s || column < 1 || row < 1) return;
  WorkbookCell c;
  // An empty text removes the cell instead of storing an empty one, so overwriting a cell with ""
  // deletes it.
  c.kind = text.isEmpty() ? WorkbookCell::Empty : WorkbookCell::Text;
  c.text = text;
  if (c.kind == WorkbookCell::Empty)
    s->cells.erase({row, column});
  else
    s->cells[{row, column}] = c;
}

void TVexExcel::setCellNumber(int column, int row, double value, const QString& numberFormat, bool bold) {
  WorksheetData* s = activeSheet();
  if (!s || column < 1 || row < 1) return;
  WorkbookCell c;
  c.kind = WorkbookCell::Number;
  c.number = value;
  c.numberFormat = numberFormat;
  c.bold = bold;
  s->cells[{row, column}] = c;
}

void TVexExcel::setColumnPixels(int column, int pixels) {
  WorksheetData* s = activeSheet();
  if (!s || column < 1 || pixels <= 0) return;
  // E.g. 75 pixels give (75 - 5) / 7 = 10 characters, and any width of 12 pixels or less gets the
  // minimum of 1.
  s->columnWidths[column] = std::max(1.0, (pixels - 5) / 7.0);  // about 7 pixels a character, 5 of padding
}

void TVexExcel::setCellBytes(int column, int row, std::string_view cp950) {
  // The bytes are decoded to Unicode first, then parsed as typed like any other value.
  setCellValue(column, row, qb::fromCp950(cp950));
}
