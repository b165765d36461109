#include "sale/window/receipt_renderer.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>

#include "platform/cp950.h"
#include "platform/fonts.h"
#include "sale/receipt_rows.h"
#include "shell/number_format.h"

namespace {

QString text(const std::string& cp950) { return qb::fromCp950(cp950); }

bool isMingFace(const QString& face) {
  return face.isEmpty() || face == QStringLiteral("細明體") || face == QStringLiteral("新細明體") ||
         face.compare(QStringLiteral("MingLiU"), Qt::CaseInsensitive) == 0 ||
         face.compare(QStringLiteral("PMingLiU"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QFont receiptFont(const LogFont& lf) {
  const QString face = text(lf.faceName);
  QFont f(isMingFace(face) ? qb::mingFamily() : face);
  const double px = lf.height == 0 ? 16 : std::abs(static_cast<double>(lf.height));
  f.setPointSizeF(px * 72.0 / 96.0);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight == 0 ? 400 : lf.weight, 100, 900)));
  f.setItalic(lf.italic);
  f.setUnderline(lf.underline);
  f.setStrikeOut(lf.strikeOut);
  return f;
}

QColor receiptColor(int color) {
  const auto c = static_cast<unsigned>(color);
  if ((c & 0xFF000000u) == 0x80000000u) {
    switch (c & 0xFFu) {
      case 5: return Qt::white;                 // window
      case 15: return QColor(0xF0, 0xF0, 0xF0);  // button face
      default: return Qt::black;                // window text and the other text colours
    }
  }
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

int receiptColorValue(const QColor& chosen, int previous) {
  if (chosen.rgb() == receiptColor(previous).rgb()) return previous;
  return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

void applyFont(const QFont& chosen, LogFont& lf) {
  const QString family = chosen.family();
  if (family != qb::mingFamily() || !isMingFace(text(lf.faceName))) {
    std::string face = qb::toCp950(family == qb::mingFamily() ? QStringLiteral("細明體") : family);
    if (face.size() > 31) face.resize(qb::cp950Boundary(face, 31));
    lf.faceName = face;
  }
  lf.height = -static_cast<int4>(std::lround(chosen.pointSizeF() * 96.0 / 72.0));
  lf.weight = static_cast<int4>(chosen.weight());
  lf.italic = chosen.italic();
  lf.underline = chosen.underline();
  lf.strikeOut = chosen.strikeOut();
}

QImage decodePicture(const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return {};
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPG")) return {};
  return image;
}

std::vector<unsigned char> encodePicture(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPG");
  writer.setQuality(90);
  writer.setOptimizedWrite(false);
  writer.setProgressiveScanWrite(false);
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return {};
  return std::vector<unsigned char>(data.begin(), data.end());
}

QStringList footLines(const std::string& foot) {
  QStringList lines;
  for (const std::string& line : memoLines(foot)) lines << text(line);
  return lines;
}

void setPageFont(qb::MmPage& page, const ReceiptFont& font) { page.setFont(receiptFont(font.font), receiptColor(font.color)); }

ReceiptColumns receiptColumnsMm(const ReceiptLayout& l) {
  return {pxToMm(l.idWidth), pxToMm(l.productWidth), pxToMm(l.unitPriceWidth)};
}

ReceiptColumns printedColumnsMm(const ReceiptLayout& l) {
  return fitReceiptColumns(receiptColumnsMm(l), l.tableLeft, l.pageWidth);
}

double ReceiptRenderer::tableRightMm() const { return tableLeftMm + columns_.total(); }

void ReceiptRenderer::headLine(double left, double top, const QString& line) {
  page_.textOut(receiptHeadLeft(left, page_.textWidth(line), page_.pageWidth()), top, line);
}

void ReceiptRenderer::headLines(const QString& queueText, bool voided, bool withQueue) {
  const ReceiptLayout& l = layout_;
  if (!picture_.isNull()) page_.picture(l.imageLeft, l.imageTop, picture_, 0.5);
  if (l.chineseTop > 0) {
    setPageFont(page_, l.chineseFont);
    headLine(l.chineseLeft, l.chineseTop, withQueue ? text(l.chinese) + " " + queueText : text(l.chinese));
  }
  if (l.englishTop > 0) {
    setPageFont(page_, l.englishFont);
    headLine(l.englishLeft, l.englishTop, text(l.english));
  }
  if (l.titleTop > 0) {
    setPageFont(page_, l.titleFont);
    QString title = text(l.title);
    if (voided) title += l.isChinese ? QStringLiteral(" (已取消)") : QStringLiteral(" (VOID)");
    headLine(l.titleLeft, l.titleTop, title);
  }
}

std::vector<std::vector<QString>> ReceiptRenderer::tableTexts(const std::vector<ReceiptTableRow>& rows) {
  const ReceiptLayout& l = layout_;
  std::vector<std::vector<QString>> texts;
  texts.push_back(l.isChinese ? std::vector<QString>{"貨號", "貨名", "金額"} : std::vector<QString>{"ID", "NAME", "PRICE"});
  std::vector<ReceiptTableRow> printed = rows;
  if (columns_.name < receiptColumnsMm(l).name) {
    setPageFont(page_, l.tableFont);
    const auto measure = [this](const std::string& s) { return page_.textWidth(text(s)); };
    printed = wrapReceiptRowNames(rows, columns_.name, measure);
  }
  for (const ReceiptTableRow& row : printed) texts.push_back({text(row.id), text(row.name), text(row.amount)});
  return texts;
}

void ReceiptRenderer::table(const std::vector<std::vector<QString>>& rows) {
  const ReceiptLayout& l = layout_;
  setPageFont(page_, l.tableFont);
  const double widths[3] = {columns_.id, columns_.name, columns_.amount};
  const double rowHeight = pxToMm(l.tableHeight);
  double y = tableTopMm;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    double x = tableLeftMm;
    const bool last = r + 1 == rows.size();
    for (int c = 0; c < 3; ++c) {
      const QRectF cell(x, y, widths[c], rowHeight);
      x += widths[c];
      if (cell.width() < 6.0) continue;  // columns narrower than 6 mm are left out
      page_.textBox(cell, rows[r][c], c == 2 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignTop));
      if (r == 0 && l.printLine) page_.line(cell.left(), cell.top(), cell.right(), cell.top());
      if (last) {
        tableBottomMm = cell.bottom();
        if (l.printLine) page_.line(cell.left(), cell.bottom(), cell.right(), cell.bottom());
      }
    }
    y += rowHeight;
  }
}

void ReceiptRenderer::layoutReceipt(const std::vector<ReceiptSaleLine>& lines, const QString& dateText,
                                    const QString& saleNumber, const QString& queueText, bool voided) {
  const ReceiptLayout& l = layout_;
  const bool zh = l.isChinese;
  page_.setPageSize(l.pageWidth, 600);
  page_.clear();
  headLines(queueText, voided, !queueText.isEmpty());
  tableLeftMm = l.tableLeft;
  tableTopMm = l.tableTop;
  tableBottomMm = tableTopMm;
  const auto lineAmount = [](const std::string& price, double count) {
    const double each = static_cast<double>(parseNumber(text(price)));
    return qb::toCp950(formatNumberGrouped(each * count));
  };
  table(tableTexts(receiptTableRows(lines, l.charCount, l.mergeItem, lineAmount)));
  setPageFont(page_, l.tableFont);
  page_.setFontSize(10);
  page_.textOut(tableLeftMm, tableTopMm - 12, (zh ? QStringLiteral("日期: ") : QStringLiteral("DATE: ")) + dateText);
  page_.textOut(tableLeftMm, tableTopMm - 8, (zh ? QStringLiteral("銷售編號: ") : QStringLiteral("INVOICE: ")) + saleNumber);
}

void ReceiptRenderer::sampleReceipt() {
  const ReceiptLayout& l = layout_;
  const bool zh = l.isChinese;
  page_.clear();
  std::vector<ReceiptTableRow> rows;
  std::string name = "12345678901234567890123456789012345678901234567890";
  ReceiptTableRow row{"0001", std::string(), "2000"};
  while (name.size() > static_cast<std::size_t>(l.charCount)) {
    auto [piece, rest] = cutReceiptText(name, static_cast<std::size_t>(l.charCount), " ");
    row.name = piece;
    rows.push_back(row);
    row = ReceiptTableRow{};
    name = rest;
  }
  row.name = name;
  rows.push_back(row);
  page_.setPageSize(l.pageWidth, 200);
  headLines(QString(), false, false);
  tableLeftMm = l.tableLeft;
  tableTopMm = l.tableTop;
  tableBottomMm = tableTopMm;
  table(tableTexts(rows));
  setPageFont(page_, l.tableFont);
  page_.setFontSize(10);
  double y = tableTopMm - 12;
  page_.textOut(tableLeftMm, y, zh ? QStringLiteral("日期: 20/12/2002 13:59") : QStringLiteral("Date: 20/12/2002 13:59"));
  page_.textOut(tableLeftMm, y + 4, zh ? QStringLiteral("銷售編號: 123456") : QStringLiteral("INV: 123456"));

  setPageFont(page_, l.receiveFont);
  const double R = tableRightMm();
  const QString labels[3] = {zh ? "應收:" : "AMOUNT:", zh ? "收取:" : "PAID:", zh ? "找贖:" : "CHANGE:"};
  const QString amounts[3] = {"4000.00", "5000.00", "1000.00"};
  // As on a real receipt (the sample keeps the totals font on narrow paper too).
  const ReceiptTotalsPlace at = placeReceiptTotals(
      R, tableBottomMm, zh, false,
      {page_.textWidth(amounts[0]), page_.textWidth(amounts[1]), page_.textWidth(amounts[2])});
  for (std::size_t i = 0; i < 3; ++i) {
    page_.textOut(at.labelX, at.y[i], labels[i]);
    page_.textOut(at.amountX[i], at.y[i], amounts[i]);
  }
  y = at.y[0];
  page_.textOut(tableLeftMm, y, zh ? QStringLiteral("員工: 澄暉") : QStringLiteral("EMP: Peter"));
  page_.textOut(tableLeftMm, y + 5, zh ? QStringLiteral("客戶: 陳大文") : QStringLiteral("CUST: Chan Tai Man"));
  y = std::floor(tableBottomMm) + 20;
  if (l.footLeft > 0) {
    setPageFont(page_, l.footFont);
    for (const QString& line : footLines(l.foot)) {
      page_.textOut(l.footLeft, y, line);
      y += 4;
    }
  }
  page_.setPageSize(l.pageWidth, y + 5);
}

void ReceiptRenderer::sampleTicket() {
  const ReceiptLayout& l = layout_;
  const bool zh = l.isChinese;
  page_.clear();
  tableLeftMm = l.tableLeft;
  if (!ticketPicture_.isNull()) page_.picture(l.bImageLeft, l.bImageTop, ticketPicture_, 0.5);
  setPageFont(page_, l.waitFont);
  page_.textOut(l.waitLeft, l.waitTop, zh ? QStringLiteral("輪侯: 1234") : QStringLiteral("WAIT: 1234"));
  setPageFont(page_, l.nameFont);
  page_.textOut(l.nameLeft, l.nameTop, QStringLiteral("2/3-產品名稱"));
  setPageFont(page_, l.optionFont);
  page_.textOut(l.optionLeft, l.optionTop, QStringLiteral("選項"));
  const QString foot = text(l.bFoot).trimmed();
  if (!foot.isEmpty()) {
    setPageFont(page_, l.bFootFont);
    if (l.bPrinterHeight <= 16) {
      const double y = std::floor(l.optionTop + 5.0);
      page_.textOut(tableLeftMm, y, text(l.bFoot));
      page_.setPageSize(l.bPrinterWidth, y + 5);
    } else {
      page_.textOut(tableLeftMm, l.bPrinterHeight, text(l.bFoot));
      page_.setPageSize(l.bPrinterWidth, l.bPrinterHeight + 5);
    }
  } else {
    page_.setPageSize(l.bPrinterWidth, l.bPrinterHeight <= 16 ? 21 : l.bPrinterHeight + 5);
  }
}
