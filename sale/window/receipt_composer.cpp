#include "sale/window/receipt_composer.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/mm_page.h"
#include "platform/printers.h"
#include "sale/receipt_layout.h"
#include "sale/receipt_rows.h"
#include "sale/window/receipt_renderer.h"

namespace {

QString text(const std::string& cp950) { return qb::fromCp950(cp950); }

// Prints pages and tells each failure once per call, naming the printer.
class Printer {
 public:
  explicit Printer(QWidget* owner) : owner_(owner) {}
  bool print(const qb::MmPage& page, int index, const QString& title) {
    QString error;
    if (qb::printPage(page, index, title, &error)) return true;
    ok_ = false;
    if (!told_.contains(error)) {
      told_.insert(error);
      showMessageBox(error, owner_);
    }
    return false;
  }
  bool ok() const { return ok_; }

 private:
  QWidget* owner_;
  QSet<QString> told_;
  bool ok_ = true;
};

// A stored picture that does not decode counts as none; it is said once per process.
QImage picture(const std::vector<unsigned char>& bytes, QWidget* owner) {
  QImage image = decodePicture(bytes);
  static bool told = false;
  if (image.isNull() && !bytes.empty() && !told) {
    told = true;
    showMessageBox(QStringLiteral("收據圖案無法讀取, 列印時略去."), owner);
  }
  return image;
}

struct Labels {
  QString queue, due, paid, change, employee, customer, discount, coupon, away;
};

Labels labels(bool zh) {
  if (zh) return {"輪侯: ", "應收:", "收取:", "找贖:", "員工: ", "客戶: ", "折扣比例: ", "贈卷金額: ", "外賣:"};
  return {"WAIT: ", "AMOUNT:", "PAID:", "CHANGE:", "EMP: ", "CUST: ", "DISCOUNT: ", "COUPON: ", "AWAY:"};
}

// The queue line of a receipt's head and of a ticket; empty for a stored sale printed again.
QString queueText(const ReceiptSale& sale, const Labels& lab) {
  return sale.reprint ? QString() : lab.queue + text(sale.queueNo);
}

QString dateText(std::int64_t stamp, ReceiptVariant variant) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(stamp);
  const QString date = t.toString(QStringLiteral("yyyy/MM/dd"));
  if (variant == ReceiptVariant::Main) return date + " " + t.toString(QStringLiteral("HH:mm"));
  if (t.time() == QTime(0, 0)) return date;
  return date + " " + t.toString(QStringLiteral("HH:mm:ss"));
}

bool hasVisibleText(const std::string& s) {
  for (unsigned char c : s)
    if (c > ' ') return true;
  return false;
}

// The bottom of the last text drawn on the page, in millimetres.
double lowestText(const qb::MmPage& page) {
  double bottom = 0;
  for (const auto& it : page.items())
    if (it.kind == qb::MmPage::Item::Text) bottom = std::max(bottom, it.rect.bottom());
  return bottom;
}

void printReceipt(const ReceiptSale& sale, ReceiptMode mode, ReceiptVariant variant, const ReceiptLayout& l,
                  const QImage& logo, Printer& out) {
  if (l.pageWidth == 0) return;
  const Labels lab = labels(l.isChinese);
  const bool main = variant == ReceiptVariant::Main;
  qb::MmPage page;
  ReceiptRenderer r(l, page, logo);
  r.layoutReceipt(sale.lines, dateText(sale.transDate, variant), text(sale.saleNumber), queueText(sale, lab),
                  main && sale.cancelled);
  const double R = r.tableRightMm();
  const double B = r.tableBottomMm;
  if (main) {
    setPageFont(page, l.receiveFont);
  } else {
    setPageFont(page, l.tableFont);
    page.setBold(true);
    page.setFontSize(10);
  }
  const bool narrow = l.pageWidth < 60;
  if (narrow) page.setFontSize(8);
  const QString totals[3][2] = {{lab.due, text(sale.total)}, {lab.paid, text(sale.received)}, {lab.change, text(sale.change)}};
  const ReceiptTotalsPlace at = placeReceiptTotals(
      R, B, l.isChinese, narrow,
      {page.textWidth(totals[0][1]), page.textWidth(totals[1][1]), page.textWidth(totals[2][1])});
  for (std::size_t i = 0; i < 3; ++i) {
    page.textOut(at.labelX, at.y[i], totals[i][0]);
    page.textOut(at.amountX[i], at.y[i], totals[i][1]);
  }
  double y = at.y[0];
  if (!main) page.setBold(false);
  page.textOut(r.tableLeftMm, y, lab.employee + text(sale.employee));
  if (!sale.customer.empty()) {
    y += 5;
    page.textOut(r.tableLeftMm, y, lab.customer + text(sale.customer));
  }
  QString discount;
  if (sale.discount != "0") discount = lab.discount + text(sale.discount);
  if (sale.coupon != "0") discount = lab.coupon + text(sale.coupon);
  if (!discount.isEmpty()) {
    y += 5;
    page.textOut(r.tableLeftMm, y, discount);
  }
  if (main && !sale.remark.empty()) {
    // Below the change and the customer and discount lines, never on them, and wrapped inside
    // the paper so that the whole remark prints.
    page.setFontSize(18);
    page.setBold(true);
    y = std::max(std::max(at.y[2], y) + 5, lowestText(page));
    const double lineHeight = page.textHeight(QStringLiteral("X"));
    const auto measure = [&page](const std::string& s) { return page.textWidth(text(s)); };
    const double room = page.pageWidth() - kReceiptRightMargin - r.tableLeftMm;
    for (const std::string& line : wrapReceiptRemark(qb::toCp950(lab.away) + sale.remark, room, measure)) {
      page.textOut(r.tableLeftMm, y, text(line));
      y += lineHeight;
    }
  }
  // The foot starts 20 mm below the table, or lower when the lines above reach further.
  y = std::max(std::floor(B) + 20, std::ceil(lowestText(page) + 1));
  if (l.footLeft > 0) {
    setPageFont(page, l.footFont);
    for (const QString& line : footLines(l.foot)) {
      page.textOut(l.footLeft, y, line);
      y += 4;
    }
  }
  page.setPageSize(page.pageWidth(), y + 10);
  if (mode == ReceiptMode::TicketsOnly) return;
  out.print(page, l.printer, QStringLiteral("Receipt"));
  if (main && mode == ReceiptMode::ReceiptAndTickets && hasVisibleText(sale.remark))
    out.print(page, l.printer, QStringLiteral("Receipt"));
}

struct Group {
  int printer;
  double width;
  bool cut;
};

Group groupOf(const ReceiptLayout& l, int g) {
  if (g == 0) return {l.printer, l.pageWidth, l.cut};
  if (g == 1) return {l.kPrinter, l.kPrinterWidth, l.kCut};
  return {l.bPrinter, l.bPrinterWidth, l.bCut};
}

// One ticket of the main screen from `top` down; gives the y below it.
double drawTicket(qb::MmPage& page, const ReceiptLayout& l, const ReceiptSale& sale, std::size_t r, int g,
                  double W, double top, const QImage& logo) {
  const Labels lab = labels(l.isChinese);
  if (!logo.isNull()) page.picture(l.bImageLeft, l.bImageTop + top, logo, 0.5);
  if (!sale.reprint) {
    setPageFont(page, l.waitFont);
    page.textOut(l.waitLeft, l.waitTop + top, queueText(sale, lab));
  }
  const auto measure = [&page](const std::string& s) { return page.textWidth(text(s)); };
  setPageFont(page, l.nameFont);
  const std::string product = ticketProductText(r, sale.lines.size(), sale.lines[r]);
  double y = std::floor(static_cast<double>(l.nameTop)) + top;
  const double lineHeight = page.textHeight("X");
  for (const std::string& piece : wrapTicketProduct(product, W - l.nameLeft - 3, measure)) {
    page.textOut(l.nameLeft, y, text(piece));
    y = std::floor(y + lineHeight);
  }
  setPageFont(page, l.optionFont);
  // Option lines start at their own place, or below the product lines when those reach it.
  y = std::max(std::floor(static_cast<double>(l.optionTop)) + top, y);
  const double optionHeight = page.textHeight("X");
  if (!sale.lines[r].options.empty()) {
    for (const std::string& piece : wrapTicketOptions(sale.lines[r].options, W - l.optionLeft - 3, measure)) {
      page.textOut(l.optionLeft, y, text(piece));
      y = std::floor(y + optionHeight);
    }
  }
  if (g == 0) return y;
  y = std::max(y, std::ceil(lowestText(page)));  // the foot never touches the lines above
  if (!text(l.bFoot).trimmed().isEmpty()) {
    setPageFont(page, l.bFootFont);
    if (l.bPrinterHeight > 0) {
      const double footY = std::max(top + l.bPrinterHeight - 5, y);
      page.textOut(l.tableLeft, footY, text(l.bFoot));
      y = std::floor(std::max(top + static_cast<double>(l.bPrinterHeight), footY + page.textHeight("X")));
    } else {
      page.textOut(l.tableLeft, y, text(l.bFoot));
      y = std::floor(y + page.textHeight("X"));
    }
  } else {
    page.textOut(l.tableLeft, y, QStringLiteral("---"));
    y += 3;
  }
  return y;
}

void printTickets(const ReceiptSale& sale, const ReceiptLayout& l, const QImage& logo, Printer& out) {
  qb::MmPage page;
  for (int g = 0; g <= 2; ++g) {
    const Group group = groupOf(l, g);
    page.clear();
    double y = 1;
    bool pending = false;
    auto finish = [&](double bottom) {
      page.setPageSize(group.width, g == 0 ? bottom + 5 : bottom);
      out.print(page, group.printer, g == 0 ? QStringLiteral("Cashier") : g == 1 ? QStringLiteral("Kitchen") : QStringLiteral("Bar"));
    };
    for (std::size_t r = 0; r < sale.lines.size(); ++r) {
      if (sale.lines[r].printer != g) continue;
      if (group.width == 0) continue;  // no paper on that printer: no ticket
      const double bottom = drawTicket(page, l, sale, r, g, group.width, y == 1 ? 0 : y, logo);
      if (group.cut) {
        finish(bottom);
        page.clear();
        y = 1;
      } else {
        y = bottom + 1;
        pending = true;
      }
    }
    if (pending) finish(y - 1);
  }
}

// The 800 x 600 screen: one ticket and one job per line, in the page's default typeface.
void printTickets800(const ReceiptSale& sale, const ReceiptLayout& l, Printer& out) {
  const Labels lab = labels(l.isChinese);
  for (std::size_t r = 0; r < sale.lines.size(); ++r) {
    const int p = sale.lines[r].printer;
    const int g = p == 0 ? 0 : p == 1 ? 1 : 2;
    const Group group = groupOf(l, g);
    if (group.width == 0) continue;
    qb::MmPage page;
    QFont face(qb::mingFamily());
    face.setPointSizeF(22);
    page.setFont(face);
    if (!sale.reprint) page.textOut(l.tableLeft, 1, queueText(sale, lab));
    face.setPointSizeF(12);
    face.setBold(true);
    page.setFont(face);
    const auto measure = [&page](const std::string& s) { return page.textWidth(text(s)); };
    double y = 11;
    const std::string product = ticketProductText(r, sale.lines.size(), sale.lines[r]);
    double last = y;
    for (const std::string& piece : wrapTicketProduct(product, group.width - 8, measure)) {
      page.textOut(l.tableLeft, y, text(piece));
      last = y;
      y += 5;
    }
    if (!sale.lines[r].options.empty()) {
      for (const std::string& piece : wrapTicketOptions(sale.lines[r].options, group.width - 8, measure)) {
        page.textOut(l.tableLeft, y, text(piece));
        last = y;
        y += 5;
      }
    }
    double height = last + 5;
    if (g != 0 && l.bPrinterHeight > last) {
      page.textOut(l.tableLeft, l.bPrinterHeight, QStringLiteral("."));
      height = l.bPrinterHeight;
    }
    page.setPageSize(group.width, height);
    out.print(page, group.printer, QStringLiteral("Ticket"));
  }
}

}  // namespace

bool composeReceipt(const ReceiptSale& sale, ReceiptMode mode, ReceiptVariant variant, QWidget* owner) {
  if (sale.lines.empty()) {
    showMessageBox(QStringLiteral("請先輸入銷售貨品."), owner);
    return false;
  }
  Printer out(owner);
  try {
    const ReceiptLayout layout = ReceiptLayout::load();
    const QImage logo = picture(layout.image, owner);
    printReceipt(sale, mode, variant, layout, logo, out);
    if (mode == ReceiptMode::ReceiptOnly) return out.ok();
    if (variant == ReceiptVariant::Main)
      printTickets(sale, layout, picture(layout.bImage, owner), out);
    else
      printTickets800(sale, layout, out);
  } catch (const std::exception& e) {
    showMessageBox(QStringLiteral("無法列印收據: ") + QString::fromLocal8Bit(e.what()), owner);
    return false;
  }
  return out.ok();
}
