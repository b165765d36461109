#pragma once
// TVexExcel: the workbook service behind the export of grids and the product import.
//
// Used as a local object, like a spreadsheet application driven from the program:
// - The constructor starts the service, opens the workbook `fileName` (an .xlsx or .xls
//   file) or, when it cannot be read (it does not exist, say), adds a new empty one,
//   and activates sheet 1.
// - Rows and columns are 1-based and the column comes first in every argument list.
// - setCellValue writes a value as if typed: a text that reads as a number
//   (numberFromTypedText, workbook.h) becomes that number, shown as the text showed it;
//   anything else stays text. setCellText always writes text; setCellNumber writes a
//   number with an optional number format and bold type.
// - cellText gives the text a cell shows, trimmed of spaces: texts as stored, numbers
//   in their shortest form; empty for an empty cell and while no workbook is open.
// - save(name) writes the workbook as .xlsx under `name` (whatever its extension) and
//   replaces an existing file only once the new one is complete; true on success, false
//   with a reason otherwise (the old file then stays as it was). An export names its file
//   with workbookFileName first, so that an .xlsx workbook never lies under an .xls name.
// - quit() closes the workbook without saving; the destructor quits.
// Texts are Unicode here; setCellBytes takes stored code page 950 bytes. What is read comes
// as cellText: the product import converts it and refuses a row with a character that cannot
// be stored itself.
#include <QString>
#include <string_view>

#include "shell/workbook.h"

// The name a workbook export is saved under: `chosen`, but with the extension ".xlsx" in place
// of an ".xls" (in any case), since the workbook written is always .xlsx and spreadsheet
// programs warn about an .xlsx workbook under an .xls name.
QString workbookFileName(const QString& chosen);

class TVexExcel {
 public:
  explicit TVexExcel(const QString& fileName);
  ~TVexExcel();
  TVexExcel(const TVexExcel&) = delete;
  TVexExcel& operator=(const TVexExcel&) = delete;

  void startExcel();
  void quit();
  void setVisible(bool visible);
  void openWorkbook();
  void newWorkbook();
  void closeWorkbook();
  bool save(const QString& name, QString* error = nullptr);
  void selectSheet(int n);

  QString cellText(int column, int row) const;
  void setCellValue(int column, int row, const QString& value);
  void setCellText(int column, int row, const QString& text);
  void setCellBytes(int column, int row, std::string_view cp950);
  void setCellNumber(int column, int row, double value, const QString& numberFormat = QString(), bool bold = false);
  // The width of a column of the active sheet from a grid's pixel width.
  void setColumnPixels(int column, int pixels);

  bool excelStarted() const { return excelStarted_; }
  bool workbookOpen() const { return workbookOpen_; }
  const QString& fileName() const { return fileName_; }
  int sheetCount() const { return static_cast<int>(workbook_.sheets.size()); }
  // The error of the last failed open, for a caller that wants to say why.
  const QString& openError() const { return openError_; }

 private:
  WorksheetData* activeSheet();
  const WorksheetData* activeSheet() const;

  bool excelStarted_ = false;
  bool workbookOpen_ = false;
  QString fileName_;
  WorkbookData workbook_;
  int activeSheet_ = 0;
  QString openError_;
};
