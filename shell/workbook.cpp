/*
 * Converts between WorkbookData and workbook files: numberFromTypedText and workbookCellText
 * handle cell values, readWorkbook picks a reader by the file's first bytes, and writeXlsx
 * produces .xlsx through libxlsxwriter. The .xlsx reader holds the whole file as a zip archive in
 * memory, reads the workbook part's sheet list and relationships to find each sheet part, loads
 * the shared strings and then fills cells keyed by 1-based (row, column). .xls files are read
 * through FreeXL. Writing goes to a temporary path handed over by qb::replaceFileSafely.
 */
#include "shell/workbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstring>
#include <freexl.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include "common/number_rule.h"
#include "platform/safe_file_write.h"

// ---- typed numbers ----

std::optional<TypedNumber> numberFromTypedText(const QString& text) {
  // plain takes an optional minus, an integer without leading zeros (or a lone 0) and optional
  // decimals, e.g. "-12.50"; grouped needs a 1-3 digit lead and comma groups of three, e.g.
  // "1,234.5"; "01", ".5", "1,23" and "+1" match neither.
  static const QRegularExpression plain(QStringLiteral("^(-?)(0|[1-9][0-9]*)(?:\\.([0-9]+))?$"));
  static const QRegularExpression grouped(QStringLiteral("^(-?)([1-9][0-9]{0,2}(?:,[0-9]{3})+)(?:\\.([0-9]+))?$"));
  QString t = text.trimmed();
  bool group = false;
  QRegularExpressionMatch m = plain.match(t);
  if (!m.hasMatch()) {
    m = grouped.match(t);
    if (!m.hasMatch()) return std::nullopt;
    group = true;
  }
  QString intPart = m.captured(2);
  intPart.remove(QLatin1Char(','));
  QString decimals = m.captured(3);
  QString digits = intPart + decimals;
  int firstSignificant = 0;
  while (firstSignificant < digits.size() - 1 && digits[firstSignificant] == QLatin1Char('0')) ++firstSignificant;
  if (digits.size() - firstSignificant > 15) return std::nullopt;
  bool ok = false;
  double v = (m.captured(1) + intPart + (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals)).toDouble(&ok);
  if (!ok) return std::nullopt;
  // The format mirrors the typing: grouping gives "#,##0" and each typed decimal adds a 0, so
  // "1,234.50" gives 1234.5 with "#,##0.00".
  QString format = group ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (!decimals.isEmpty()) format += QLatin1Char('.') + QString(decimals.size(), QLatin1Char('0'));
  return TypedNumber{qb::unsignedZero(v), format};  // "-0.00" is the number 0
}

QString workbookCellText(const WorkbookCell& cell) {
  // Empty and any other kind give an empty text.
  switch (cell.kind) {
    case WorkbookCell::Text: return cell.text;
    case WorkbookCell::Number: return QString::fromStdString(qb::generalText(cell.number));
    default: return QString();
  }
}

// ---- reading .xlsx ----

namespace {

// Little-endian reads at a byte offset, which callers check for range first; byte 3 is widened
// before the 24-bit shift so the result stays unsigned.
quint32 le32(const QByteArray& b, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}
quint16 le16(const QByteArray& b, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
  return static_cast<quint16>(p[0] | (p[1] << 8));
}

// 256 MiB, also the cap on a whole .xlsx file in readWorkbook.
constexpr quint32 kMaxMember = 256u << 20;  // refuse members that inflate beyond this

// The members of a zip archive, read whole into memory.
class ZipArchive {
 public:
  bool open(const QByteArray& data, QString* error) {
    data_ = data;
    // The search starts 22 bytes before the end and goes back at most 65535 bytes more, taking the
    // match nearest the end.
    if (data_.size() < 22) return fail(error, QStringLiteral("not a zip archive"));
    qsizetype lowest = std::max<qsizetype>(0, data_.size() - 22 - 65535);
    qsizetype eocd = -1;
    for (qsizetype i = data_.size() - 22; i >= lowest; --i)
      if (le32(data_, i) == 0x06054b50) {
        eocd = i;
        break;
      }
    if (eocd < 0) return fail(error, QStringLiteral("not a zip archive"));
    // Offsets 10 and 16 of that record give the entry count and where the directory starts.
    quint16 count = le16(data_, eocd + 10);
    quint32 dirOffset = le32(data_, eocd + 16);
    qsizetype p = dirOffset;
    for (int i = 0; i < count; ++i) {
      // Each directory entry must hold its fixed 46 bytes and its marker; method, CRC, sizes, name
      // length and local header offset come from fixed offsets.
      if (p + 46 > data_.size() || le32(data_, p) != 0x02014b50) return fail(error, QStringLiteral("damaged zip directory"));
      Entry e;
      e.method = le16(data_, p + 10);
      e.crc = le32(data_, p + 16);
      e.compressed = le32(data_, p + 20);
      e.size = le32(data_, p + 24);
      quint16 nameLen = le16(data_, p + 28), extraLen = le16(data_, p + 30), commentLen = le16(data_, p + 32);
      e.local = le32(data_, p + 42);
      if (p + 46 + nameLen > data_.size()) return fail(error, QStringLiteral("damaged zip directory"));
      // Names are read as UTF-8; a duplicate name keeps the last entry.
      entries_[QString::fromUtf8(data_.constData() + p + 46, nameLen)] = e;
      // Steps past the variable-length name, extra and comment fields to the next entry.
      p += 46 + nameLen + extraLen + commentLen;
    }
    return true;
  }

  bool has(const QString& name) const { return entries_.count(name) != 0; }

  bool read(const QString& name, QByteArray* out, QString* error) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return fail(error, QStringLiteral("missing ") + name);
    const Entry& e = it->second;
    qsizetype p = e.local;
    if (p + 30 > data_.size() || le32(data_, p) != 0x04034b50) return fail(error, QStringLiteral("damaged zip member"));
    // The data start comes from the local header's own name and extra lengths at offsets 26 and
    // 28, after its 30 fixed bytes.
    qsizetype start = p + 30 + le16(data_, p + 26) + le16(data_, p + 28);
    // A member whose declared size exceeds kMaxMember is refused before any buffer is allocated.
    if (start + qsizetype(e.compressed) > data_.size() || e.size > kMaxMember)
      return fail(error, QStringLiteral("damaged zip member"));
    // Method 0 is taken as is; only method 8 is inflated, and every other method is refused.
    if (e.method == 0) {
      *out = data_.mid(start, e.compressed);
      return checked(e, *out, error);
    }
    if (e.method != 8) return fail(error, QStringLiteral("unsupported zip compression"));
    out->resize(e.size);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Negative window bits make zlib read raw deflate data without a zlib header.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return fail(error, QStringLiteral("inflate failed"));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_.constData() + start));
    zs.avail_in = e.compressed;
    zs.next_out = reinterpret_cast<Bytef*>(out->data());
    zs.avail_out = e.size;
    int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    // A single Z_FINISH call into a buffer of exactly the declared size: the stream must end there
    // and fill it completely.
    if (rc != Z_STREAM_END || zs.total_out != e.size) return fail(error, QStringLiteral("damaged zip member"));
    return checked(e, *out, error);
  }

 private:
  struct Entry {
    quint16 method = 0;
    quint32 crc = 0, compressed = 0, size = 0, local = 0;
  };
  // Every member, stored or inflated, is checked against its directory CRC-32.
  static bool checked(const Entry& e, const QByteArray& content, QString* error) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(content.constData()), static_cast<uInt>(content.size()));
    return crc == e.crc || fail(error, QStringLiteral("damaged zip member"));
  }
  static bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
  }
  QByteArray data_;
  std::map<QString, Entry> entries_;
};

// "BC12" -> column 55, row 12 (1-based).
bool parseCellRef(QStringView ref, int* col, int* row) {
  // Letters build a base-26 number with A as 1, so "AA" is 27; columns over 16384, rows over
  // 1048576, a missing part or trailing characters fail.
  int c = 0, r = 0;
  qsizetype i = 0;
  while (i < ref.size() && ref[i].isLetter()) {
    c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    ++i;
    if (c > 16384) return false;
  }
  while (i < ref.size() && ref[i].isDigit()) {
    r = r * 10 + (ref[i].unicode() - '0');
    ++i;
    if (r > 1048576) return false;
  }
  if (c == 0 || r == 0 || i != ref.size()) return false;
  *col = c;
  *row = r;
  return true;
}

// Text of the current element: the <t> pieces inside it (phonetic runs left out).
QString readStringItem(QXmlStreamReader& x) {
  QString text;
  // depth starts at 1 for the element already open, so the loop stops at its matching end; <t>
  // elements are read whole without changing depth, and text inside <rPh> is dropped.
  int depth = 1;
  bool phonetic = false;
  while (!x.atEnd() && depth > 0) {
    auto tok = x.readNext();
    if (tok == QXmlStreamReader::StartElement) {
      if (x.name() == QLatin1String("t")) {
        QString piece = x.readElementText();  // consumes the element's end
        if (!phonetic) text += piece;
        continue;
      }
      ++depth;
      if (x.name() == QLatin1String("rPh")) phonetic = true;
    } else if (tok == QXmlStreamReader::EndElement) {
      --depth;
      if (x.name() == QLatin1String("rPh")) phonetic = false;
    }
  }
  return text;
}

bool readXlsx(const QByteArray& bytes, WorkbookData* out, QString* error) {
  ZipArchive zip;
  if (!zip.open(bytes, error)) return false;
  QByteArray xml;
  // Sheet order and names, with their relationship ids.
  if (!zip.read(QStringLiteral("xl/workbook.xml"), &xml, error)) return false;
  std::vector<std::pair<QString, QString>> sheetRefs;  // (name, relationship id)
  {
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
      if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("sheet")) continue;
      QString rid;
      // The id attribute is matched by local name, so its namespace prefix does not matter.
      for (const auto& a : x.attributes())
        if (a.name() == QLatin1String("id")) rid = a.value().toString();
      sheetRefs.emplace_back(x.attributes().value(QLatin1String("name")).toString(), rid);
    }
  }
  std::map<QString, QString> targets;
  // The relationships part is optional: its absence drops the error and leaves sheet paths to the
  // numbered fallback below.
  if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &xml, nullptr)) {
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
      if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
        QString target = x.attributes().value(QLatin1String("Target")).toString();
        // Absolute targets lose their leading slash and relative ones are taken under xl/, e.g.
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        targets[x.attributes().value(QLatin1String("Id")).toString()] = target;
      }
    }
  }
  std::vector<QString> shared;
  // Shared strings are optional; each <si>'s index is its position in shared.
  if (zip.has(QStringLiteral("xl/sharedStrings.xml")) &&
      zip.read(QStringLiteral("xl/sharedStrings.xml"), &xml, error)) {
    QXmlStreamReader x(xml);
    while (!x.atEnd())
      if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
        shared.push_back(readStringItem(x));
  }
  out->sheets.clear();
  for (size_t i = 0; i < sheetRefs.size(); ++i) {
    WorksheetData sheet;
    sheet.name = sheetRefs[i].first;
    // Without a relationship target, sheet i (from 0) falls back to sheet(i + 1).xml.
    QString path = targets.count(sheetRefs[i].second) ? targets[sheetRefs[i].second]
                                                      : QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
    if (!zip.read(path, &xml, error)) return false;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
      if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("c")) continue;
      int col, row;
      // Cells without a valid reference are skipped.
      if (!parseCellRef(x.attributes().value(QLatin1String("r")), &col, &row)) continue;
      QString type = x.attributes().value(QLatin1String("t")).toString();
      QString value;
      bool haveValue = false;
      while (!x.atEnd()) {
        auto tok = x.readNext();
        // Reads the cell's children up to its own end tag: <v> gives the raw value, <is> an inline
        // string.
        if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) break;
        if (tok != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("v")) {
          value = x.readElementText();
          haveValue = true;
        } else if (x.name() == QLatin1String("is")) {
          value = readStringItem(x);
          haveValue = true;
        }
      }
      // A cell with neither child is not stored.
      if (!haveValue) continue;
      WorkbookCell cell;
      // Type s is a shared-string index, an unknown index giving empty text; str, inlineStr and e
      // stay text; b becomes TRUE or FALSE; anything else is parsed as a number and kept as text
      // when that fails.
      if (type == QLatin1String("s")) {
        bool ok = false;
        uint idx = value.toUInt(&ok);
        cell.kind = WorkbookCell::Text;
        cell.text = ok && idx < shared.size() ? shared[idx] : QString();
      } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e")) {
        cell.kind = WorkbookCell::Text;
        cell.text = value;
      } else if (type == QLatin1String("b")) {
        cell.kind = WorkbookCell::Text;
        cell.text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      } else {
        bool ok = false;
        double d = value.toDouble(&ok);
        if (ok) {
          cell.kind = WorkbookCell::Number;
          cell.number = d;
        } else {
          cell.kind = WorkbookCell::Text;
          cell.text = value;
        }
      }
      sheet.cells[{row, col}] = cell;
    }
    // An XML error in any sheet fails the whole read.
    if (x.hasError()) {
      if (error) *error = x.errorString();
      return false;
    }
    out->sheets.push_back(std::move(sheet));
  }
  // A workbook without sheets still gets one empty sheet, so sheet 1 can always be selected.
  if (out->sheets.empty()) out->sheets.emplace_back();
  return true;
}

// ---- reading .xls ----

bool readXls(const QString& fileName, WorkbookData* out, QString* error) {
  const void* handle = nullptr;
  QByteArray path = QFile::encodeName(fileName);
  // FreeXL opens by path, so the name is passed in the file system's encoding.
  int rc = freexl_open(path.constData(), &handle);
  if (rc != FREEXL_OK) {
    if (handle) freexl_close(handle);
    if (error) *error = QStringLiteral("unreadable workbook (%1)").arg(rc);
    return false;
  }
  unsigned int sheetCount = 0;
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
  out->sheets.clear();
  for (unsigned short s = 0; s < sheetCount; ++s) {
    WorksheetData sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name) sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
      freexl_close(handle);
      if (error) *error = QStringLiteral("unreadable worksheet");
      return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        // Cells FreeXL cannot read are skipped; FreeXL counts from 0, the stored keys from 1.
        if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
        WorkbookCell cell;
        switch (v.type) {
          case FREEXL_CELL_INT:
            cell.kind = WorkbookCell::Number;
            cell.number = v.value.int_value;
            break;
          case FREEXL_CELL_DOUBLE:
            cell.kind = WorkbookCell::Number;
            cell.number = v.value.double_value;
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          // Dates and times arrive as FreeXL's text and are kept as text.
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            cell.kind = WorkbookCell::Text;
            cell.text = QString::fromUtf8(v.value.text_value);
            break;
          // Any other cell type is not stored.
          default: continue;
        }
        sheet.cells[{static_cast<int>(r) + 1, c + 1}] = cell;
      }
    }
    out->sheets.push_back(std::move(sheet));
  }
  freexl_close(handle);
  if (out->sheets.empty()) out->sheets.emplace_back();
  return true;
}

}  // namespace

bool readWorkbook(const QString& fileName, WorkbookData* out, QString* error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  QByteArray head = f.peek(8);
  // The reader is chosen by content, not extension: this prefix selects the zip-based reader, the
  // 8-byte header below the FreeXL one; peek leaves the read position at 0 for readAll.
  if (head.startsWith("PK\x03\x04")) {
    // The whole file is read into memory, so its size is capped at kMaxMember.
    if (f.size() > qint64(kMaxMember)) {
      if (error) *error = QStringLiteral("workbook too large");
      return false;
    }
    return readXlsx(f.readAll(), out, error);
  }
  if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    // Closed first because FreeXL opens the file again by name.
    f.close();
    return readXls(fileName, out, error);
  }
  if (error) *error = QStringLiteral("not a workbook");
  return false;
}

// ---- writing .xlsx ----

namespace {

bool validSheetName(const QString& name) {
  static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
  return !name.isEmpty() && name.size() <= 31 && !name.contains(bad) && !name.startsWith(QLatin1Char('\'')) &&
         !name.endsWith(QLatin1Char('\''));
}

bool writeXlsxTo(const WorkbookData& book, const QString& path, QString* error) {
  QByteArray p = QFile::encodeName(path);
  lxw_workbook* wb = workbook_new(p.constData());
  if (!wb) {
    *error = QStringLiteral("cannot create workbook");
    return false;
  }
  // One format per (number format, bold) pair, created on first use and shared by later cells; a
  // cell with neither gets no format, and text cells never take a number format.
  std::map<std::pair<QString, bool>, lxw_format*> formats;
  auto formatFor = [&](const WorkbookCell& c) -> lxw_format* {
    QString nf = c.kind == WorkbookCell::Number ? c.numberFormat : QString();
    if (nf.isEmpty() && !c.bold) return nullptr;
    auto key = std::make_pair(nf, c.bold);
    auto it = formats.find(key);
    if (it != formats.end()) return it->second;
    lxw_format* f = workbook_add_format(wb);
    if (!nf.isEmpty()) format_set_num_format(f, nf.toUtf8().constData());
    if (c.bold) format_set_bold(f);
    formats[key] = f;
    return f;
  };
  // An empty book still writes one empty sheet.
  std::vector<WorksheetData> empty(1);
  const auto& sheets = book.sheets.empty() ? empty : book.sheets;
  for (const WorksheetData& s : sheets) {
    QByteArray name = s.name.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, validSheetName(s.name) ? name.constData() : nullptr);
    // When the named sheet is refused, e.g. for a duplicate name, a default-named sheet takes its
    // place.
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    for (const auto& [col, width] : s.columnWidths)
      if (col >= 1) worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), width, nullptr);
    for (const auto& [pos, cell] : s.cells) {
      lxw_row_t r = static_cast<lxw_row_t>(pos.first - 1);
      lxw_col_t c = static_cast<lxw_col_t>(pos.second - 1);
      // Keys below 1 are skipped.
      if (pos.first < 1 || pos.second < 1) continue;
      if (cell.kind == WorkbookCell::Number) {
        worksheet_write_number(ws, r, c, cell.number, formatFor(cell));
      } else if (cell.kind == WorkbookCell::Text && !cell.text.isEmpty()) {
        worksheet_write_string(ws, r, c, cell.text.toUtf8().constData(), formatFor(cell));
      }
    }
  }
  // workbook_close writes the file and frees the workbook, so write errors surface only here.
  lxw_error rc = workbook_close(wb);
  if (rc != LXW_NO_ERROR) {
    *error = QString::fromUtf8(lxw_strerror(rc));
    return false;
  }
  return true;
}

}  // namespace

bool writeXlsx(const WorkbookData& book, const QString& fileName, QString* error) {
  // The lambda writes to the temporary path that qb::replaceFileSafely supplies, and its error
  // text comes back through error.
  return qb::replaceFileSafely(
      fileName, [&](const QString& temp, QString* err) { return writeXlsxTo(book, temp, err); }, error);
}
