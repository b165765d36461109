#include "catalogue/product_import.h"

#include <algorithm>
#include <set>
#include <utility>
#include <variant>

#include "catalogue/product_rules.h"
#include "common/number_rule.h"
#include "common/trimmed.h"
#include "common/typed_number.h"
#include "engine286/insert_record.h"
#include "model/product.h"
#include "model/vexal_buffer.h"
#include "model/vexal_cursor.h"

namespace catalogue {

namespace {
// "上", "收銀" and "廚房" as code page 950 bytes.
const std::string kUpper = "\xA4\x57";
const std::string kCashier = "\xA6\xAC\xBB\xC8";
const std::string kKitchen = "\xBC\x70\xA9\xD0";

bool blank(std::string_view s) { return qb::trimmed(s).empty(); }

// Fields 3, 4 and 5: purchase price, sale price, opening stock (plain numbers).
constexpr qb::NumberField kNumberFields[3] = {{qb::NumberKind::Amount, "採購價格", ""},
                                               {qb::NumberKind::Amount, "銷售價格", ""},
                                               {qb::NumberKind::Quantity, "期初存量", ""}};
}  // namespace

void setImportField(ImportRow& row, int field, qb::Cp950Written text) {
  if (row.unstorableField == 0 && !text.stored()) {
    row.unstorableField = field;
    row.unstorable = std::move(text.refused);
  }
  row.fields[static_cast<std::size_t>(field - 1)] = std::move(text.bytes);
}

std::string ImportFault::message() const {
  const std::string where = "第" + std::to_string(row) + "行第" + std::to_string(field) + "欄";
  if (unreadable) return where + "的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案.";
  std::string text = where + "錯誤, 沒有輸入貨品.";
  if (!reason.empty()) text += " " + reason;
  return text;
}

std::string CodeQuestion::text() const {
  return "檔案的編碼無法確定: 第" + std::to_string(row) + "行第" + std::to_string(field) + "欄讀作 Big5 是「" + asBig5 +
         "」, 讀作 UTF-8 是「" + asUtf8 + "」. 請選擇檔案的編碼.";
}

namespace {
// A line of rows cut at its first six commas (views into the file's bytes).
struct CutLine {
  int line = 0;
  std::array<std::string_view, 7> fields;
  // Bit f - 1 is set for a field f without a byte of 0x80 or more: ASCII, which reads as the same
  // text in both codes and is stored as its bytes, so that it is read in neither.
  unsigned ascii = 0;
  bool isAscii(int f) const { return (ascii >> (f - 1) & 1u) != 0; }
};

bool asciiOnly(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct CutFile {
  std::vector<CutLine> lines;
  std::optional<ImportFault> fault;  // the first line short of six commas; no lines then
};

CutFile cutLines(std::string_view bytes) {
  CutFile out;
  int line = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    ++line;
    if (line == 1 || blank(text)) continue;
    // Cut at the commas first, then read each field: a comma is never part of a character in
    // either code.
    CutLine cut{line, {}};
    int field = 0;
    while (field < 6) {
      const size_t comma = text.find(',');
      if (comma == std::string_view::npos) break;
      cut.fields[static_cast<std::size_t>(field++)] = text.substr(0, comma);
      text.remove_prefix(comma + 1);
    }
    if (field < 6) return CutFile{{}, ImportFault{line, field + 2}};
    cut.fields[6] = text;
    for (int f = 1; f <= 7; ++f)
      if (asciiOnly(cut.fields[static_cast<std::size_t>(f - 1)])) cut.ascii |= 1u << (f - 1);
    out.lines.push_back(cut);
  }
  return out;
}

// Line and field of the first field whose bytes `reads` refuses; nothing when it reads all.
std::optional<std::pair<int, int>> stopOf(const std::vector<CutLine>& lines, bool (*reads)(std::string_view)) {
  for (const CutLine& l : lines)
    for (int f = 1; f <= 7; ++f)
      if (!l.isAscii(f) && !reads(l.fields[static_cast<std::size_t>(f - 1)])) return std::pair{l.line, f};
  return std::nullopt;
}

// UTF-8 text cut to the question's characters, "…" standing for the rest.
std::string shownInQuestion(std::string_view text) {
  int characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // within a character
    if (characters++ == CodeQuestion::kQuestionCharacters) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

// The code the file's bytes tell, and whether every field was found to read as text in it.
struct ToldCode {
  FileCode code;
  bool readsAll = true;
};

// The code the file's bytes tell (`body`: without a byte-order mark), or the question when they
// tell none.
std::variant<ToldCode, CodeQuestion> codeOf(std::string_view body, const std::vector<CutLine>& lines) {
  const auto utf8Stop = stopOf(lines, qb::isUtf8);
  const auto big5Stop = stopOf(lines, qb::cp950Readable);
  if (utf8Stop && big5Stop) return ToldCode{*big5Stop < *utf8Stop ? FileCode::Utf8 : FileCode::Big5, false};
  if (utf8Stop) return ToldCode{FileCode::Big5};
  if (big5Stop) return ToldCode{FileCode::Utf8};
  for (const CutLine& l : lines) {
    for (int f = 1; f <= 7; ++f) {
      if (l.isAscii(f)) continue;
      const std::string_view asUtf8 = l.fields[static_cast<std::size_t>(f - 1)];
      const std::string asBig5 = qb::utf8FromCp950(asUtf8);
      if (asBig5 == asUtf8) continue;
      if (!qb::isUtf8(body)) return ToldCode{FileCode::Big5};
      // In UTF-8 that holds, a byte from 0xE0 up starts a character of three or four bytes.
      if (std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; }))
        return ToldCode{FileCode::Utf8};
      return CodeQuestion{l.line, f, shownInQuestion(asBig5), shownInQuestion(asUtf8)};
    }
  }
  return ToldCode{FileCode::Utf8};  // the same text either way
}
}  // namespace

CsvImport splitImportCsv(std::string_view bytes, std::optional<FileCode> code) {
  // The whole file has one code, so that every line of it reads alike. A byte-order mark says
  // UTF-8 by itself, so that a byte in it that is no UTF-8 is named by its own line.
  const bool marked = bytes.starts_with("\xEF\xBB\xBF");
  if (marked) bytes.remove_prefix(3);
  CutFile cut = cutLines(bytes);
  CsvImport out;
  if (cut.fault) {
    out.fault = cut.fault;
    return out;
  }
  bool readsAll = false;  // every field was read as text in `code` already, while finding it
  if (marked) {
    code = FileCode::Utf8;
  } else if (!code) {
    auto told = codeOf(bytes, cut.lines);
    if (auto* question = std::get_if<CodeQuestion>(&told)) {
      out.question = std::move(*question);
      return out;
    }
    code = std::get<ToldCode>(told).code;
    readsAll = std::get<ToldCode>(told).readsAll;
  }
  const bool utf8 = *code == FileCode::Utf8;
  out.rows.reserve(cut.lines.size());
  for (const CutLine& l : cut.lines) {
    ImportRow row;
    row.row = l.line;
    for (int f = 1; f <= 7; ++f) {
      const std::string_view piece = l.fields[static_cast<std::size_t>(f - 1)];
      const bool ascii = l.isAscii(f);  // the same bytes in either code
      const bool readable = ascii || readsAll || (utf8 ? qb::isUtf8(piece) : qb::cp950Readable(piece));
      if (utf8 && readable && !ascii) {
        setImportField(row, f, qb::writeCp950FromUtf8(piece));
        continue;
      }
      row.fields[static_cast<std::size_t>(f - 1)] = std::string(piece);
      if (!readable && row.unstorableField == 0) {
        row.unstorableField = f;
        row.unreadable = true;
      }
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::optional<ImportFault> checkImportRows(const std::vector<ImportRow>& rows) {
  std::set<std::string> numbers;
  for (const ImportRow& r : rows) {
    if (r.unstorableField != 0)
      return r.unreadable ? ImportFault{r.row, r.unstorableField, "", true}
                          : ImportFault{r.row, r.unstorableField, qb::unstorableMessage(r.unstorable)};
    if (blank(r.fields[0])) return ImportFault{r.row, 1};
    if (blank(r.fields[1])) return ImportFault{r.row, 2};
    if (productById(r.fields[0]).getOid() != 0) return ImportFault{r.row, 1, "貨品編號已存在."};
    if (!numbers.insert(r.fields[0]).second) return ImportFault{r.row, 1, "檔案內貨品編號重複."};
    for (int f = 2; f <= 4; ++f) {
      const qb::CheckedNumber n = qb::checkNumber(r.fields[f], kNumberFields[f - 2]);
      if (!n.ok())
        return ImportFault{r.row, f + 1, n.fault == qb::TypedNumber::Fault::TooLarge ? n.refusal : ""};
    }
  }
  return std::nullopt;
}

dbReference<Unit> lastProductUnit() {
  vexalCursor<Product> c;
  const int n = c.selectAll();
  if (n == 0 || !c.fetchAt(n - 1)) return {};
  return c.record.unit;
}

int storeImportRows(const std::vector<ImportRow>& rows, ImportSource source, const ImportTemplate& t) {
  vexalBuffer texts;
  int stored = 0;
  for (const ImportRow& r : rows) {
    texts.rewind();
    Product p;
    p.category = t.category;
    p.unit = t.unit;
    p.description = "";
    p.bound = 0;
    p.canSale = true;
    p.id = texts.put(r.fields[0].c_str());
    p.name = texts.put(r.fields[1].c_str());
    const auto number = [&r](int f) {
      const qb::CheckedNumber n = qb::checkNumber(r.fields[f], kNumberFields[f - 2]);
      return n.ok() ? static_cast<real4>(n.value) : 0.0f;
    };
    p.purchasePrice = number(2);
    p.averagePrice = p.purchasePrice;
    p.noStock = qb::amountsEqual(p.purchasePrice, 0);
    p.salePrice = number(3);
    p.initStock = number(4);
    p.totalQuantity = p.initStock;
    const std::string& place = r.fields[5];
    p.isHot = place == kUpper || (source == ImportSource::Workbook && place == "Y");
    const std::string& printer = r.fields[6];
    p.printer = static_cast<int1>(printer == kCashier ? 0 : printer == kKitchen ? 1 : 2);
    insertRecord(p);
    ++stored;
  }
  return stored;
}

}  // namespace catalogue
