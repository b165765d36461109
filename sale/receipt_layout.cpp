/*
 * Moves the receipt layout between its single stored setup record and ReceiptLayout, and checks
 * numbers typed into its fields. fromRecord copies the record, clamps the character count and
 * falls back to design fonts for unreadable font bytes. toRecord writes the layout back, narrowing
 * each value to the record's width. load and store pair the record with the printer names kept
 * beside it. The three printer places move through printerMembers, matched by index with
 * storedPrinterFields. receiptNumberFields lists the editable numbers; readReceiptNumber parses,
 * checks and stores one, returning an error text or empty.
 */
#include "sale/receipt_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/number_rule.h"
#include "engine286/insert_record.h"
#include "model/pos_receipt_setup.h"
#include "model/product.h"
#include "model/receipt_design_values.h"
#include "model/vexal_buffer.h"
#include "model/vexal_cursor.h"

namespace {

ReceiptFont fontOf(const dbArray<int1>& bytes, int4 color, const dbArray<int1>& design) {
  ReceiptFont f;
  // When the stored bytes cannot be read as a font, the design font of the same part is used.
  if (!LogFont::fromBytes(bytes.elements(), bytes.length(), f.font))
    LogFont::fromBytes(design.elements(), design.length(), f.font);
  f.color = color;
  return f;
}

void putFont(const ReceiptFont& f, dbArray<int1>& bytes, int4& color) {
  const auto b = f.font.toBytes();
  // The font is stored in LogFont's byte form; the color is copied unchanged.
  bytes.assign(b.data(), b.size(), true);
  color = f.color;
}

std::vector<unsigned char> bytesOf(const dbArray<int1>& a) {
  // The int1 elements are read as unsigned, so byte values above 127 come out whole.
  const auto* p = reinterpret_cast<const unsigned char*>(a.elements());
  return std::vector<unsigned char>(p, p + a.length());
}

void putBytes(const std::vector<unsigned char>& v, dbArray<int1>& a) {
  // An empty vector clears the stored array.
  if (v.empty())
    a.clear();
  else
    a.assign(reinterpret_cast<const int1*>(v.data()), v.size(), true);
}

// A null stored text reads as an empty string.
const char* textOf(const char* s) { return s ? s : ""; }

}  // namespace

int ReceiptLayout::clampCharCount(long long typed) {
  // long long lets a typed value far outside int be clamped to [kMinCharCount, kMaxCharCount]
  // before narrowing.
  return static_cast<int>(std::clamp<long long>(typed, kMinCharCount, kMaxCharCount));
}

ReceiptLayout ReceiptLayout::design(int printer) {
  POSReceiptSetup record;
  setReceiptDesignValues(record, printer);
  return fromRecord(record);
}

ReceiptLayout ReceiptLayout::fromRecord(const POSReceiptSetup& r) {
  POSReceiptSetup d;
  // Design values for printer -1 supply the fallback fonts below.
  setReceiptDesignValues(d, -1);
  ReceiptLayout l;
  l.chinese = textOf(r.chinese);
  l.english = textOf(r.english);
  l.title = textOf(r.title);
  l.foot = textOf(r.foot);
  l.bFoot = textOf(r.bFoot);
  l.pageWidth = r.pageWidth;
  l.kPrinterWidth = r.kPrinterWidth;
  l.bPrinterWidth = r.bPrinterWidth;
  l.bPrinterHeight = r.bPrinterHeight;
  l.chineseLeft = r.chineseLeft;
  l.chineseTop = r.chineseTop;
  l.englishLeft = r.englishLeft;
  l.englishTop = r.englishTop;
  l.titleLeft = r.titleLeft;
  l.titleTop = r.titleTop;
  l.footLeft = r.footLeft;
  l.tableTop = r.tableTop;
  l.tableLeft = r.tableLeft;
  l.tableHeight = r.tableHeight;
  l.idWidth = r.idWidth;
  l.productWidth = r.productWidth;
  l.unitPriceWidth = r.unitPriceWidth;
  // Clamped on reading too, so an out-of-range stored count still gives a count inside the limits.
  l.charCount = clampCharCount(r.charCount);
  // Only the places are in the record; load fills the names from beside it.
  for (std::size_t i = 0; i < printerMembers().size(); ++i)
    l.*printerMembers()[i].place = r.*storedPrinterFields()[i].place;
  l.printLine = r.printLine;
  l.isChinese = r.isChinese;
  l.bCut = r.bCut;
  l.kCut = r.kCut;
  l.cut = r.cut;
  l.mergeItem = r.mergeItem;
  l.imageTop = r.imageTop;
  l.imageLeft = r.imageLeft;
  l.bImageTop = r.bImageTop;
  l.bImageLeft = r.bImageLeft;
  l.waitLeft = r.waitLeft;
  l.waitTop = r.waitTop;
  l.nameLeft = r.nameLeft;
  l.nameTop = r.nameTop;
  l.optionLeft = r.optionLeft;
  l.optionTop = r.optionTop;
  l.chineseFont = fontOf(r.chineseFont, r.chineseColor, d.chineseFont);
  l.englishFont = fontOf(r.englishFont, r.englishColor, d.englishFont);
  l.titleFont = fontOf(r.titleFont, r.titleColor, d.titleFont);
  l.footFont = fontOf(r.footFont, r.footColor, d.footFont);
  l.tableFont = fontOf(r.tableFont, r.tableColor, d.tableFont);
  l.receiveFont = fontOf(r.receiveFont, r.receiveColor, d.receiveFont);
  l.waitFont = fontOf(r.waitFont, r.waitColor, d.waitFont);
  l.nameFont = fontOf(r.nameFont, r.nameColor, d.nameFont);
  l.optionFont = fontOf(r.optionFont, r.optionColor, d.optionFont);
  l.bFootFont = fontOf(r.bFootFont, r.bFootColor, d.bFootFont);
  l.image = bytesOf(r.image);
  l.bImage = bytesOf(r.bImage);
  return l;
}

void ReceiptLayout::toRecord(POSReceiptSetup& r, vexalBuffer& texts) const {
  r.chinese = texts.put(chinese.c_str());
  r.english = texts.put(english.c_str());
  r.title = texts.put(title.c_str());
  r.foot = texts.put(foot.c_str());
  r.bFoot = texts.put(bFoot.c_str());
  // readReceiptNumber keeps Short fields within int16 range, so values it accepted keep their
  // typed value through these casts.
  r.pageWidth = static_cast<real4>(pageWidth);
  r.kPrinterWidth = static_cast<real4>(kPrinterWidth);
  r.bPrinterWidth = static_cast<real4>(bPrinterWidth);
  r.bPrinterHeight = static_cast<real4>(bPrinterHeight);
  r.chineseLeft = static_cast<int2>(chineseLeft);
  r.chineseTop = static_cast<int2>(chineseTop);
  r.englishLeft = static_cast<int2>(englishLeft);
  r.englishTop = static_cast<int2>(englishTop);
  r.titleLeft = static_cast<int2>(titleLeft);
  r.titleTop = static_cast<int2>(titleTop);
  r.footLeft = static_cast<int2>(footLeft);
  r.tableTop = static_cast<int2>(tableTop);
  // tableLeft alone keeps full int width, matching its Int kind in receiptNumberFields.
  r.tableLeft = tableLeft;
  r.tableHeight = static_cast<int2>(tableHeight);
  r.idWidth = static_cast<int2>(idWidth);
  r.productWidth = static_cast<int2>(productWidth);
  r.unitPriceWidth = static_cast<int2>(unitPriceWidth);
  // The count is clamped again before narrowing to the stored byte.
  r.charCount = static_cast<int1>(clampCharCount(charCount));
  for (std::size_t i = 0; i < printerMembers().size(); ++i)
    r.*storedPrinterFields()[i].place = this->*printerMembers()[i].place;
  r.printLine = printLine;
  r.isChinese = isChinese;
  r.bCut = bCut;
  r.kCut = kCut;
  r.cut = cut;
  r.mergeItem = mergeItem;
  r.imageTop = static_cast<int2>(imageTop);
  r.imageLeft = static_cast<int2>(imageLeft);
  r.bImageTop = static_cast<int2>(bImageTop);
  r.bImageLeft = static_cast<int2>(bImageLeft);
  r.waitLeft = static_cast<int2>(waitLeft);
  r.waitTop = static_cast<int2>(waitTop);
  r.nameLeft = static_cast<int2>(nameLeft);
  r.nameTop = static_cast<int2>(nameTop);
  r.optionLeft = static_cast<int2>(optionLeft);
  r.optionTop = static_cast<int2>(optionTop);
  putFont(chineseFont, r.chineseFont, r.chineseColor);
  putFont(englishFont, r.englishFont, r.englishColor);
  putFont(titleFont, r.titleFont, r.titleColor);
  putFont(footFont, r.footFont, r.footColor);
  putFont(tableFont, r.tableFont, r.tableColor);
  putFont(receiveFont, r.receiveFont, r.receiveColor);
  putFont(waitFont, r.waitFont, r.waitColor);
  putFont(nameFont, r.nameFont, r.nameColor);
  putFont(optionFont, r.optionFont, r.optionColor);
  putFont(bFootFont, r.bFootFont, r.bFootColor);
  putBytes(image, r.image);
  putBytes(bImage, r.bImage);
}

const std::array<ReceiptLayout::PrinterMembers, 3>& ReceiptLayout::printerMembers() {
  // Index order pairs with storedPrinterFields and StoredPrinters: printer, then kPrinter, then
  // bPrinter.
  static const std::array<PrinterMembers, 3> members = {{
      {&ReceiptLayout::printer, &ReceiptLayout::printerName},
      {&ReceiptLayout::kPrinter, &ReceiptLayout::kPrinterName},
      {&ReceiptLayout::bPrinter, &ReceiptLayout::bPrinterName},
  }};
  return members;
}

StoredPrinters ReceiptLayout::printers() const {
  StoredPrinters out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {this->*printerMembers()[i].place, this->*printerMembers()[i].name};
  return out;
}

void ReceiptLayout::setPrinters(const StoredPrinters& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    this->*printerMembers()[i].place = p[i].place;
    this->*printerMembers()[i].name = p[i].name;
  }
}

ReceiptLayout ReceiptLayout::load() {
  vexalCursor<POSReceiptSetup> c;
  // With no stored setup, the design layout for printer -1 is used as it is, names included.
  if (c.selectAll() == 0) return design(-1);
  ReceiptLayout l = fromRecord(*c.fetchFirst());
  // The places come with the record, the names from beside it.
  const StoredPrinters names = storedPrinters();
  for (std::size_t i = 0; i < names.size(); ++i) l.*printerMembers()[i].name = names[i].name;
  return l;
}

void ReceiptLayout::store() const {
  vexalBuffer texts;
  vexalCursor<POSReceiptSetup> c(cursorWritable);
  // The one setup record is updated in place when present, otherwise inserted. texts is declared
  // first so the strings toRecord puts into it stay alive through the store.
  if (c.selectAll() > 0) {
    POSReceiptSetup* r = c.fetchFirst();
    toRecord(*r, texts);
    c.storeCurrent();
  } else {
    POSReceiptSetup r;
    toRecord(r, texts);
    insertRecord(r);
  }
  std::array<std::string, 3> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = this->*printerMembers()[i].name;
  // The names are stored beside the record, where load reads them.
  storePrinterNames(names);
}

std::vector<std::string> receiptProductNumbers() {
  std::vector<std::string> numbers;
  vexalCursor<Product> c;
  if (c.selectAll() > 0)
    for (const Product* p = c.fetchFirst(); p; p = c.fetchNext()) numbers.emplace_back(textOf(p->id));
  return numbers;
}

namespace {

// The length of the space character (as Unicode counts spaces: ASCII blanks, no-break, wide and
// other space separators) that `s` starts or, with `atEnd`, ends with; 0 for none.
std::size_t spaceLength(std::string_view s, bool atEnd) {
  static constexpr std::string_view kSpaces[] = {
      " ",  "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (std::string_view space : kSpaces)
    if (atEnd ? s.ends_with(space) : s.starts_with(space)) return space.size();
  // U+2000..U+200A
  if (s.size() >= 3) {
    const std::string_view c = atEnd ? s.substr(s.size() - 3) : s.substr(0, 3);
    if (c[0] == '\xE2' && c[1] == '\x80' && static_cast<unsigned char>(c[2]) >= 0x80 &&
        static_cast<unsigned char>(c[2]) <= 0x8A)
      return 3;
  }
  return 0;
}

std::string_view withoutSpaces(std::string_view s) {
  while (std::size_t n = spaceLength(s, false)) s.remove_prefix(n);
  while (std::size_t n = spaceLength(s, true)) s.remove_suffix(n);
  return s;
}

// The text without a leading '+' (from_chars takes only '-'); empty when a second sign follows.
std::string_view withoutPlus(std::string_view t) {
  if (t.empty() || t.front() != '+') return t;
  t.remove_prefix(1);
  // "+5" gives "5"; "+-5" and "++5" give empty, which the parsers then refuse; "-5" passes
  // unchanged.
  return !t.empty() && (t.front() == '+' || t.front() == '-') ? std::string_view() : t;
}

std::optional<long long> wholeNumber(std::string_view t) {
  t = withoutPlus(t);
  long long v = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be used: "12a", "" and values outside long long's range give nullopt.
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> decimalNumber(std::string_view t) {
  t = withoutPlus(t);
  double v = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Finite values only, so a value that parses as infinite or not a number is refused as well.
  if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

const std::vector<ReceiptNumberField>& receiptNumberFields() {
  using L = ReceiptLayout;
  using K = ReceiptNumberKind;
  // Each entry points at a double member (Millimetres) or an int member and may carry a label.
  // Only labelled entries refuse negatives, and the label begins that message.
  static const std::vector<ReceiptNumberField> fields = {
      {"pageWidth", K::Millimetres, &L::pageWidth, nullptr, "收銀列印機紙張寬度"},
      {"kPrinterWidth", K::Millimetres, &L::kPrinterWidth, nullptr, "廚房列印機紙張寬度"},
      {"bPrinterWidth", K::Millimetres, &L::bPrinterWidth, nullptr, "水吧列印機紙張寬度"},
      {"bPrinterHeight", K::Millimetres, &L::bPrinterHeight, nullptr},
      {"chineseLeft", K::Short, nullptr, &L::chineseLeft},
      {"chineseTop", K::Short, nullptr, &L::chineseTop},
      {"englishLeft", K::Short, nullptr, &L::englishLeft},
      {"englishTop", K::Short, nullptr, &L::englishTop},
      {"titleLeft", K::Short, nullptr, &L::titleLeft},
      {"titleTop", K::Short, nullptr, &L::titleTop},
      {"footLeft", K::Short, nullptr, &L::footLeft},
      {"tableTop", K::Short, nullptr, &L::tableTop},
      {"tableHeight", K::Short, nullptr, &L::tableHeight, "行高"},
      {"idWidth", K::Short, nullptr, &L::idWidth, "編號寬度"},
      {"productWidth", K::Short, nullptr, &L::productWidth, "貨名寬度"},
      {"unitPriceWidth", K::Short, nullptr, &L::unitPriceWidth, "金額寬度"},
      {"imageTop", K::Short, nullptr, &L::imageTop},
      {"imageLeft", K::Short, nullptr, &L::imageLeft},
      {"bImageTop", K::Short, nullptr, &L::bImageTop},
      {"bImageLeft", K::Short, nullptr, &L::bImageLeft},
      {"waitLeft", K::Short, nullptr, &L::waitLeft},
      {"waitTop", K::Short, nullptr, &L::waitTop},
      {"nameLeft", K::Short, nullptr, &L::nameLeft},
      {"nameTop", K::Short, nullptr, &L::nameTop},
      {"optionLeft", K::Short, nullptr, &L::optionLeft},
      {"optionTop", K::Short, nullptr, &L::optionTop},
      {"tableLeft", K::Int, nullptr, &L::tableLeft},
      {"charCount", K::CharCount, nullptr, &L::charCount},
  };
  return fields;
}

std::string readReceiptNumber(const ReceiptNumberField& field, std::string_view typed, ReceiptLayout& layout) {
  // The message repeats the text as typed, before trimming.
  const std::string notANumber = "請輸入數字: " + std::string(typed);
  const std::string_view t = withoutSpaces(typed);
  if (field.kind == ReceiptNumberKind::Millimetres) {
    const std::optional<double> v = decimalNumber(t);
    // A size beyond ±1e6 is reported as not a number.
    if (!v || std::fabs(*v) > 1e6) return notANumber;
    // A paper width of 0 prints nothing on its printer; a negative one is a slip of the keys.
    if (field.size && *v < 0) return std::string(field.size) + "不能小於 0: " + qb::generalText(*v);
    layout.*field.real = *v;
    return {};
  }
  const std::optional<long long> v = wholeNumber(t);
  if (!v) return notANumber;
  if (field.kind == ReceiptNumberKind::CharCount) {
    // A parsed character count is never refused: 500 or -3 is clamped into the limits.
    layout.*field.whole = ReceiptLayout::clampCharCount(*v);
    return {};
  }
  // Short fields take -32768..32767 and Int fields int's range; e.g. 40000 typed for tableTop
  // gives the range message.
  const long long low = field.kind == ReceiptNumberKind::Short ? std::numeric_limits<std::int16_t>::min()
                                                               : std::numeric_limits<int>::min();
  const long long high = field.kind == ReceiptNumberKind::Short ? std::numeric_limits<std::int16_t>::max()
                                                                : std::numeric_limits<int>::max();
  if (*v < low || *v > high)
    return "數值超出範圍 (" + std::to_string(low) + " 至 " + std::to_string(high) + "): " + std::to_string(*v);
  // The sign is checked after the range, so -40000 for tableHeight reports the range first.
  if (field.size && *v < 0) return std::string(field.size) + "不能小於 0: " + std::to_string(*v);
  layout.*field.whole = static_cast<int>(*v);
  return {};
}

// True only for a readable whole number below kMinCharCount, which clampCharCount would raise;
// unreadable text gives false.
bool charCountBelowMinimum(std::string_view typed) {
  const std::optional<long long> v = wholeNumber(withoutSpaces(typed));
  return v && *v < ReceiptLayout::kMinCharCount;
}
