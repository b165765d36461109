#pragma once
// What the report builders share: the number texts at the shop's decimals, object ids as text,
// records read through their references, the period query, the totals row and the product
// captions of the settings.

#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/vexal_cursor.h"
#include "shell/rules/number_rule.h"
#include "reports/report_grid.h"

namespace reports::detail {

// Amount texts at `decimals` (0, 1 or 2), quantity texts.
struct Numbers {
  int decimals = 2;
  std::string a(double v) const { return qb::formatNumber(v, decimals); }
  static std::string q(double v) { return qb::formatQuantity(v); }
};

inline std::string idText(oid_t id) { return std::to_string(id); }

// Reads the records that references name. A null reference, or one to a record that no longer
// exists, gives null: the report goes on and shows an empty text there.
template <class T>
class Lookup {
 public:
  const T* get(const dbReference<T>& ref) {
    if (ref.isNull()) return nullptr;
    if (ref.getOid() == last_ && found_) return &cursor_.record;
    last_ = ref.getOid();
    found_ = cursor_.moveToExisting(ref) != nullptr;
    return found_ ? &cursor_.record : nullptr;
  }
  // The record's `name`, or an empty text.
  std::string name(const dbReference<T>& ref) {
    const T* r = get(ref);
    return r != nullptr ? std::string(r->name) : std::string();
  }

 private:
  vexalCursor<T> cursor_;
  oid_t last_ = 0;
  bool found_ = false;
};

// Quantities summed from stored four-byte reals leave residues: a sum that reads as "0" in the
// quantity form counts as no quantity.
inline bool noQuantity(double q) { return q > -0.0001 && q < 0.0001; }

// Walks the selected orders grouped by their partner (the selection is ordered by it): for each
// order `add(order)`, and `close(partner)` after the last order of each partner's group.
template <class Order, class Partner, class Add, class Close>
void forEachPartnerGroup(dbCursor<Order>& orders, dbReference<Partner> Order::*partner, Add&& add, Close&& close) {
  dbReference<Partner> current = orders.current()->*partner;
  do {
    const Order& o = *orders.current();
    if (o.*partner != current) {
      close(current);
      current = o.*partner;
    }
    add(o);
  } while (orders.fetchNext() != nullptr);
  close(current);
}

// The number (a text) and name of records with both (products, customers, suppliers), or the name alone,
// read once per record: detail reports name the same few records on many rows.
template <class T>
class Texts {
 public:
  struct Entry {
    std::string id;
    std::string name;
  };
  const Entry& of(const dbReference<T>& ref) {
    auto [it, added] = cache_.try_emplace(ref.getOid());
    if (added) {
      if (const T* r = lookup_.get(ref)) {
        if constexpr (std::is_convertible_v<decltype(r->id), const char*>) it->second.id = r->id;
        it->second.name = r->name;
      }
    }
    return it->second;
  }
  const std::string& name(const dbReference<T>& ref) { return of(ref).name; }

 private:
  Lookup<T> lookup_;
  std::unordered_map<oid_t, Entry> cache_;
};

// The period condition on transDate (both ends included) followed by `rest`.
void periodQuery(dbQuery& q, const ReportPeriod& period, const char* rest);

// Sum of the numbers in column `col` over grid rows first .. last (row 0 = titles).
double columnSum(const ReportGrid& g, int col, int first, int last);

// How a totals row writes a summed column.
enum class Sum { Quantity, Amount };
// The totals row of a tabular report: column 1 "總數:", column 2 the number of data rows, and each
// summed column the sum of its data rows' texts; every other column empty.
void addTotalsRow(ReportGrid& g, const Numbers& n, std::vector<std::pair<int, Sum>> summed);

// Setting.productID and Setting.productUnit, or "編號" and "單位" without a Setting record.
struct ProductCaptions {
  std::string productID;
  std::string productUnit;
};
ProductCaptions productCaptions();

// The grid after a run that found nothing to select: title row only, "沒有資料.".
void nothingSelected(ReportGrid& g);

}  // namespace reports::detail
