#pragma once
// Product lists imported into the catalogue, without a window: seven fields a row, from a
// workbook (the first sheet, from row 2 until column 1 is empty) or from a comma-separated file
// of code page 950 bytes (first line titles; fields 1 to 6 end at the first six commas, field 7
// is the rest of the line; no quoting, no trimming; blank lines are skipped).
//
// An import is all or nothing: every row is checked before the first product is stored, and
// the first fault names its row (the sheet row or the file line, titles being 1) and field:
// a field with a character that cannot be stored (a workbook's emoji or simplified-only
// character; a file's byte that belongs to no character, named as U+FFFD; the fault's reason is
// then "「X」不能儲存."); a blank number or name; a number already stored or repeated in the
// file; a purchase price, sale price or opening stock that is no number (blank included) or
// beyond its field's limit (common/typed_number.h; the fault then says so); a non-empty line
// short of six commas (the first missing field).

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
  // The first field (1..7) that holds a character that cannot be stored, and that character
  // (UTF-8); 0 and empty when every field can be stored.
  int unstorableField = 0;
  std::string unstorable = {};
};

// Puts a workbook cell's text (written by the converter) into field `field` (1..7) of the row,
// noting it when it is the row's first that cannot be stored.
void setImportField(ImportRow& row, int field, qb::Cp950Written text);

struct ImportFault {
  int row = 0;
  int field = 0;       // 1..7
  // UTF-8: for a number beyond its limit the limit, for a character that cannot be stored
  // "「X」不能儲存.", "" otherwise
  std::string reason = {};
};

enum class ImportSource { Workbook, Csv };

struct CsvImport {
  std::vector<ImportRow> rows;
  std::optional<ImportFault> fault;  // a line short of six commas
};
CsvImport splitImportCsv(std::string_view bytes);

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
