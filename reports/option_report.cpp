// Option sales report.

#include "reports/option_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/option.h"
#include "model/product.h"
#include "reports/report_build.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports {

namespace {

constexpr const char kOptionReport[] = "選項銷售報表";
constexpr const char kOptionTitle[] = "項選";
constexpr const char kProductTitle[] = "貨品";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The loop runs while start <= size, so the piece after the last comma is also looked at. Each
// comma moves start past it, and start passes the end after the last piece. "a, ,b" gives
// {"a","b"}, and "" gives nothing.
std::vector<std::string> splitOptionText(const char* text) {
  std::vector<std::string> names;
  if (text == nullptr) return names;
  const std::string s(text);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    size_t a = start, b = end;
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    if (b > a) names.emplace_back(s, a, b - a);
    start = end + 1;
  }
  return names;
}

// Names come in the order of the "order by name" select, duplicates included.
std::vector<std::string> optionNames() {
  std::vector<std::string> names;
  dbCursor<Option> options;
  if (options.selectByText("order by name") > 0) {
    do names.emplace_back(options.current()->name);
    while (options.fetchNext() != nullptr);
  }
  return names;
}

// Products and options are loaded first; either list being empty returns the bare titles. The
// period's uncancelled sale lines then fill an option-by-product count grid, and the non-zero
// cells become rows.
Report buildOptionSales(const ReportPeriod& period, const std::optional<std::string>& option) {
  Report r = detail::newReport(ReportCode::None, kOptionReport,
                               {{kOptionTitle, 200}, {kProductTitle, 400}, {txt::kQuantity, 80}}, 1);

  struct Named {
    oid_t id;
    std::string name;
  };
  std::vector<Named> products;
  {
    dbCursor<Product> c;
    if (c.selectByText("order by name") > 0) {
      // The object id is kept with the name, because sale lines are matched by their product's oid
      // and each row's record id is this id.
      do products.push_back({c.currentOid, c.current()->name});
      while (c.fetchNext() != nullptr);
    }
  }
  if (products.empty()) return r;

  std::vector<std::string> options;
  {
    dbCursor<Option> c;
    dbQuery q;
    // A chosen name is bound as a value. That query has no ordering, so same-named options keep
    // the select's order.
    if (option) {
      q.appendText("name=");
      q.bindText(*option);
    } else {
      q.appendText("order by name");
    }
    if (c.selectByQuery(q) > 0) {
      do options.emplace_back(c.current()->name);
      while (c.fetchNext() != nullptr);
    }
  }
  if (options.empty()) return r;

  std::unordered_map<oid_t, size_t> productSlot;
  for (size_t j = 0; j < products.size(); ++j) productSlot.emplace(products[j].id, j);
  // Options of the same name share their counts: each gets its own row with the same figure.
  std::unordered_map<std::string, std::vector<size_t>> optionSlots;
  // Each name maps to every option index that carries it, so one matching line adds to all of
  // them.
  for (size_t i = 0; i < options.size(); ++i) optionSlots[options[i]].push_back(i);

  // The grid is laid out option-major: cell (i, j) sits at i × products.size() + j.
  std::vector<std::int64_t> count(options.size() * products.size(), 0);
  dbQuery q;
  detail::periodQuery(q, period, "and cancel=false");
  dbCursor<SaleOrder> orders;
  dbCursor<SaleItem> lines;
  if (orders.selectByQuery(q) > 0) {
    do {
      forEachSaleLine(*orders.current(), lines, [&](const SaleItem& l) {
        const auto product = productSlot.find(l.product.getOid());
        // Lines whose product is not among the stored products are not counted.
        if (product == productSlot.end()) return;
        // The cut is toward zero: 2.7 counts 2 and -1.5 counts -1.
        const auto whole = static_cast<std::int64_t>(std::trunc(double(l.quantity)));
        std::vector<std::string> names = splitOptionText(l.option);
        // A name chosen twice on one line counts once, as a substring search did.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& name : names) {
          const auto slots = optionSlots.find(name);
          if (slots == optionSlots.end()) continue;
          for (size_t i : slots->second) count[i * products.size() + product->second] += whole;
        }
      });
    } while (orders.fetchNext() != nullptr);
  }

  // The rows name their options and products in UTF-8, each converted once.
  std::vector<std::string> optionTexts, productTexts;
  for (const std::string& o : options) optionTexts.push_back(qb::utf8FromCp950(o));
  for (const Named& p : products) productTexts.push_back(qb::utf8FromCp950(p.name));
  std::int64_t total = 0;
  for (size_t i = 0; i < options.size(); ++i) {
    for (size_t j = 0; j < products.size(); ++j) {
      const std::int64_t n = count[i * products.size() + j];
      // Cells at or below zero, such as those holding only returns, give no row and do not enter
      // the total.
      if (n <= 0) continue;
      r.table.addRow(products[j].id, {optionTexts[i], productTexts[j], detail::WholeText(n)});
      total += n;
    }
  }
  const int rows = r.table.dataRowCount();
  // The totals row holds the label, the number of data rows, then the summed quantity.
  r.table.addTotalsRow({txt::kTotalQuantityColon, detail::WholeText(rows), detail::Numbers::q(double(total))});
  r.commit = true;
  return r;
}

}  // namespace reports
