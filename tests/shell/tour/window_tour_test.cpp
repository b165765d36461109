// Every window of the program, built as the program builds it and shown as an 800 x 600 screen with
// a window manager's frame shows it, under the test main's C.UTF-8 locale (the case of a plain
// server or container): the window and its frame on the screen, no caption or date cut, no button
// over another, nothing outside the window (but in a scroll area), no English text of ours, every
// date yyyy/MM/dd and every calendar in Chinese. The two sale screens have tests of their own.
//
// With QB_WINDOW_SHOTS set to a folder, a PNG of each window is written there.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "backup/window/backup_service.h"
#include "catalogue/window/catalogue_windows.h"
#include "shell/kit/category_form.h"
#include "controls/xi_button.h"
#include "platform/desktop_seam.h"
#include "platform/form.h"
#include "platform/modal_result.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "platform/string_grid.h"
#include "purchasing/window/pi_form.h"
#include "purchasing/window/purchasing_windows.h"
#include "reports/window/no_sale_form.h"
#include "reports/window/report_form.h"
#include "sale/window/pos_receipt_form.h"
#include "sale/window/sale_item_form.h"
#include "sale/window/sale_screen.h"
#include "shell/employee_form.h"
#include "shell/employee_list_form.h"
#include "shell/folder_select_form.h"
#include "shell/input_form.h"
#include "shell/login_form.h"
#include "shell/main_form.h"
#include "shell/num_pad_form.h"
#include "shell/print_preview_form.h"
#include "shell/setting_form.h"
#include "shell/warning_form.h"
#include "shell/yes_no_form.h"
#include "../shell_fixture.h"
#include "trade_records.h"

namespace {

// The tour's screen is the small one, 800 x 600 (the offscreen platform's own is 800 x 800), so that
// the windows that are maximised on it are; its windows have no frame until look() gives them one.
class SmallScreen : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return;  // a look at the windows on a real screen
    QFile file(folder_.filePath("screen.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"windowFrameMargins": false,
                    "screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.fileName().toLocal8Bit());
  }

 private:
  QTemporaryDir folder_;
};
const auto* const smallScreen = ::testing::AddGlobalTestEnvironment(new SmallScreen);

// What a look at one window finds wrong, one line each.
QStringList faultsOf(QDialog& window);

// Answers every question with no, and looks at every window shown modally (then cancels it).
class TourSeam : public qb::DesktopSeam {
 public:
  std::function<void(QDialog&)> visit;
  void message(const QString&, QWidget*) override {}
  bool yesNo(const QString&, QWidget*, bool) override { return false; }
  bool warning(const QString&, QWidget*, bool) override { return false; }
  int choose(const QString&, const QStringList&, QWidget*) override { return -1; }
  bool inputText(const QString&, QString&, QWidget*, bool) override { return false; }
  bool keypad(QString&, QWidget*) override { return false; }
  bool chooseFolder(QString&, QWidget*) override { return false; }
  bool chooseFile(qb::FileChoice&, QWidget*) override { return false; }
  bool chooseFont(qb::FontChoice&, QWidget*) override { return false; }
  void showException(const QString& text) override { ADD_FAILURE() << "exception box: " << text.toStdString(); }
  int runModal(QDialog& window) override {
    visit(window);
    window.setResult(qb::mrCancel);
    return qb::mrCancel;
  }
  bool shellOpen(const QUrl&, QWidget*) override { return false; }
  bool startDetached(const QString&) override { return false; }
  void beep() override {}
  void exitProcess(int code) override { throw qb::ProcessExit{code}; }
};

class WindowTour : public qbtest::ShellFixture {
 protected:
  WindowTour() : scope(seam) {
    seam.visit = [this](QDialog& w) { look(w); };
    upgradeDone();
    addEmployee(1, "1234", 32767, false, "\xB3\xAF\xA4\x6A\xA4\xE5");  // 陳大文
    // A few records, so that the lists show rows: a date with two-digit month and day is the widest.
    const dbDateTime day(2026, 12, 11, 23, 58, 0);
    auto drinks = qbtest::addProductCategory("\xB6\xBC\xAB\x7E");  // 飲品
    auto cup = qbtest::addUnit("\xAA\x4D");
    auto tea = qbtest::addProduct({.id = "100001", .name = "\xAC\xF5\xAF\xF9", .averagePrice = 4.5,
                                   .totalQuantity = 1234.5, .salePrice = 10, .category = drinks, .unit = cup});
    product = tea.getOid();
    auto member = qbtest::addCustomer("M0001", "\xB3\xAF\xA4\x6A\xA4\xE5", 1234.5);
    auto supplier = qbtest::addSupplier("S0001", "\xA4\x6A\xC2\xD7");
    qbtest::addSale({.id = 202630001, .date = day, .lines = {{tea, 2, 10}}, .customer = member});
    qbtest::addPurchase({.id = 202610001, .date = day, .lines = {{tea, 12, 12, 4.5}}, .supplier = supplier});
    qbtest::addStockCorrection(tea, day, -1.5, 4.5, "\xB7\x6C\xB7\xB4");
    qbtest::addExpense(day, 123.4f, true, qbtest::addExpenseCategory("\xAF\xB2\xAA\xF7"));
    qbtest::addCashEntry(day, 500);
    session.commit();
    registerBackupWindow(ctx);
    registerReportWindows(ctx);
    registerCatalogueWindows(ctx);
    registerReceiptLayoutWindow(ctx);
    registerPurchasingWindows(ctx);
    registerSaleWindows(ctx);
    shots = qEnvironmentVariable("QB_WINDOW_SHOTS");
    if (!shots.isEmpty()) QDir().mkpath(shots);
  }

  // Looks at a window once, at the size it has on an 800 x 600 screen with a window manager's
  // frame: its faults, a picture; then the editors its insert action opens.
  void look(QDialog& window) {
    const QString cls = QString::fromLatin1(window.metaObject()->className());
    const QString name = cls + " " + window.windowTitle();
    if (cls == "TSOForm" || cls == "TSO8x6Form" || !seen.insert(name).second) return;
    window.show();
    // The frame openbox draws: a title bar of 20 pixels and thin edges, a title bar alone around a
    // maximised window, which gets the whole room that the frame leaves.
    const bool maximised = window.windowState() & Qt::WindowMaximized;
    const QRect room = QRect(0, 0, 800, 600) - (maximised ? QMargins(0, 19, 0, 0) : QMargins(1, 20, 1, 5));
    static_cast<qb::Form&>(window).fitInto(room);
    if (maximised) {
      window.setWindowState(Qt::WindowNoState);
      window.setGeometry(room);
    }
    QApplication::processEvents();
    if (maximised ? window.size() != room.size() : !room.contains(window.geometry()))
      faults << name + QString(": %1 x %2 at %3, %4 does not fit the room of %5 x %6 that the frame leaves")
                           .arg(window.width()).arg(window.height()).arg(window.x()).arg(window.y())
                           .arg(room.width()).arg(room.height());
    const QImage picture = window.grab().toImage();
    if (!shots.isEmpty()) picture.save(shots + "/" + cls + "-" + window.windowTitle() + ".png");
    for (const QString& fault : faultsOf(window)) faults << name + ": " + fault;
    for (QAction* a : window.findChildren<QAction*>())
      if (a->text().startsWith("加入") && a->isEnabled()) a->trigger();
    for (TXiButton* b : window.findChildren<TXiButton*>())
      if (b->caption() == "加入" && b->isEnabled()) b->click();  // the option and package lists' insert
    for (const char* opener : {"optionButton", "employeeReport", "BitBtn6", "noSaleReport"})
      if (auto* b = window.findChild<TXiButton*>(opener); b && b->isEnabled()) b->click();
    window.hide();
  }

  TourSeam seam;
  qb::SeamScope scope;
  // The machine's print queues, named as the shop named them: here in English, as many are.
  qb::PdfPrinterSystem printers{QString::fromStdString(dir.file("printed")), {"KITCHEN", "Receipt Printer"}, 0};
  qb::PrinterSystemScope printerScope{printers};
  QString shots;
  RecordId product = 0;
  std::set<QString> seen;
  QStringList faults;
};

bool isSaleScreenPart(const QWidget& w) {
  for (const QWidget* p = &w; p; p = p->parentWidget())
    if (p->inherits("TSaleScreen")) return true;
  return false;
}

// Visible texts that are English words of ours. Keys, paper names, units, file types, the receipt
// printers' "Cut" and the product number's default caption ("ID") are what a shop reads as they are.
bool isEnglish(const QString& text) {
  static const QRegularExpression word("[A-Za-z]{2,}");
  static const QSet<QString> allowed{"Esc", "ID", "Excel", "Enter", "Ctrl", "PgUp", "PgDn", "Del", "Ins", "Tab",
                                      "COM", "LPT", "HTML", "CSV", "PDF", "Comma", "File", "Cut", "Letter", "Legal", "mm"};
  for (auto it = word.globalMatch(text); it.hasNext();)
    if (!allowed.contains(it.next().captured())) return true;
  return false;
}

QString plain(QString caption) { return caption.remove(QRegularExpression("\\(&.\\)|&(?=.)")).trimmed(); }

QString caption(QWidget* w) {
  if (auto* b = qobject_cast<TXiButton*>(w)) return plain(b->caption());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return plain(b->text());
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return {};
}

QStringList faultsOf(QDialog& window) {
  QStringList out;
  const QRect inside = window.rect();
  auto visible = [&](QWidget* w) { return w->isVisibleTo(&window) && w->width() > 0 && w->height() > 0; };
  auto where = [&](QWidget* w) {
    return QString("%1 '%2'").arg(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
  };
  if (isEnglish(window.windowTitle())) out << "English title " + window.windowTitle();
  std::vector<QWidget*> buttons;  // and the other controls that must not overlap
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!visible(w) || isSaleScreenPart(*w)) continue;
    const QRect box(w->mapTo(&window, QPoint(0, 0)), w->size());
    // A control beyond the window's edge is cut (what scrolls inside a scroll area may be).
    bool scrolled = false;
    for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
      scrolled = scrolled || p->inherits("QAbstractScrollArea");
    if (!inside.contains(box) && !scrolled && !w->inherits("QScrollBar")) out << where(w).arg("") + " outside the window";
    // A window that scrolls to fit the screen shows its buttons as it opens, none behind the edge
    // of what scrolls (its own scrolling panels may hide theirs).
    QWidget* fitted = window.findChild<QWidget*>("formScroll");
    if (fitted && fitted->isAncestorOf(w) && (qobject_cast<TXiButton*>(w) || qobject_cast<QPushButton*>(w))) {
      QRect seen = box;
      for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
        seen &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
      if (seen != box) out << where(w).arg(caption(w)) + " out of view";
    }
    QString text;
    int room = w->width();
    int need = 0;
    const QFontMetrics fm(w->font());
    if (auto* b = qobject_cast<TXiButton*>(w)) {
      text = plain(b->caption());
      need = fm.horizontalAdvance(text) + 4 + (b->glyph().isNull() ? 0 : b->glyph().width() / std::max(1, b->numGlyphs()) + b->spacing());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      text = plain(b->text());
      if (qobject_cast<QCheckBox*>(w) || w->inherits("QRadioButton")) need = w->sizeHint().width();
      else need = fm.horizontalAdvance(text) + 8;
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull()) {
      text = l->text();
      if (!l->wordWrap() && !text.contains('<')) need = fm.horizontalAdvance(text) + 2 * l->margin() + 2 * l->frameWidth();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      text = g->title();
      need = fm.horizontalAdvance(text) + 16;
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(w); d && (d->displayedSections() & QDateTimeEdit::DateSections_Mask)) {
      text = d->text();
      if (auto* edit = d->findChild<QLineEdit*>()) room = edit->width();
      if (!d->displayFormat().startsWith("yyyy/MM/dd") || !QRegularExpression("^\\d{4}/\\d\\d/\\d\\d").match(text).hasMatch())
        out << where(w).arg(text) + " not yyyy/MM/dd";
      if (d->calendarPopup() && d->calendarWidget()->locale().language() != QLocale::Chinese)
        out << where(w).arg(text) + " calendar not in Chinese";
      need = fm.horizontalAdvance(text) + 4;
      text.clear();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // The machine's print queues are named by the shop, not by us.
      const QStringList machineNames = qb::listPrinters().names;
      for (int i = 0; i < c->count(); ++i)
        if (isEnglish(c->itemText(i)) && !machineNames.contains(c->itemText(i)))
          out << where(w).arg(c->itemText(i)) + " English item";
    } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (isEnglish(t->tabText(i))) out << where(w).arg(t->tabText(i)) + " English tab";
    } else if (auto* g = qobject_cast<qb::StringGrid*>(w)) {
      const QFontMetrics gm(g->font());
      for (int c = 0; c < g->colCount(); ++c) {
        if (g->colWidth(c) <= 2) continue;
        for (int r = 0; r < g->rowCount(); ++r) {
          const QString cell = g->cell(c, r);
          if (r == 0 && isEnglish(cell)) out << where(w).arg(cell) + " English title";
          // Titles, dates and numbers are never cut; names and remarks may run on.
          if ((r == 0 || QRegularExpression("^[\\d/:., -]+$").match(cell).hasMatch()) &&
              gm.horizontalAdvance(cell) + 2 > g->colWidth(c))
            out << where(w).arg(cell) + QString(" cut in column %1 (%2 of %3 pixels)")
                                             .arg(c).arg(gm.horizontalAdvance(cell) + 2).arg(g->colWidth(c));
        }
      }
    }
    // The controls a user reads or types in: none may lie over another.
    if (qobject_cast<TXiButton*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
        qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
      if (!qobject_cast<QLineEdit*>(w) || !w->parentWidget()->inherits("QAbstractSpinBox"))
        if (!w->parentWidget()->inherits("QComboBox") && !w->inherits("QScrollBar")) buttons.push_back(w);
    if (!text.isEmpty() && isEnglish(text)) out << where(w).arg(text) + " English";
    if (need > room) out << where(w).arg(text) + QString(" cut (%1 of %2 pixels)").arg(need).arg(room);
  }
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const QRect a(buttons[i]->mapTo(&window, QPoint(0, 0)), buttons[i]->size());
      const QRect b(buttons[j]->mapTo(&window, QPoint(0, 0)), buttons[j]->size());
      if (a.intersects(b) && !buttons[i]->isAncestorOf(buttons[j]) && !buttons[j]->isAncestorOf(buttons[i]))
        out << where(buttons[i]).arg(caption(buttons[i])) + " over " + where(buttons[j]).arg(caption(buttons[j]));
    }
  return out;
}

TEST_F(WindowTour, EveryWindowShowsItsCaptionsDatesAndCellsWholeAndInChinese) {
  ASSERT_EQ(QLocale::system().name(), "C") << "the tour is of a machine without a Chinese locale";
  closeDatabase();
  {
    TLoginForm login(ctx);  // opens the database; an employee exists, so it waits for a password
    look(login);
  }
  TMainForm main(ctx);
  main.addRights = main.updateRights = main.deleteRights = 32767;
  main.enableByPermission(32767);
  look(main);
  for (QAction* a : main.actions)
    if (a && a->isEnabled()) a->trigger();  // every work window (the sale screens are passed over)
  for (WorkWindow kind : {WorkWindow::SalesSummary, WorkWindow::PriceList, WorkWindow::ReceiptLayout,
                          WorkWindow::EmployeeReport, WorkWindow::CustomerPicker, WorkWindow::NewCustomer,
                          WorkWindow::ProductReport, WorkWindow::ProductStockCorrection}) {
    WorkWindowRequest request;
    request.kind = kind;
    request.product = product;
    openWorkWindow(request, &main);
  }
  backupService().showWindow(&main);
  TYesNoForm yesNo;
  yesNo.prepareQuestion("取消此單?", false);
  look(yesNo);
  TWarningForm warning;
  look(warning);
  TInputForm input;
  look(input);
  TNumPadForm keypad;
  look(keypad);
  TFolderSelectForm folder;
  look(folder);
  TPrintPreviewForm preview;
  look(preview);
  TSIForm saleLine;
  look(saleLine);
  TCategoryForm category;
  look(category);
  TPIForm purchaseLine(ctx);
  look(purchaseLine);
  TNoSaleForm noSale;
  look(noSale);
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
  std::cerr << "looked at " << seen.size() << " windows: " << QStringList(seen.begin(), seen.end()).join(", ").toStdString() << "\n";
}

}  // namespace
