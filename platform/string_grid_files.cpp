/*
 * Exports the text of a StringGrid, or of a GridText snapshot of rows, widths and the fixed-row
 * count, as comma separated, HTML or rich text, and reads a comma separated file back into a grid.
 * The StringGrid overloads copy the grid into a GridText first, so every writer works from that
 * one snapshot. Each writer builds the whole text in memory and hands its bytes to writeBytes,
 * which writes them into the temporary file that replaceFileSafely passes to its callback. The
 * loader parses the whole file before it touches the grid, then sets the counts and writes every
 * cell within them.
 */
#include "platform/string_grid_files.h"

#include <QFile>
#include <QStringList>

#include "platform/safe_file_write.h"
#include "platform/string_grid.h"

namespace qb {

namespace {

bool writeBytes(const QString& fileName, const QByteArray& bytes, QString* error) {
  return replaceFileSafely(
      fileName,
      [&](const QString& temp, QString* err) {
        QFile f(temp);
        // A short write or a failed flush counts as failure, with the file's error text as the
        // reason.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
          *err = f.errorString();
          return false;
        }
        f.close();
        // Closing can still fail, so the error state is checked after close.
        return f.error() == QFileDevice::NoError;
      },
      error);
}

QString csvField(const QString& text) {
  // Only fields holding a comma, quote or line break are quoted; a quote inside is doubled, so a"b
  // becomes "a""b".
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  QString t = text;
  t.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

// Rich text: ASCII passes (with its three special characters escaped), every other
// character becomes a \uN escape with "?" as the fallback for old readers.
QString rtfText(const QString& text) {
  QString out;
  for (QChar ch : text) {
    ushort u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += QLatin1Char('\\');
      out += ch;
    } else if (u == '\n') {
      // A line feed becomes a line break in the cell; carriage returns are dropped, so CR LF gives
      // one break.
      out += QLatin1String("\\line ");
    } else if (u == '\r') {
      continue;
    } else if (u < 0x80) {
      out += ch;
    } else {
      out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
    }
  }
  return out;
}

}  // namespace

GridText::GridText(std::vector<QStringList> rows, std::vector<int> widths, int fixedRows)
    : rows_(std::move(rows)), widths_(std::move(widths)), fixedRows_(fixedRows) {}

GridText::GridText(const StringGrid& grid) : fixedRows_(grid.fixedRows()) {
  // Each row takes exactly colCount() texts, so texts stored beyond the counts are not exported.
  for (int r = 0; r < grid.rowCount(); ++r) rows_.push_back(grid.rowTexts(r));
  for (int c = 0; c < grid.colCount(); ++c) widths_.push_back(grid.colWidth(c));
}

QString GridText::cell(int col, int row) const {
  // at() throws for a row outside the snapshot; a column past the row's texts reads empty.
  const QStringList& cells = rows_.at(static_cast<std::size_t>(row));
  return col < cells.size() ? cells[col] : QString();
}

bool saveGridCsv(const StringGrid& grid, const QString& fileName, QString* error) {
  return saveGridCsv(GridText(grid), fileName, error);
}
bool saveGridHtml(const StringGrid& grid, const QString& fileName, bool borders, QString* error) {
  return saveGridHtml(GridText(grid), fileName, borders, error);
}
bool saveGridDocument(const StringGrid& grid, const QString& fileName, bool borders, QString* error) {
  return saveGridDocument(GridText(grid), fileName, borders, error);
}

bool saveGridCsv(const GridText& grid, const QString& fileName, QString* error) {
  QString out;
  for (int r = 0; r < grid.rowCount(); ++r) {
    QStringList fields;
    for (int c = 0; c < grid.colCount(); ++c) fields << csvField(grid.cell(c, r));
    out += fields.join(QLatin1Char(','));
    out += QLatin1String("\r\n");
  }
  return writeBytes(fileName, out.toUtf8(), error);
}

bool saveGridHtml(const GridText& grid, const QString& fileName, bool borders, QString* error) {
  QString out = QStringLiteral(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title></title>\n</head>\n<body>\n");
  out += borders ? QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n")
                 : QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n");
  out += QStringLiteral("<colgroup>");
  for (int c = 0; c < grid.colCount(); ++c) out += QStringLiteral("<col width=\"%1\">").arg(grid.colWidth(c));
  out += QStringLiteral("</colgroup>\n");
  for (int r = 0; r < grid.rowCount(); ++r) {
    // Fixed rows become th cells inside thead, data rows td cells inside tbody; with no fixed rows
    // there is no thead, and tbody is opened and closed only when data rows exist.
    bool head = r < grid.fixedRows();
    if (r == 0 && head) out += QStringLiteral("<thead>\n");
    if (r == grid.fixedRows()) out += QStringLiteral("<tbody>\n");
    out += QStringLiteral("<tr>");
    for (int c = 0; c < grid.colCount(); ++c) {
      QString t = grid.cell(c, r).toHtmlEscaped();
      out += head ? QStringLiteral("<th>") + t + QStringLiteral("</th>") : QStringLiteral("<td>") + t + QStringLiteral("</td>");
    }
    out += QStringLiteral("</tr>\n");
    if (head && r == grid.fixedRows() - 1) out += QStringLiteral("</thead>\n");
  }
  if (grid.rowCount() > grid.fixedRows()) out += QStringLiteral("</tbody>\n");
  out += QStringLiteral("</table>\n</body>\n</html>\n");
  return writeBytes(fileName, out.toUtf8(), error);
}

bool saveGridDocument(const GridText& grid, const QString& fileName, bool borders, QString* error) {
  constexpr int kTwipsPerPixel = 15;  // 1440 per inch at 96 pixels per inch
  QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fnil PMingLiU;}}\\f0\\fs20\n");
  for (int r = 0; r < grid.rowCount(); ++r) {
    out += QStringLiteral("\\trowd\\trgaph30");
    int right = 0;
    for (int c = 0; c < grid.colCount(); ++c) {
      // cellx takes each cell's right edge as a running sum in twips; at least 1 pixel per column
      // keeps the edges rising: widths 1 and 64 give 15 and 975.
      right += std::max(grid.colWidth(c), 1) * kTwipsPerPixel;
      if (borders)
        out += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
      out += QStringLiteral("\\cellx%1").arg(right);
    }
    out += QLatin1Char('\n');
    bool head = r < grid.fixedRows();
    for (int c = 0; c < grid.colCount(); ++c) {
      out += QStringLiteral("\\pard\\intbl");
      // Title rows are bold, switched off again before the cell ends.
      out += head ? QStringLiteral("\\b ") : QStringLiteral(" ");
      out += rtfText(grid.cell(c, r));
      out += head ? QStringLiteral("\\b0\\cell\n") : QStringLiteral("\\cell\n");
    }
    out += QStringLiteral("\\row\n");
  }
  out += QStringLiteral("\\pard\n}\n");
  // rtfText leaves only ASCII, so the Latin-1 conversion loses nothing from the cells.
  return writeBytes(fileName, out.toLatin1(), error);
}

bool loadGridCsv(StringGrid& grid, const QString& fileName, QString* error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  QByteArray bytes = f.readAll();
  // A leading UTF-8 byte order mark is dropped so it does not stick to the first field.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = QString::fromUtf8(bytes);
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  bool any = false;  // the current row has content
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar ch = text[i];
    if (quoted) {
      if (ch == QLatin1Char('"')) {
        // Inside quotes a doubled quote is one quote character, while commas and line breaks are
        // kept as text.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += ch;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += ch;
      }
      continue;
    }
    // A quote starts quoted mode even mid-field: a"b,c"d reads as the one field ab,cd.
    if (ch == QLatin1Char('"')) {
      quoted = true;
      any = true;
    } else if (ch == QLatin1Char(',')) {
      row << field;
      field.clear();
      any = true;
    } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
      // CR LF, a lone CR and a lone LF each end one row; a blank line gives a row with one empty
      // field.
      if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      row << field;
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += ch;
      any = true;
    }
  }
  // A last line without a line break still counts when it had content.
  if (any) {
    row << field;
    rows.push_back(row);
  }
  // The widest row sets the column count and shorter rows get empty cells: "a,b\r\nc" gives 2
  // columns and 2 rows with cell (1, 1) empty. An empty file leaves one empty row.
  int cols = 1;
  for (const auto& r : rows) cols = std::max(cols, static_cast<int>(r.size()));
  grid.setColCount(cols);
  grid.setRowCount(std::max<int>(static_cast<int>(rows.size()), 1));
  // Every cell within the new counts is written, so no earlier text shows through; column widths
  // stay as they were.
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < cols; ++c)
      grid.setCell(c, r, r < static_cast<int>(rows.size()) && c < rows[r].size() ? rows[r][c] : QString());
  return true;
}

}  // namespace qb
