#pragma once
// Manual stock corrections: storing one, deleting one, and the rows of the correction list.
//
// A correction moves only the product's stock; the record keeps the product's average cost of
// that moment. Deleting a correction takes its quantity off the stock again and keeps the average
// cost, except that a stock ending at zero takes the product's purchase price (model/stock_cost.h).
// Nothing here commits: the list commits through its reload, the product list's stock button
// commits itself.
//
// Typed filter texts are bound as LIKE patterns (their own wildcards match themselves), never
// joined into the condition.

#include <cstdint>
#include <string>
#include <vector>

#include "engine286/reference.h"
#include "model/product.h"
#include "model/stock.h"
#include "common/grid_table.h"

namespace purchasing {

// Stores the correction filled by the editor (`product`, `transDate`, `quantity`, `remark`,
// `employee`): the product's stock grows by `quantity`, the record's `averagePrice` becomes the
// product's average cost, the product is stored and the record inserted. The record's texts must
// stay valid until the call returns.
dbReference<Stock> storeCorrection(Stock record);

// Deletes the correction and takes its quantity off its product's stock (see above). False when
// the record no longer exists.
bool deleteCorrection(const dbReference<Stock>& correction);

struct CorrectionRow {
  dbReference<Stock> ref;
  std::int32_t stamp = -1;      // transDate
  bool hasEmployee = false;
  std::int32_t employeeId = 0;  // the employee's number
  std::string productId;        // code page 950
  std::string productName;
  std::string remark;
  double quantity = 0;
  double averagePrice = 0;      // the record's
  double stock = 0;             // the product's stock now
};

// The corrections whose date lies in [from, to] (stamps, both ends included), newest first. A
// non-empty `nameFilter` selects products whose name contains it; otherwise a non-empty
// `idFilter` selects products whose number contains it.
std::vector<CorrectionRow> corrections(std::int32_t from, std::int32_t to, const std::string& idFilter,
                                       const std::string& nameFilter);

// The table of the correction list: 日期, 員工, the product number (the settings' caption,
// "編號" without one), 貨品名稱, 備註, 加減, 價格, 現存; row height 21, the hidden id column 1
// pixel. fillCorrectionTable replaces its rows by one per correction (the record id the
// correction's): the date yyyy/MM/dd, the employee's number (empty without one), the texts, the
// quantity, the recorded average cost and the product's stock as quantities.
qb::GridTable correctionTable();
void fillCorrectionTable(const std::vector<CorrectionRow>& rows, qb::GridTable& table);

// The product with exactly this number (the first one when several share it), or a null reference.
dbReference<Product> productByNumber(const std::string& number);

}  // namespace purchasing

namespace purchasing {

// The captions of the product number and unit columns as the settings hold them (code page 950;
// empty when there is no setting record).
struct ProductCaptions {
  std::string productID;
  std::string productUnit;
};
ProductCaptions productCaptions();

}  // namespace purchasing
