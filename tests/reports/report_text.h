#pragma once
// Report grids read back in UTF-8 for the assertions: the cells hold code page 950 bytes.

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "reports/report_grid.h"

namespace qbtest {

inline std::string convertText(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("iconv: " + in);
  out.resize(out.size() - dstLeft);
  return out;
}
inline std::string utf8(const std::string& cp950) { return convertText(cp950, "UTF-8", "CP950"); }
inline std::string big5(const std::string& utf8Text) { return convertText(utf8Text, "CP950", "UTF-8"); }

// One grid row (0 = titles) in UTF-8.
inline std::vector<std::string> rowText(const reports::ReportGrid& g, int row) {
  std::vector<std::string> out;
  for (int c = 0; c < g.columnCount(); ++c) out.push_back(utf8(g.cell(c, row)));
  return out;
}
// The texts of one column from row 1 on, in UTF-8.
inline std::vector<std::string> columnText(const reports::ReportGrid& g, int col) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rowCount(); ++r) out.push_back(utf8(g.cell(col, r)));
  return out;
}

}  // namespace qbtest
