#pragma once
// Workbook contents in memory, and the workbook files behind the Excel service.
//
// - Rows and columns are 1-based as in a spreadsheet.
// - readWorkbook reads an Office Open XML workbook (.xlsx) or a legacy binary workbook
//   (.xls), recognised by the file's first bytes, whatever its extension. Text cells come
//   back as text; numeric cells as numbers; dates and times as the text the reader gives
//   ("YYYY-MM-DD" ...). Returns false with a reason for a missing or unreadable file.
// - writeXlsx writes every sheet as an .xlsx workbook (at least one sheet; an empty
//   list writes one empty sheet) and replaces `fileName` only when the new file is
//   complete; an existing file stays untouched on failure.
// - numberFromTypedText reads a text the way a spreadsheet user's typing would become a
//   number, but keeps codes as text: optional minus, digits (grouped by commas in
//   threes, or not at all), optional decimals; a leading zero only as the single integer
//   digit; at most 15 significant digits. The format keeps the text's look: "0", "0.00",
//   "#,##0", "#,##0.0" ... A zero with a minus sign ("-0.00") is the number 0, so the sheet
//   never shows a negative zero.
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct WorkbookCell {
  enum Kind { Empty, Text, Number };
  Kind kind = Empty;
  QString text;          // Text
  double number = 0;     // Number
  QString numberFormat;  // Number: empty = general
  bool bold = false;
};

struct WorksheetData {
  QString name;
  std::map<std::pair<int, int>, WorkbookCell> cells;  // key (row, column)
  std::map<int, double> columnWidths;                 // column -> width in characters (written only)
};

struct WorkbookData {
  std::vector<WorksheetData> sheets;
};

struct TypedNumber {
  double value;
  QString format;
};

std::optional<TypedNumber> numberFromTypedText(const QString& text);
// The text a reader sees for a cell: texts as stored, numbers as general text of up to 15
// significant digits (qb::generalText: "0" for a negative zero too).
QString workbookCellText(const WorkbookCell& cell);

bool readWorkbook(const QString& fileName, WorkbookData* out, QString* error = nullptr);
bool writeXlsx(const WorkbookData& book, const QString& fileName, QString* error = nullptr);
