#pragma once
// The table the print preview exports (to .xlsx, .csv, .htm or .doc): what the preview printed,
// shaped for a file.
//
// shapePreviewExport(printed, titleLines, lastTextColumn):
// - The title lines that are not empty come first, one per row in the first cell, then two empty
//   rows (no empty rows when no title line is given).
// - Then every row of `printed` (its title rows included), without the columns that are too
//   narrow to be printed (kNarrowColumn pixels or less), the others packed to the left with
//   their widths. The result keeps the printed column count (at least one): the columns freed
//   at the right stay empty, 64 pixels wide.
// - Every row of the result is a title row (the export has no record rows).
// - textColumns: the columns 0 .. textColumns of the result are text; in the columns after it, a
//   cell from row headRows on that reads as a number (qb::readNumber) is written to a workbook
//   as a number. It is lastTextColumn less the narrow columns up to it (unchanged when that
//   would leave less than one).

#include <string>
#include <vector>

#include "common/grid_table.h"

namespace qb {

struct PreviewExport {
  static constexpr int kNarrowColumn = 5;  // pixels

  GridTable table;
  int headRows = 0;     // title lines and the two empty rows after them
  int textColumns = -1;
};

PreviewExport shapePreviewExport(const GridTable& printed, const std::vector<std::string>& titleLines, int lastTextColumn);

}  // namespace qb
