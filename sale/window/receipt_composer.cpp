#include "sale/window/receipt_composer.h"

#include <QDateTime>
#include <array>
#include <optional>

#include "common/trimmed.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/mm_page.h"
#include "platform/printers.h"
#include "sale/receipt_layout.h"
#include "sale/receipt_plan.h"
#include "sale/window/receipt_renderer.h"
#include "shell/printer_choice.h"

namespace {

// Where the jobs go: each stored printer looked up by its name in the queue list (asked for once),
// its stored place following a queue found elsewhere; printers stored before names were kept take
// the names of the queues at their places when the list answers (committed as `names` says). What
// it stores never stops a job: a failure is told with the printing's failures, once (or by the
// caller that commits, storeWhilePrinting). A printer kept by its place alone is named by its role
// when the list does not answer.
class Destinations {
 public:
  Destinations(const ReceiptLayout& layout, NamesCommit names) : stored_(layout.printers()), names_(names) {}
  const qb::PrinterChoice& of(PrinterRole role) {
    std::optional<qb::PrinterChoice>& chosen = chosen_[static_cast<std::size_t>(role)];
    if (!chosen) {
      if (!list_) {
        list_ = qb::listPrinters();
        QString failure;
        if (qb::takeQueueNamesFrom(*list_, names_, &failure)) stored_ = storedPrinters();
        storeFailed(failure);
      }
      chosen = qb::choosePrinter(stored_[static_cast<std::size_t>(role)], *list_, qb::printerRoleName(role));
      if (chosen->moved)
        storeFailed(qb::storeWhilePrinting([&] { followPrinterPlace(role, chosen->place, names_); }, names_));
    }
    return *chosen;
  }

 private:
  void storeFailed(const QString& failure) {
    if (failure.isEmpty() || failureTold_) return;
    failureTold_ = true;
    qb::PrintRun::current().note(failure);
  }

  StoredPrinters stored_;
  NamesCommit names_;
  std::optional<qb::PrinterList> list_;
  std::array<std::optional<qb::PrinterChoice>, 3> chosen_;
  bool failureTold_ = false;
};

// Prints pages, recording each failure in the print run (a sale's), which tells them once the
// sale's jobs are out. A page planned wider than its paper (`cut`) goes out with what fits,
// recorded as a failure. ok(): some job went out and every job did, whole.
class Printer {
 public:
  bool print(const qb::MmPage& page, const qb::PrinterChoice& to, const QString& title, bool cut) {
    if (to.queue.isEmpty()) {
      qb::PrintRun::current().failed(to.failure, to.printer);
      ok_ = false;
      return false;
    }
    if (!qb::printPage(page, to.queue, title, nullptr)) {  // recorded by the printing
      ok_ = false;
      return false;
    }
    ++sent_;
    if (cut) {
      qb::PrintRun::current().failed(qb::PrintFailure::Cut, to.queue);
      ok_ = false;
    }
    return !cut;
  }
  bool ok() const { return ok_ && sent_ > 0; }

 private:
  bool ok_ = true;
  int sent_ = 0;
};

// A stored picture that does not decode counts as none; it is said once per process, with what
// the print run tells.
QImage picture(const std::vector<unsigned char>& bytes) {
  QImage image = decodePicture(bytes);
  static bool told = false;
  if (image.isNull() && !bytes.empty() && !told) {
    told = true;
    qb::PrintRun::current().note(QStringLiteral("收據圖案無法讀取, 列印時略去."));
  }
  return image;
}

std::string dateText(std::int64_t stamp, ReceiptVariant variant) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(stamp);
  const QString date = t.toString(QStringLiteral("yyyy/MM/dd"));
  if (variant == ReceiptVariant::Main) return qb::toCp950(date + " " + t.toString(QStringLiteral("HH:mm")));
  if (t.time() == QTime(0, 0)) return qb::toCp950(date);
  return qb::toCp950(date + " " + t.toString(QStringLiteral("HH:mm:ss")));
}

void printPlan(const PlannedJob& job, const ReceiptLayout& l, const QImage& picture, const QImage& ticketPicture,
               Destinations& to, Printer& out) {
  qb::MmPage page;
  drawPlan(job.page, l, page, picture, ticketPicture);
  out.print(page, to.of(job.printer), QString::fromStdString(job.title), job.page.cut);
}

void printReceipt(const ReceiptSale& sale, ReceiptMode mode, ReceiptVariant variant, const ReceiptLayout& l,
                  const QImage& logo, Destinations& to, Printer& out) {
  if (l.pageWidth <= 0 || mode == ReceiptMode::TicketsOnly) return;
  const PlannedJob job{PrinterRole::Cashier, "Receipt",
                       planReceipt({sale, dateText(sale.transDate, variant), variant}, l, pageMeasure(l))};
  printPlan(job, l, logo, {}, to, out);
  if (variant == ReceiptVariant::Main && mode == ReceiptMode::ReceiptAndTickets && !qb::trimmed(sale.remark).empty())
    printPlan(job, l, logo, {}, to, out);
}

}  // namespace

bool composeReceipt(const ReceiptSale& sale, ReceiptMode mode, ReceiptVariant variant, QWidget* owner,
                    NamesCommit names) {
  if (sale.lines.empty()) {
    showMessageBox(QStringLiteral("請先輸入銷售貨品."), owner);
    return false;
  }
  qb::PrintRun run;
  Printer out;
  const bool printed = [&] {
    try {
      const ReceiptLayout layout = ReceiptLayout::load();
      Destinations to(layout, names);
      const QImage logo = picture(layout.image);
      printReceipt(sale, mode, variant, layout, logo, to, out);
      if (mode == ReceiptMode::ReceiptOnly) return out.ok();
      const QImage ticketPicture = variant == ReceiptVariant::Main ? picture(layout.bImage) : QImage();
      for (const PlannedJob& job : planTickets(sale, variant, layout, pageMeasure(layout)))
        printPlan(job, layout, {}, ticketPicture, to, out);
    } catch (const std::exception& e) {
      run.note(QStringLiteral("無法列印收據: ") + QString::fromLocal8Bit(e.what()));
      return false;
    }
    return out.ok();
  }();
  // Every job went out first; what failed is told now, unless a larger run (the sale's) tells it.
  if (!run.joined()) tellPrintFailures(owner);
  return printed;
}

void tellPrintFailures(QWidget* owner) {
  if (!qb::PrintRun::isOpen()) return;
  for (const QString& message : qb::PrintRun::current().untold()) showMessageBox(message, owner);
}
