#include "shell/grid_export.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/seam.h"
#include "platform/shell_open.h"
#include "platform/string_grid.h"
#include "shell/vex_excel.h"

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void offerToOpenExport(const QString& question, const QString& fileName, QWidget* window) {
  if (askYesNo(question, window)) qb::openDocument(fileName, window);
}

bool exportGridToExcel(QWidget* window, const qb::StringGrid& grid, const QWidget* actionPanel,
                       const GridExportVariant& variant) {
  if (actionPanel && actionPanel->isHidden()) return false;
  if (grid.rowCount() <= 1) {
    showMessageBox(QStringLiteral("沒有資料."), window);
    return false;
  }
  qb::FileChoice choice(qb::FileChoice::Save, QString(), QStringLiteral("Excel File|*.xlsx"), QStringLiteral(".xlsx"));
  if (!qb::seam().chooseFile(choice, window)) return false;
  const QString fileName = choice.fileName;
  if (QFileInfo::exists(fileName) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), window)) return false;

  QString error;
  bool written;
  {
    BusyCursor busy;
    if (variant.beforeWrite) variant.beforeWrite();
    TVexExcel excel(fileName);
    excel.newWorkbook();  // never build on the old file's contents
    excel.setVisible(false);
    const int firstRow = variant.titleRow ? 0 : 1;
    const int rowShift = variant.titleRow ? 1 : 0;
    const int cols = variant.lastColumn >= 1 ? std::min(variant.lastColumn + 1, grid.colCount()) : grid.colCount();
    const int first = variant.firstColumn == 0 ? 0 : 1;
    const int colShift = 1 - first;  // grid column c goes to sheet column c + colShift
    for (int c = first; c < cols; ++c) excel.setColumnPixels(c + colShift, grid.colWidth(c));
    for (int r = firstRow; r < grid.rowCount(); ++r) {
      for (int c = first; c < cols; ++c) excel.setCellValue(c + colShift, r + rowShift, grid.cell(c, r));
      QStringList extra;
      if (r == 0)
        extra = variant.extraTitles;
      else if (variant.extraCells)
        extra = variant.extraCells(r);
      for (int i = 0; i < extra.size(); ++i) excel.setCellValue(cols + colShift + i, r + rowShift, extra[i]);
    }
    written = excel.save(fileName, &error);
    excel.quit();
  }
  if (!written) {
    showMessageBox(QStringLiteral("資料未能輸出到") + fileName + QStringLiteral("."), window);
    return false;
  }
  offerToOpenExport(QString::number(grid.rowCount() - 1) + QStringLiteral("資料已成功輸出到") + fileName +
                        QStringLiteral(", 開啟嗎?"),
                    fileName, window);
  return true;
}
