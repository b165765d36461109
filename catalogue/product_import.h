#pragma once
// Product lists imported into the catalogue, without a window: seven fields a row, from a
// workbook (the first sheet, from row 2 until column 1 is empty) or from a comma-separated file
// (first line titles; fields 1 to 6 end at the first six commas, field 7 is the rest of the line;
// no quoting, no trimming; a carriage return before a line feed is no part of the line; blank
// lines are skipped).
//
// The code of a comma-separated file: one that starts with a UTF-8 byte-order mark (dropped) is
// UTF-8. Any other is read both ways, its fields (the title line is never read) as UTF-8 and as
// stored bytes already, code page 950 with the Hong Kong supplement (Big5):
// - when exactly one reading holds every field, the file is in that code;
// - when neither does, it is read in the code whose reading got further (the later line, then the
//   later field; Big5 when both stop at the same field), so that the fault names the field where
//   that reading stopped;
// - when both do and give the same text (ASCII alone), the file reads the same either way;
// - when both do and the texts differ, the whole file decides when it can: all UTF-8 with a
//   character of three or more bytes (Chinese in UTF-8 always is) says UTF-8, a byte that is no
//   UTF-8 (in the titles) says Big5. Otherwise nothing tells (Big5 pairs such as 羹 C3 BC are
//   two-byte UTF-8 characters too, "ü", and the UTF-8 of "Café" is Big5 too), and the owner
//   chooses (CodeQuestion) before any row is read.
// Read as UTF-8, each field's characters are written as stored bytes, as a workbook's cells are; a
// field with bytes of the file's code that read as no text is unreadable. A field of ASCII alone
// (no byte of 0x80 or more) is the same text in both codes and is stored as its bytes, read in
// neither; a field found to read in the file's code while finding the code is not read again.
//
// An import is all or nothing: every row is checked before the first product is stored, and
// the first fault names its row (the sheet row or the file line, titles being 1) and field:
// a field with a character that cannot be stored (an emoji or a simplified-only character of a
// workbook or a UTF-8 file; the fault's reason is then "「X」不能儲存."); a field of a file read
// as Big5 with bytes that belong to no character, or of a UTF-8 file with bytes that are no UTF-8
// (unreadable: the file is in neither code); a blank number or name; a number already stored or
// repeated in the file (the fault then says which); a purchase price, sale price or opening stock
// that is no number (blank included) or beyond its field's limit (common/typed_number.h; the
// fault then says so); a non-empty line short of six commas (the first missing field).
// ImportFault::message() is what the owner is told.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine286/reference.h"
#include "model/cp950_text.h"

struct ProductCategory;
struct Unit;

namespace catalogue {

struct ImportRow {
  int row = 0;  // sheet row or file line, 1-based
  std::array<std::string, 7> fields;  // code page 950 bytes
  // The first field (1..7) that cannot be stored, 0 when every field can: the character
  // neither code holds (UTF-8), or, when `unreadable`, the field's file bytes read as no text.
  int unstorableField = 0;
  std::string unstorable = {};
  bool unreadable = false;
};

// Puts a workbook cell's text (written by the converter) into field `field` (1..7) of the row,
// noting it when it is the row's first that cannot be stored.
void setImportField(ImportRow& row, int field, qb::Cp950Written text);

struct ImportFault {
  int row = 0;
  int field = 0;       // 1..7
  // UTF-8: for a number beyond its limit the limit, for a character that cannot be stored
  // "「X」不能儲存.", for a number stored already "貨品編號已存在.", for a number repeated in the
  // file "檔案內貨品編號重複.", "" otherwise
  std::string reason = {};
  bool unreadable = false;  // the field's bytes are text in neither code the import reads

  // The message shown for the fault (UTF-8): "第3行第2欄錯誤, 沒有輸入貨品." and the reason, or
  // for unreadable bytes "第3行第2欄的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案.".
  std::string message() const;
};

enum class ImportSource { Workbook, Csv };

// The code a comma-separated file is read in.
enum class FileCode { Utf8, Big5 };

// The question to the owner about a file whose bytes do not tell its code: the first field whose
// two readings differ, each as read (UTF-8, also a character that cannot be stored), cut to
// kQuestionCharacters characters and "…".
struct CodeQuestion {
  static constexpr int kQuestionCharacters = 12;
  int row = 0;
  int field = 0;  // 1..7
  std::string asBig5;
  std::string asUtf8;

  // "檔案的編碼無法確定: 第2行第2欄讀作 Big5 是「羹」, 讀作 UTF-8 是「ü」. 請選擇檔案的編碼." (UTF-8).
  std::string text() const;
};

struct CsvImport {
  std::vector<ImportRow> rows;  // fields as stored bytes, whichever code the file is in
  std::optional<ImportFault> fault;  // a line short of six commas (no rows, no question)
  // The code is the owner's to choose (no rows): split again with the chosen code.
  std::optional<CodeQuestion> question;
};
// The rows of a comma-separated file's bytes, in the code its bytes tell (above), or in `code`
// when given (the owner's answer to the question; a file with a byte-order mark is UTF-8 all the
// same).
CsvImport splitImportCsv(std::string_view bytes, std::optional<FileCode> code = std::nullopt);

// The first fault of the rows, or nothing.
std::optional<ImportFault> checkImportRows(const std::vector<ImportRow>& rows);

// What every imported product gets besides its seven fields.
struct ImportTemplate {
  dbReference<ProductCategory> category;
  dbReference<Unit> unit;
};
// The unit of the last product of a select of all products; null when there is no product.
dbReference<Unit> lastProductUnit();

// Inserts one product per row (rows that checkImportRows accepted); gives the number stored.
int storeImportRows(const std::vector<ImportRow>& rows, ImportSource source, const ImportTemplate& t);

}  // namespace catalogue
