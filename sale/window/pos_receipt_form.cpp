/*
 * A modal settings window for the layout of receipts and kitchen and bar tickets. Its edits,
 * checkboxes, printer lists and pictures are filled from a stored ReceiptLayout and read back into
 * one. fonts_ keeps the layout last loaded plus the font choices made since, and
 * layoutFromControls starts from it and overlays every control, stopping at the first refused
 * number. The previews plan a sample page and draw it into page_, which PageView paints at the
 * window's zoom and printSample sends to a queue. Closing stores the layout and commits the
 * context; a refused layout keeps the window open.
 */
#include "sale/window/pos_receipt_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "common/number_rule.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "platform/printers.h"
#include "platform/seam.h"
#include "sale/window/receipt_renderer.h"
#include "shell/printer_choice.h"
#include "shell/services.h"
#include "shell/shell_context.h"

namespace {

// Stored texts are CP950 bytes, turned here into display text.
QString text(const std::string& s) { return qb::fromCp950(s); }
// A stored real4 as the shortest decimal text that reads back as the same value (80 gives "80",
// 57.3 gives "57.3", a negative zero "0").
QString realText(double v) { return QString::fromStdString(qb::shortestText(static_cast<float>(v), true)); }

}  // namespace

// The sample page at the window's zoom.
class TPOSReceiptForm::PageView : public QWidget {
 public:
  explicit PageView(TPOSReceiptForm* form) : QWidget(form), form_(form) {}
  // Screen dots per millimetre at 96 dots per inch, scaled by the zoom percent: at zoom 100 it is
  // 96 / 25.4 ≈ 3.78, at zoom 50 about 1.89.
  double dotsPerMm() const { return form_->zoom_ / 100.0 * 96.0 / 25.4; }
  void fit() {
    const double k = dotsPerMm();
    // The page size plus 2 for the frame, never below 10 by 10: an 80 mm wide page at zoom 100
    // gives int(302.4) + 2 = 304.
    setFixedSize(std::max(10, static_cast<int>(form_->page_.pageWidth() * k) + 2),
                 std::max(10, static_cast<int>(form_->page_.pageHeight() * k) + 2));
    // Repaints even when the size is unchanged, since a new plan can be drawn at the same page
    // size.
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    // Shrunk by one so the frame's right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The page is drawn at the same scale fit() sized the widget by, so it fills the frame.
    form_->page_.render(p, dotsPerMm());
  }

 private:
  TPOSReceiptForm* form_;
};

TPOSReceiptForm::TPOSReceiptForm(ShellContext& context, QWidget* owner) : qb::Form(owner), ctx_(context) {
  setWindowTitle(QStringLiteral("零售列印機收據設定"));
  resize(1024, 768);
  // Every control takes this face at 16 pixels unless showFont gives a holder its own font.
  QFont base(qb::mingFamily());
  base.setPixelSize(16);
  setFont(base);

  // Number boxes share one fixed width unless a wider one is asked for.
  auto edit = [this](int width = 50) {
    auto* e = new TALEdit(this);
    e->setFixedWidth(width);
    return e;
  };
  auto button = [this](const QString& caption) {
    auto* b = new TXiButton(caption, this);
    // At least 75 wide, or the caption's width plus 16 when that is more.
    b->setMinimumWidth(std::max(75, b->fontMetrics().horizontalAdvance(caption) + 16));
    return b;
  };
  auto label = [this](const QString& caption) { return new QLabel(caption, this); };

  chinese = edit(220);
  english = edit(220);
  title = edit(220);
  bFoot = edit(220);
  foot = new QPlainTextEdit(this);
  foot->setFixedHeight(70);
  pageWidth = edit();
  kPrinterWidth = edit();
  bPrinterWidth = edit();
  bPrinterHeight = edit();
  chineseLeft = edit(), chineseTop = edit(), englishLeft = edit(), englishTop = edit();
  titleLeft = edit(), titleTop = edit(), footLeft = edit();
  tableTop = edit(), tableLeft = edit(), tableHeight = edit(), idWidth = edit(), productWidth = edit();
  unitPriceWidth = edit(), charCount = edit();
  imageTop = edit(), imageLeft = edit(), bImageTop = edit(), bImageLeft = edit();
  waitLeft = edit(), waitTop = edit(), nameLeft = edit(), nameTop = edit(), optionLeft = edit(), optionTop = edit();
  printer = new QComboBox(this);
  kPrinter = new QComboBox(this);
  bPrinter = new QComboBox(this);
  printLine = new QCheckBox(QStringLiteral("列印橫線"), this);
  mergeItem = new QCheckBox(QStringLiteral("合併相同貨品"), this);
  cut = new QCheckBox(QStringLiteral("Cut"), this);
  kCut = new QCheckBox(QStringLiteral("Cut"), this);
  bCut = new QCheckBox(QStringLiteral("Cut"), this);
  isChinese = new QRadioButton(QStringLiteral("中文"), this);
  isEnglish = new QRadioButton(QStringLiteral("英文"), this);
  const QString fontCaption = QStringLiteral("字型");
  chineseFont = button(fontCaption), englishFont = button(fontCaption), titleFont = button(fontCaption);
  footFont = button(fontCaption), tableFont = button(fontCaption), receiveFont = button(fontCaption);
  XiButton1 = button(fontCaption), XiButton2 = button(fontCaption), XiButton3 = button(fontCaption);
  bFootButton = button(fontCaption);
  imageButton = button(QStringLiteral("加入圖案"));
  deleteImageButton = button(QStringLiteral("刪除圖案"));
  bImageButton = button(QStringLiteral("加入圖案"));
  deleteBImageButton = button(QStringLiteral("刪除圖案"));
  imageButton->setToolTip(QStringLiteral("加入圖案"));
  deleteImageButton->setToolTip(QStringLiteral("刪除圖案"));
  bImageButton->setToolTip(QStringLiteral("加入圖案"));
  deleteBImageButton->setToolTip(QStringLiteral("刪除圖案"));
  refresh = button(QStringLiteral("預覽收據 F5"));
  printButton = button(QStringLiteral("列印收據 F11"));
  barButton = button(QStringLiteral("預覽水吧"));
  barButton->setToolTip(QStringLiteral("預覽收據"));
  bPrintButton = button(QStringLiteral("列印水吧"));
  bPrintButton->setToolTip(QStringLiteral("列印收據"));
  zoomIn = button(QStringLiteral("放大 F8"));
  zoomOut = button(QStringLiteral("縮小 F9"));
  cCancel = button(QStringLiteral("退出 F12"));
  cCancel->setToolTip(QStringLiteral("退出這個視窗"));
  helpButton = button(QStringLiteral("說明"));
  wait = label(QStringLiteral("輪侯:"));
  name = label(QStringLiteral("產品名稱:"));
  option = label(QStringLiteral("選項:"));
  receive = edit(80);
  receive->setText(QStringLiteral("收取"));
  // Read-only: it only shows the chosen receive font on a fixed caption.
  receive->setReadOnly(true);
  imagePanel = label(QString());
  bImagePanel = label(QString());
  for (QLabel* panel : {imagePanel, bImagePanel}) {
    // showPicture scales each picture to this fixed 120 by 60 size.
    panel->setFixedSize(120, 60);
    panel->setFrameShape(QFrame::Box);
    panel->setAlignment(Qt::AlignCenter);
  }

  // ---- layout: the settings on the left, the preview on the right
  auto* settings = new QWidget(this);
  auto* g = new QGridLayout(settings);
  int row = 0;
  // Caption in column 0, field over columns 1 to 3, left position in 4 and 5, top in 6 and 7, font
  // button in 8; a null part leaves its cells empty. row is captured by reference and moves on one
  // line.
  auto positioned = [&](const QString& caption, QWidget* field, TALEdit* left, TALEdit* top, TXiButton* fontButton) {
    g->addWidget(label(caption), row, 0);
    g->addWidget(field, row, 1, 1, 3);
    if (left) {
      g->addWidget(label(QStringLiteral("橫(mm):")), row, 4);
      g->addWidget(left, row, 5);
    }
    if (top) {
      g->addWidget(label(QStringLiteral("直(mm):")), row, 6);
      g->addWidget(top, row, 7);
    }
    if (fontButton) g->addWidget(fontButton, row, 8);
    ++row;
  };
  positioned(QStringLiteral("公司名稱 (中):"), chinese, chineseLeft, chineseTop, chineseFont);
  positioned(QStringLiteral("公司名稱 (英):"), english, englishLeft, englishTop, englishFont);
  positioned(QStringLiteral("標題:"), title, titleLeft, titleTop, titleFont);
  positioned(QStringLiteral("收銀尾部:"), foot, footLeft, nullptr, footFont);

  auto* tableBox = new QGroupBox(QStringLiteral("表格設定"), settings);
  auto* tg = new QGridLayout(tableBox);
  const std::pair<const char*, TALEdit*> tableFields[] = {
      {"直(mm):", tableTop}, {"橫(mm):", tableLeft}, {"行高:", tableHeight}, {"編號寬度:", idWidth},
      {"貨名寬度:", productWidth}, {"金額寬度:", unitPriceWidth}, {"行字數:", charCount}};
  int k = 0;
  // Four fields to a grid row: field k goes to row k / 4 and column (k % 4) * 2, so charCount (k =
  // 6) takes row 1, columns 4 and 5, and the table font button fills columns 6 and 7 after it.
  for (const auto& [caption, field] : tableFields) {
    tg->addWidget(label(QString::fromUtf8(caption)), k / 4, (k % 4) * 2);
    tg->addWidget(field, k / 4, (k % 4) * 2 + 1);
    ++k;
  }
  tg->addWidget(tableFont, 1, 6, 1, 2);
  tg->addWidget(printLine, 2, 0, 1, 3);
  tg->addWidget(mergeItem, 2, 3, 1, 3);
  tableNote = label(QString());
  tableNote->setStyleSheet(QStringLiteral("color: grey"));
  tableNote->setMinimumHeight(tableNote->fontMetrics().height());  // the box keeps its height when empty
  tableNote->setWordWrap(true);  // a note of several parts stays inside the box
  tg->addWidget(tableNote, 3, 0, 1, 8);
  // The table box spans all nine columns of the settings grid.
  g->addWidget(tableBox, row++, 0, 1, 9);

  auto printerRow = [&](const QString& caption, QComboBox* list, TALEdit* width, QCheckBox* cutBox) {
    g->addWidget(label(caption), row, 0);
    g->addWidget(list, row, 1, 1, 3);
    g->addWidget(label(QStringLiteral("紙張寬度: (mm)")), row, 4, 1, 2);
    g->addWidget(width, row, 6);
    g->addWidget(cutBox, row, 7);
    ++row;
  };
  // The three rows follow PrinterRole order, the same order printerList indexes by.
  printerRow(qb::printerRoleName(PrinterRole::Cashier) + ':', printer, pageWidth, cut);
  printerRow(qb::printerRoleName(PrinterRole::Kitchen) + ':', kPrinter, kPrinterWidth, kCut);
  printerRow(qb::printerRoleName(PrinterRole::Bar) + ':', bPrinter, bPrinterWidth, bCut);
  // The note shares its row with the bar printer's paper height.
  auto* note = label(QStringLiteral("註: 紙張寬度為0代表不列印"));
  note->setStyleSheet(QStringLiteral("color: grey"));
  g->addWidget(note, row, 0, 1, 4);
  g->addWidget(label(QStringLiteral("高度(mm):")), row, 4, 1, 2);
  g->addWidget(bPrinterHeight, row, 6);
  ++row;
  positioned(QStringLiteral("廚房水吧尾部:"), bFoot, nullptr, nullptr, bFootButton);
  g->addWidget(label(QStringLiteral("收取字型:")), row, 0);
  g->addWidget(receive, row, 1);
  g->addWidget(receiveFont, row, 2);
  g->addWidget(isChinese, row, 4);
  g->addWidget(isEnglish, row, 5);
  ++row;
  auto ticketRow = [&](QLabel* holder, TALEdit* left, TALEdit* top, TXiButton* fontButton) {
    g->addWidget(holder, row, 0, 1, 4);
    g->addWidget(label(QStringLiteral("橫(mm):")), row, 4);
    g->addWidget(left, row, 5);
    g->addWidget(label(QStringLiteral("直(mm):")), row, 6);
    g->addWidget(top, row, 7);
    g->addWidget(fontButton, row, 8);
    ++row;
  };
  ticketRow(wait, waitLeft, waitTop, XiButton1);
  ticketRow(name, nameLeft, nameTop, XiButton2);
  ticketRow(option, optionLeft, optionTop, XiButton3);
  // Takes two grid rows: the panel spans both, the add button sits above the delete button, top
  // above left.
  auto pictureRow = [&](const QString& caption, QLabel* panel, TXiButton* add, TXiButton* remove, TALEdit* top,
                        TALEdit* left) {
    g->addWidget(label(caption), row, 0);
    g->addWidget(panel, row, 1, 2, 2);
    g->addWidget(add, row, 3);
    g->addWidget(remove, row + 1, 3);
    g->addWidget(label(QStringLiteral("直:")), row, 4);
    g->addWidget(top, row, 5);
    g->addWidget(label(QStringLiteral("橫:")), row + 1, 4);
    g->addWidget(left, row + 1, 5);
    row += 2;
  };
  pictureRow(QStringLiteral("收銀圖案:"), imagePanel, imageButton, deleteImageButton, imageTop, imageLeft);
  pictureRow(QStringLiteral("廚房水吧圖案:"), bImagePanel, bImageButton, deleteBImageButton, bImageTop, bImageLeft);
  // The stretch below the last row keeps the rows packed at the top.
  g->setRowStretch(row, 1);

  auto* left = new QScrollArea(this);
  left->setWidget(settings);
  left->setWidgetResizable(true);
  view_ = new PageView(this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The preview column keeps a fixed width, with the page centred in it and scrolled when larger.
  scroll_->setFixedWidth(290);

  auto* buttons = new QHBoxLayout;
  for (TXiButton* b : {refresh, printButton, barButton, bPrintButton, zoomIn, zoomOut, helpButton, cCancel})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(left, 3);
  body->addWidget(scroll_, 2);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(buttons);
  outer->addLayout(body, 1);

  // ---- actions
  addKeyAction(QStringLiteral("預覽收據"), QKeySequence(Qt::Key_F5), [this] { refreshClick(); });
  addKeyAction(QStringLiteral("列印收據"), QKeySequence(Qt::Key_F11), [this] { printClick(); });
  addKeyAction(QStringLiteral("放大"), QKeySequence(Qt::Key_F8), [this] { zoomInClick(); });
  addKeyAction(QStringLiteral("縮小"), QKeySequence(Qt::Key_F9), [this] { zoomOutClick(); });
  addKeyAction(QStringLiteral("退出"), QKeySequence(Qt::Key_F12), [this] { exitClick(); });
  addKeyAction(QStringLiteral("選擇資料"), QKeySequence(Qt::Key_F3), [] {});
  addKeyAction(QStringLiteral("儲存設定"), QKeySequence(Qt::Key_F10), [] {});
  connect(refresh, &TXiButton::clicked, this, &TPOSReceiptForm::refreshClick);
  connect(printButton, &TXiButton::clicked, this, &TPOSReceiptForm::printClick);
  connect(barButton, &TXiButton::clicked, this, &TPOSReceiptForm::barButtonClick);
  connect(bPrintButton, &TXiButton::clicked, this, &TPOSReceiptForm::bPrintButtonClick);
  connect(zoomIn, &TXiButton::clicked, this, &TPOSReceiptForm::zoomInClick);
  connect(zoomOut, &TXiButton::clicked, this, &TPOSReceiptForm::zoomOutClick);
  connect(cCancel, &TXiButton::clicked, this, &TPOSReceiptForm::exitClick);
  connect(helpButton, &TXiButton::clicked, this, &TPOSReceiptForm::helpClick);
  // Ticking the line or merge box redraws the receipt preview, which may also show a refusal for a
  // bad number.
  connect(printLine, &QCheckBox::clicked, this, &TPOSReceiptForm::refreshClick);
  // The note on the item table follows the paper and the table as they are typed.
  for (TALEdit* box : {pageWidth, tableLeft, idWidth, productWidth, unitPriceWidth, charCount})
    connect(box, &TALEdit::textChanged, this, [this] {
      // numbersFromControls says nothing on a number it cannot read, so the note simply keeps its
      // last text until the numbers read again.
      if (const std::optional<ReceiptLayout> l = numbersFromControls()) showTableNote(*l);
    });
  connect(mergeItem, &QCheckBox::clicked, this, &TPOSReceiptForm::refreshClick);
  using L = ReceiptLayout;
  // Each font button with the ReceiptLayout member it edits.
  const std::pair<TXiButton*, ReceiptFont L::*> fontButtons[] = {
      {chineseFont, &L::chineseFont}, {englishFont, &L::englishFont}, {titleFont, &L::titleFont},
      {footFont, &L::footFont},       {tableFont, &L::tableFont},     {receiveFont, &L::receiveFont},
      {XiButton1, &L::waitFont},      {XiButton2, &L::nameFont},      {XiButton3, &L::optionFont}};
  for (const auto& [b, member] : fontButtons) {
    // Copied out of the structured binding, which a C++17 lambda cannot capture.
    ReceiptFont L::*m = member;
    connect(b, &TXiButton::clicked, this, [this, m] { fontButtonClick(m); });
  }
  // The ticket foot passes true, so the ticket preview is redrawn rather than the receipt.
  connect(bFootButton, &TXiButton::clicked, this, [this] { fontButtonClick(&ReceiptLayout::bFootFont, true); });
  connect(imageButton, &TXiButton::clicked, this, [this] { imageButtonClick(false); });
  connect(bImageButton, &TXiButton::clicked, this, [this] { imageButtonClick(true); });
  connect(deleteImageButton, &TXiButton::clicked, this, [this] { deleteImageClick(false); });
  connect(deleteBImageButton, &TXiButton::clicked, this, [this] { deleteImageClick(true); });

  // ---- construction: the printers, then the stored layout
  const qb::PrinterList queues = qb::listPrinters();
  // List items past queueCount_ are a stored printer shown apart by showPrinter, not a listed
  // queue.
  queueCount_ = static_cast<int>(queues.names.size());
  // False when the print server reported a fault; the lists are then filled from what was
  // returned.
  queuesListed_ = queues.fault == qb::PrintServerFault::None;
  for (std::size_t role = 0; role < 3; ++role) {
    QComboBox* list = printerList(role);
    list->addItems(queues.names);
    // The default is selected only when in range; -1 leaves nothing selected.
    list->setCurrentIndex(queues.defaultIndex < queueCount_ ? queues.defaultIndex : -1);
  }
  if (queuesListed_) {
    // A file stored before names were kept takes the names of the queues at its places now, before
    // a queue added later moves its receipts elsewhere.
    QString failure;
    qb::takeQueueNamesFrom(queues, NamesCommit::AtOnce, &failure);
    if (!failure.isEmpty()) showMessageBox(failure, this);
  } else {
    // The window still opens with whatever the lists hold.
    showMessageBox(queues.error(), this);
  }
  // Kept for showTableNote, which measures the table against these numbers.
  productNumbers_ = receiptProductNumbers();
  // Loaded after the lists are filled, because showPrinter trims and searches them by queueCount_.
  loadSetup(ReceiptLayout::load());
  // On the small counter screens the window fills the screen; elsewhere it is centred.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->size() : QSize();
  if (screenSize == QSize(800, 600) || screenSize == QSize(1024, 768))
    setWindowState(windowState() | Qt::WindowMaximized);
  else
    centreOnScreen();
}

TPOSReceiptForm::~TPOSReceiptForm() = default;

void TPOSReceiptForm::showFont(ReceiptFont ReceiptLayout::*member) {
  const ReceiptFont& f = fonts_.*member;
  QFont shown = receiptFont(f.font);
  // A 20-point face shows at 14 and a 6-point face at 9, so the holder's row height stays usable.
  shown.setPointSizeF(std::clamp(shown.pointSizeF(), 9.0, 14.0));  // the holder shows the face, not the size
  QWidget* holder = nullptr;
  using L = ReceiptLayout;
  // The table font has no holder, so for it nothing is shown here.
  if (member == &L::chineseFont) holder = chinese;
  else if (member == &L::englishFont) holder = english;
  else if (member == &L::titleFont) holder = title;
  else if (member == &L::footFont) holder = foot;
  else if (member == &L::receiveFont) holder = receive;
  else if (member == &L::waitFont) holder = wait;
  else if (member == &L::nameFont) holder = name;
  else if (member == &L::optionFont) holder = option;
  else if (member == &L::bFootFont) holder = bFoot;
  if (!holder) return;
  holder->setFont(shown);
  QPalette pal = holder->palette();
  // Text colours edits and WindowText colours labels, so the colour shows on either kind of
  // holder.
  pal.setColor(QPalette::Text, receiptColor(f.color));
  pal.setColor(QPalette::WindowText, receiptColor(f.color));
  holder->setPalette(pal);
}

void TPOSReceiptForm::showPicture(bool ticket) {
  const QImage& image = ticket ? ticketPicture_ : picture_;
  QLabel* panel = ticket ? bImagePanel : imagePanel;
  // A null picture clears the panel; otherwise it is fitted inside the panel keeping its
  // proportions.
  panel->setPixmap(image.isNull() ? QPixmap()
                                  : QPixmap::fromImage(image.scaled(panel->size(), Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation)));
}

void TPOSReceiptForm::loadSetup(const ReceiptLayout& l) {
  // The whole layout is kept, including what no control shows, so layoutFromControls can start
  // from it.
  fonts_ = l;
  chinese->setText(text(l.chinese));
  english->setText(text(l.english));
  title->setText(text(l.title));
  foot->setPlainText(text(l.foot));
  bFoot->setText(text(l.bFoot));
  for (const ReceiptNumberField& f : receiptNumberFields()) {
    // The character count is clamped on the way in; a field without a whole number member shows 0.
    const int whole = f.kind == ReceiptNumberKind::CharCount ? ReceiptLayout::clampCharCount(l.*f.whole)
                      : f.whole != nullptr                    ? l.*f.whole
                                                              : 0;
    // Millimetre fields show their real value, e.g. 57.3 as "57.3"; the others show the whole
    // number.
    numberBox(f.name)->setText(f.kind == ReceiptNumberKind::Millimetres ? realText(l.*f.real) : QString::number(whole));
  }
  const StoredPrinters stored = l.printers();
  for (std::size_t role = 0; role < stored.size(); ++role) showPrinter(printerList(role), stored[role]);
  printLine->setChecked(l.printLine);
  mergeItem->setChecked(l.mergeItem);
  cut->setChecked(l.cut);
  kCut->setChecked(l.kCut);
  bCut->setChecked(l.bCut);
  isChinese->setChecked(l.isChinese);
  // The two buttons are set as a pair so exactly one stays checked.
  isEnglish->setChecked(!l.isChinese);
  using L = ReceiptLayout;
  for (ReceiptFont L::*m : {&L::chineseFont, &L::englishFont, &L::titleFont, &L::footFont, &L::tableFont,
                            &L::receiveFont, &L::waitFont, &L::nameFont, &L::optionFont, &L::bFootFont})
    showFont(m);
  // A stored picture that does not decode counts as none; it is said once.
  picture_ = decodePicture(l.image);
  ticketPicture_ = decodePicture(l.bImage);
  if ((picture_.isNull() && !l.image.empty()) || (ticketPicture_.isNull() && !l.bImage.empty()))
    showMessageBox(QStringLiteral("收據圖案無法讀取, 列印時略去."), this);
  // Cleared after loading, so saving keeps the stored picture bytes as they were, even undecodable
  // ones, until a picture is added or deleted.
  pictureChanged_ = ticketPictureChanged_ = false;
  showPicture(false);
  showPicture(true);
}

// Field names must match the names in receiptNumberFields() exactly; the lookup is a linear
// search.
TALEdit* TPOSReceiptForm::numberBox(std::string_view name) const {
  const std::pair<std::string_view, TALEdit*> boxes[] = {
      {"pageWidth", pageWidth},     {"kPrinterWidth", kPrinterWidth}, {"bPrinterWidth", bPrinterWidth},
      {"bPrinterHeight", bPrinterHeight}, {"chineseLeft", chineseLeft}, {"chineseTop", chineseTop},
      {"englishLeft", englishLeft}, {"englishTop", englishTop},     {"titleLeft", titleLeft},
      {"titleTop", titleTop},       {"footLeft", footLeft},         {"tableTop", tableTop},
      {"tableLeft", tableLeft},     {"tableHeight", tableHeight},   {"idWidth", idWidth},
      {"productWidth", productWidth}, {"unitPriceWidth", unitPriceWidth}, {"charCount", charCount},
      {"imageTop", imageTop},       {"imageLeft", imageLeft},       {"bImageTop", bImageTop},
      {"bImageLeft", bImageLeft},   {"waitLeft", waitLeft},         {"waitTop", waitTop},
      {"nameLeft", nameLeft},       {"nameTop", nameTop},           {"optionLeft", optionLeft},
      {"optionTop", optionTop}};
  for (const auto& [n, box] : boxes)
    if (n == name) return box;
  return nullptr;  // never: every field of receiptNumberFields() has its box
}

std::optional<ReceiptLayout> TPOSReceiptForm::layoutFromControls() {
  ReceiptLayout l = fonts_;
  // Reports the refusal, then focuses and selects the box so the owner can retype it at once.
  auto refuse = [this](TALEdit* box, const QString& what) {
    showMessageBox(what, this);
    box->setFocus();
    box->selectAll();
    return std::nullopt;
  };
  // Numbers are read in receiptNumberFields() order, and the first refusal stops the reading.
  for (const ReceiptNumberField& f : receiptNumberFields()) {
    TALEdit* box = numberBox(f.name);
    const std::string refusal = readReceiptNumber(f, box->text().toStdString(), l);
    if (!refusal.empty()) return refuse(box, QString::fromStdString(refusal));
  }
  // The texts are checked for storability before any is converted to CP950.
  if (!storableFieldsOrSay({chinese, english, title, foot, bFoot}, this)) return std::nullopt;
  l.chinese = qb::toCp950(chinese->text());
  l.english = qb::toCp950(english->text());
  l.title = qb::toCp950(title->text());
  QString memo = foot->toPlainText();
  // CRLF first becomes LF so it is not doubled, then every LF becomes CRLF: "a\r\nb\nc" gives
  // "a\r\nb\r\nc".
  memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  l.foot = qb::toCp950(memo);
  l.bFoot = qb::toCp950(bFoot->text());
  StoredPrinters chosen;
  for (std::size_t role = 0; role < chosen.size(); ++role) chosen[role] = printerShown(role);
  l.setPrinters(chosen);
  l.printLine = printLine->isChecked();
  l.mergeItem = mergeItem->isChecked();
  l.cut = cut->isChecked();
  l.kCut = kCut->isChecked();
  l.bCut = bCut->isChecked();
  l.isChinese = isChinese->isChecked();
  // Only a changed picture is encoded; an unchanged one keeps the bytes loaded into fonts_.
  if (pictureChanged_) l.image = encodePicture(picture_);
  if (ticketPictureChanged_) l.bImage = encodePicture(ticketPicture_);
  return l;
}

// Returns false, storing and committing nothing, when any control is refused.
bool TPOSReceiptForm::FormClose() {
  const std::optional<ReceiptLayout> l = layoutFromControls();
  if (!l) return false;
  l->store();
  ctx_.commit();
  return true;
}

void TPOSReceiptForm::done(int r) {
  // closed_ makes the store run once; a later done goes straight to the base.
  if (!closed_) {
    if (!FormClose()) return;  // refused: the window stays open
    closed_ = true;
  }
  qb::Form::done(r);
}

void TPOSReceiptForm::previewChanged() { view_->fit(); }

// The same number reading as layoutFromControls, but silent and without touching focus, plus the
// language choice.
std::optional<ReceiptLayout> TPOSReceiptForm::numbersFromControls() const {
  ReceiptLayout l = fonts_;
  for (const ReceiptNumberField& f : receiptNumberFields())
    if (!readReceiptNumber(f, numberBox(f.name)->text().toStdString(), l).empty()) return std::nullopt;
  l.isChinese = isChinese->isChecked();
  return l;
}

void TPOSReceiptForm::showTableNote(const ReceiptLayout& l) {
  tableNote->setText(QString::fromStdString(receiptTableNote(l, pageMeasure(l), productNumbers_)));
}

bool TPOSReceiptForm::refreshClick() {
  // A count below the minimum is raised to the minimum in the box rather than refused.
  if (charCountBelowMinimum(charCount->text().toStdString()))
    charCount->setText(QString::number(ReceiptLayout::kMinCharCount));
  const std::optional<ReceiptLayout> l = layoutFromControls();
  if (!l) return false;
  const PagePlan plan = planSampleReceipt(*l, pageMeasure(*l));
  drawPlan(plan, *l, page_, picture_, ticketPicture_);
  // Kept for printSample, which tells of anything the paper could not hold.
  pageCut_ = plan.cut;
  previewChanged();
  showTableNote(*l);
  return true;
}

// As refreshClick, but the sample is a kitchen or bar ticket and the count is not raised first.
bool TPOSReceiptForm::barButtonClick() {
  const std::optional<ReceiptLayout> l = layoutFromControls();
  if (!l) return false;
  const PagePlan plan = planSampleTicket(*l, pageMeasure(*l));
  drawPlan(plan, *l, page_, picture_, ticketPicture_);
  pageCut_ = plan.cut;
  previewChanged();
  showTableNote(*l);
  return true;
}

// role must be below 3; 0 is the cashier, 1 the kitchen, 2 the bar.
QComboBox* TPOSReceiptForm::printerList(std::size_t role) const {
  const std::array<QComboBox*, 3> lists = {printer, kPrinter, bPrinter};  // by PrinterRole
  return lists[role];
}

StoredPrinter TPOSReceiptForm::printerShown(std::size_t role) const {
  const QComboBox* list = printerList(role);
  const int index = list->currentIndex();
  // None chosen from the queues listed; the stored printer shown apart (gone, or without the list).
  if (index < 0) return queuesListed_ ? StoredPrinter{} : fonts_.printers()[role];
  // An item past the listed queues is the stored printer shown apart, returned as stored.
  if (index >= queueCount_) return fonts_.printers()[role];
  // The place and name of the chosen listed queue.
  return {index, storedQueueName(list->currentText().toStdString())};
}

void TPOSReceiptForm::showPrinter(QComboBox* list, const StoredPrinter& stored) {
  while (list->count() > queueCount_) list->removeItem(list->count() - 1);
  const QString name = QString::fromStdString(queueNameOf(stored.name));
  if (!queuesListed_) {
    // Without the list the stored printer is shown as stored, and stored again as it was.
    if (!name.isEmpty()) list->addItem(name);
    list->setCurrentIndex(name.isEmpty() ? -1 : queueCount_);
    return;
  }
  if (name.isEmpty()) {
    // With no stored name the stored place is used when it is within the list.
    list->setCurrentIndex(stored.place >= 0 && stored.place < queueCount_ ? stored.place : -1);
    return;
  }
  // Names must match exactly, case included.
  const int place = list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (place >= 0 && place < queueCount_) {
    list->setCurrentIndex(place);
    return;
  }
  // A queue that is gone is shown as gone, never as another queue; it is kept until another is chosen.
  list->addItem(QStringLiteral("%1 (已不存在)").arg(name));
  list->setItemData(queueCount_, QColor(Qt::red), Qt::ForegroundRole);
  // With three queues listed and "X" stored but gone, item 3 reads "X (已不存在)" in red; printerShown
  // then sees index 3 and returns the stored printer unchanged.
  list->setCurrentIndex(queueCount_);
}

// Prints the page last drawn; role selects the printer and the name shown with any error.
void TPOSReceiptForm::printSample(std::size_t role) {
  QString error, queue;
  if (!qb::printPageOn(page_, printerShown(role), qb::printerRoleName(static_cast<PrinterRole>(role)), windowTitle(),
                       &error, &queue)) {
    showMessageBox(error, this);
    return;
  }
  // What the paper cannot hold is left out of the print, and told as a sale's receipt tells it.
  if (pageCut_) showMessageBox(qb::printFailureText(qb::PrintFailure::Cut, {queue}), this);
}

void TPOSReceiptForm::printClick() {
  // Prints only after a successful redraw, so the paper matches the preview; role 0 is the cashier
  // printer.
  if (refreshClick()) printSample(0);
}

void TPOSReceiptForm::bPrintButtonClick() {
  // Role 2 is the bar printer.
  if (barButtonClick()) printSample(2);
}

void TPOSReceiptForm::zoomInClick() {
  // Steps of 10 up to 200; at 200 a press only refits.
  if (zoom_ + 10 <= 200) zoom_ += 10;
  previewChanged();
}

void TPOSReceiptForm::zoomOutClick() {
  // Steps of 10 down to 10: 20 goes to 10, which then stays.
  if (zoom_ > 10) zoom_ -= 10;
  previewChanged();
}

void TPOSReceiptForm::exitClick() { setModalResult(qb::mrOk); }

void TPOSReceiptForm::helpClick() { openHelpPage(ctx_, QStringLiteral("\\help\\pos.htm"), this); }

void TPOSReceiptForm::fontButtonClick(ReceiptFont ReceiptLayout::*member, bool ticketFoot) {
  ReceiptFont& f = fonts_.*member;
  const qb::FontChoice opened = fontChoice(f);
  qb::FontChoice choice = opened;
  // A new face whose name cannot be stored is refused, naming the character; the font stays.
  // What the owner left as it opened stays as stored.
  const bool chosen = qb::seam().chooseFont(choice, this) &&
                      (choice.face == opened.face || storableOrSay({choice.face}, this));
  if (chosen) {
    // Gets both the opened and the chosen font, so only what changed is applied.
    applyFontChoice(opened, choice, f);
    showFont(member);
  }
  // The ticket foot redraws only when a font was taken; every other font button redraws the
  // receipt even after a cancel.
  if (ticketFoot) {
    if (chosen) barButtonClick();
  } else {
    refreshClick();
  }
}

void TPOSReceiptForm::imageButtonClick(bool ticket) {
  qb::FileChoice choice(qb::FileChoice::Open, QString(), QStringLiteral("JPEG 圖片|*.jpg|點陣圖|*.bmp"));
  if (qb::seam().chooseFile(choice, this)) {
    // The last four characters, upper-cased, pick the format: "logo.jpeg" gives "JPEG", which
    // matches neither, so nothing is loaded and nothing said.
    const QString ending = choice.fileName.right(4).toUpper();
    QImage image;
    if (ending == QStringLiteral(".BMP") || ending == QStringLiteral(".JPG")) {
      if (!image.load(choice.fileName, ending == QStringLiteral(".BMP") ? "BMP" : "JPG"))
        showMessageBox(QStringLiteral("無法讀取圖案: ") + choice.fileName, this);
    }
    // A failed load keeps the previous picture and its changed flag.
    if (!image.isNull()) {
      (ticket ? ticketPicture_ : picture_) = image;
      (ticket ? ticketPictureChanged_ : pictureChanged_) = true;
      showPicture(ticket);
    }
  }
  // The receipt is redrawn even when the file dialog is cancelled.
  refreshClick();
}

void TPOSReceiptForm::deleteImageClick(bool ticket) {
  (ticket ? ticketPicture_ : picture_) = QImage();
  (ticket ? ticketPictureChanged_ : pictureChanged_) = true;
  showPicture(ticket);
  refreshClick();
}

void registerReceiptLayoutWindow(ShellContext& context) {
  registerWorkWindow(WorkWindow::ReceiptLayout, [&context](const WorkWindowRequest&, QWidget* owner) {
    // The context is captured by reference and must outlive the registration.
    TPOSReceiptForm form(context, owner);
    // The preview is drawn before the window shows; a refused number is reported here, before it
    // opens.
    form.refreshClick();
    return form.showModal();
  });
}
