#include "catalogue/product_import.h"

#include <set>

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

CsvImport splitImportCsv(std::string_view bytes) {
  // The whole file decides its code, so that every line of it reads alike. A byte-order mark says
  // UTF-8 by itself, so that a byte in it that is no UTF-8 is named by its own line.
  const bool marked = bytes.starts_with("\xEF\xBB\xBF");
  const bool utf8 = marked || qb::isUtf8(bytes);
  if (marked) bytes.remove_prefix(3);
  CsvImport out;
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
    std::array<std::string_view, 7> cut;
    int field = 0;
    while (field < 6) {
      const size_t comma = text.find(',');
      if (comma == std::string_view::npos) break;
      cut[static_cast<std::size_t>(field++)] = text.substr(0, comma);
      text.remove_prefix(comma + 1);
    }
    if (field < 6) {
      out.fault = ImportFault{line, field + 2};
      return out;
    }
    cut[6] = text;
    ImportRow row;
    row.row = line;
    for (int f = 1; f <= 7; ++f) {
      const std::string_view piece = cut[static_cast<std::size_t>(f - 1)];
      if (utf8 && qb::isUtf8(piece)) {
        setImportField(row, f, qb::writeCp950FromUtf8(piece));
        continue;
      }
      row.fields[static_cast<std::size_t>(f - 1)] = std::string(piece);
      if (row.unstorableField == 0 && (utf8 || !qb::cp950Readable(piece))) {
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
    if (!numbers.insert(r.fields[0]).second || productById(r.fields[0]).getOid() != 0) return ImportFault{r.row, 1};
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
