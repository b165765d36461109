#pragma once
// The option sales report without Qt: how many of each product were sold with each option in a
// period. A sale line counts for an option when one of the comma-separated names in its option
// text is the option's name; each line adds its quantity cut toward zero.

#include <optional>
#include <string>
#include <vector>

#include "reports/report.h"

namespace reports {

// The names of the options ordered by name, for the chooser after "所有".
std::vector<std::string> optionNames();

// Rows 項選, 貨品, 數量 per option and product with a count above 0 (the product's record id),
// ordered by option name, then product name, then the "總數量: " row (rows, sum). `option` limits
// the report to the options of that name; none counts every option. Without any product or
// matching option the table holds only its titles and `commit` stays false: the window then
// keeps its earlier rows.
Report buildOptionSales(const ReportPeriod& period, const std::optional<std::string>& option);

// The names in a sale line's option text: split at ",", each trimmed of surrounding blanks, empty
// pieces left out.
std::vector<std::string> splitOptionText(const char* text);

}  // namespace reports
