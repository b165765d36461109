#pragma once
// TPOSReceiptForm ("零售列印機收據設定"): the set-up window of the receipt and ticket layout.
//
// It loads the stored layout (POSReceiptSetup) into its controls, previews the sample receipt
// (F5, also after most changes) or the sample ticket (預覽水吧) at 80 %, prints either sample, and
// on every close stores the controls and both pictures and commits. A box that holds no number,
// or a position or size beyond its 16-bit field, is refused with a message naming the box, and a
// head, title or foot line with a character that cannot be stored by "「X」不能儲存." naming the
// character, the line taking the focus: the record is not touched and the window stays open.
// "行字數" stores within 10..127; a negative 行高, column width or 紙張寬度 is refused naming its box
// (a paper width of 0 prints nothing on its printer). The item table's grey note (tableNote,
// receiptTableNote of sale/receipt_plan.h) says how a receipt's table prints when it does not as
// stored, for the sample's texts, the widest stored product number and the widest amount: a column
// left out for being under 6 mm, and the table narrowed, moved left, or cut by paper too narrow; it
// follows each sample and every change typed into 紙張寬度, 橫 of the table, a column width or
// 行字數, and is empty when the table prints as stored. The stored widths stay as typed. An
// unchanged picture keeps its stored bytes; a changed one is stored as JPEG at quality 90. Fonts
// come from the font-and-colour seam question (a face whose name cannot be stored is refused the
// same way and the font stays), pictures from the seam's file choice.
// The three printer lists hold the system's queues, each showing its stored printer: the queue of
// the name kept beside the stored place wherever it stands now, or the queue at the place when no
// name was kept (none chosen when the place names none). A name that no queue has any more is
// shown after the queues as "<name> (已不存在)", never as another queue. On opening, a printer of
// a file stored before names were kept takes the name of the queue at its place (takeQueueNames of
// model/stored_printers.h; a failure to store it is said). A chosen queue is stored with its place
// and its name, whatever characters the name holds (storedQueueName); a printer shown apart (gone)
// is stored again as it was: no listing changes a named printer, only a choice here (a place that
// names no queue, without a name, shows none chosen and is stored as none). When the print server
// cannot be asked (platform/printers.h), the window says so on opening, shows each stored name
// alone and stores the printers as they were. Samples print where a receipt would; a sample wider than its paper
// prints what fits, then says "紙張太窄, 列印機 <queue> 的收據印不全." as a sale's receipt does.
#include <QImage>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"
#include "platform/mm_page.h"
#include "sale/receipt_layout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class TALEdit;
class TXiButton;
struct ShellContext;

class TPOSReceiptForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TPOSReceiptForm(ShellContext& context, QWidget* owner = nullptr);
  ~TPOSReceiptForm() override;

  void loadSetup(const ReceiptLayout& layout);
  // The controls as a layout; nullopt (after a message) when a box holds no number or a value
  // beyond its field.
  std::optional<ReceiptLayout> layoutFromControls();
  // Stores and commits; false (nothing written) when the controls are refused.
  bool FormClose();

  // The samples are drawn (and printed) only from controls that may be stored: false, with the
  // reason said and the last sample kept, when they are refused.
  bool refreshClick();   // F5 預覽收據
  void printClick();     // F11 列印收據
  bool barButtonClick(); // 預覽水吧
  void bPrintButtonClick();
  void zoomInClick();    // F8
  void zoomOutClick();   // F9
  void exitClick();      // F12
  void helpClick();
  void fontButtonClick(ReceiptFont ReceiptLayout::*font, bool ticketFoot = false);
  void imageButtonClick(bool ticket);
  void deleteImageClick(bool ticket);

  const qb::MmPage& page() const { return page_; }
  int zoom() const { return zoom_; }
  const QImage& picture() const { return picture_; }
  const QImage& ticketPicture() const { return ticketPicture_; }

  // Components (named after the layout's fields).
  TALEdit *chinese, *english, *title, *bFoot;
  QPlainTextEdit* foot;
  TALEdit *pageWidth, *kPrinterWidth, *bPrinterWidth, *bPrinterHeight;
  TALEdit *chineseLeft, *chineseTop, *englishLeft, *englishTop, *titleLeft, *titleTop, *footLeft;
  TALEdit *tableTop, *tableLeft, *tableHeight, *idWidth, *productWidth, *unitPriceWidth, *charCount;
  TALEdit *imageTop, *imageLeft, *bImageTop, *bImageLeft;
  TALEdit *waitLeft, *waitTop, *nameLeft, *nameTop, *optionLeft, *optionTop;
  QComboBox *printer, *kPrinter, *bPrinter;
  QCheckBox *printLine, *mergeItem, *cut, *kCut, *bCut;
  QRadioButton *isChinese, *isEnglish;
  TXiButton *chineseFont, *englishFont, *titleFont, *footFont, *tableFont, *receiveFont, *XiButton1, *XiButton2,
      *XiButton3, *bFootButton;
  TXiButton *imageButton, *deleteImageButton, *bImageButton, *deleteBImageButton;
  TXiButton *refresh, *printButton, *barButton, *bPrintButton, *zoomIn, *zoomOut, *cCancel, *helpButton;
  QLabel *wait, *name, *option, *imagePanel, *bImagePanel;
  QLabel* tableNote;
  TALEdit* receive;  // the read-only sample of the totals font

 protected:
  void done(int r) override;

 private:
  class PageView;
  void showFont(ReceiptFont ReceiptLayout::*font);
  // The box of a number field of receiptNumberFields().
  TALEdit* numberBox(std::string_view name) const;
  void showPicture(bool ticket);
  void previewChanged();
  // The number boxes read into a layout without a word when one is refused (nullopt).
  std::optional<ReceiptLayout> numbersFromControls() const;
  void showTableNote(const ReceiptLayout& layout);
  // The list of a PrinterRole.
  QComboBox* printerList(std::size_t role) const;
  // The printer a list shows, as it is stored: the queue chosen (place and name), none, or the
  // stored printer shown apart.
  StoredPrinter printerShown(std::size_t role) const;
  void showPrinter(QComboBox* list, const StoredPrinter& stored);
  void printSample(std::size_t role);

  ShellContext& ctx_;
  ReceiptLayout fonts_;  // the fonts and pictures as chosen, the printers as loaded (the rest unused)
  int queueCount_ = 0;   // the system's queues, the first items of each printer list
  bool queuesListed_ = true;  // false: the print server could not be asked
  std::vector<std::string> productNumbers_;  // the stored products' numbers, for the note
  QImage picture_, ticketPicture_;
  bool pictureChanged_ = false, ticketPictureChanged_ = false;
  qb::MmPage page_;
  bool pageCut_ = false;  // the sample drawn on page_ reaches beyond its paper
  PageView* view_;
  QScrollArea* scroll_;
  int zoom_ = 80;
  bool closed_ = false;
};

// Registers the set-up window as WorkWindow::ReceiptLayout.
void registerReceiptLayoutWindow(ShellContext& context);
