// The receipt set-up window's font buttons: what the owner did not change in the font dialog
// stays as stored, byte for byte; what was changed, and only that, is stored; bold prints bold.

#include <QPainter>
#include <functional>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "receipt_fixture.h"
#include "sale/window/pos_receipt_form.h"
#include "sale/window/receipt_renderer.h"

namespace {

using qbtest::ReceiptFixture;
using L = ReceiptLayout;

LogFont ming(int4 height, int4 weight) {
  LogFont f;
  f.height = height;
  f.weight = weight;
  f.faceName = kMingLiUFace;
  return f;
}

// One stored font per holder, each of another kind, and what one change in the dialog makes of
// it: only that attribute.
struct Holder {
  const char* what;
  TXiButton* TPOSReceiptForm::*button;
  ReceiptFont L::*font;
  ReceiptFont stored;
  std::function<void(qb::FontChoice&)> change;
  std::function<void(ReceiptFont&)> expected;
};

std::vector<Holder> holders() {
  LogFont latin;
  latin.height = -16;
  latin.width = 7;
  latin.escapement = 900;
  latin.italic = true;
  latin.charSet = 0;
  latin.outPrecision = 3;
  latin.clipPrecision = 2;
  latin.quality = 5;
  latin.pitchAndFamily = 0x22;
  latin.faceName = "DejaVu Serif";
  LogFont unset = ming(0, 0);  // no height, no weight, no face
  unset.faceName.clear();
  LogFont cell = ming(25, 600);  // a cell height, semi-bold
  cell.underline = cell.strikeOut = true;
  const int systemText = static_cast<int>(0x80000008u);
  using F = qb::FontChoice;
  using R = ReceiptFont;
  return {
      {"Ming bold -19: regular", &TPOSReceiptForm::chineseFont, &L::chineseFont, {ming(-19, 700), 0},
       [](F& c) { c.bold = false; }, [](R& f) { f.font.weight = 400; }},
      {"Ming bold -13: 20 px", &TPOSReceiptForm::receiveFont, &L::receiveFont, {ming(-13, 700), 0},
       [](F& c) { c.pixels = 20; }, [](R& f) { f.font.height = -20; }},
      {"Latin italic: bold", &TPOSReceiptForm::englishFont, &L::englishFont, {latin, systemText},
       [](F& c) { c.bold = true; }, [](R& f) { f.font.weight = 700; }},
      {"height 0: italic", &TPOSReceiptForm::titleFont, &L::titleFont, {unset, 0},
       [](F& c) { c.italic = true; }, [](R& f) { f.font.italic = true; }},
      {"cell height 25: 30 px", &TPOSReceiptForm::footFont, &L::footFont, {cell, 0x123456},
       [](F& c) { c.pixels = 30; }, [](R& f) { f.font.height = 30; }},
      {"cell height 25: no underline", &TPOSReceiptForm::tableFont, &L::tableFont, {cell, 0},
       [](F& c) { c.underline = false; }, [](R& f) { f.font.underline = false; }},
      {"Ming -16: strike-out", &TPOSReceiptForm::XiButton1, &L::waitFont, {ming(-16, 400), 0xFF},
       [](F& c) { c.strikeOut = true; }, [](R& f) { f.font.strikeOut = true; }},
      {"system colour: red", &TPOSReceiptForm::XiButton2, &L::nameFont, {ming(-16, 400), systemText},
       [](F& c) { c.color = Qt::red; }, [](R& f) { f.color = 0x0000FF; }},
      {"Ming -16: another face", &TPOSReceiptForm::XiButton3, &L::optionFont, {ming(-16, 400), 0},
       [](F& c) { c.face = "DejaVu Sans"; }, [](R& f) { f.font.faceName = "DejaVu Sans"; }},
      {"ticket foot: semi-bold, which prints regular on a face of one style, made bold", &TPOSReceiptForm::bFootButton,
       &L::bFootFont, {cell, 0}, [](F& c) { c.bold = true; }, [](R& f) { f.font.weight = 700; }},
  };
}

class POSReceiptFontTest : public ReceiptFixture {
 protected:
  // Stores the holders' fonts, then clicks each font button, the dialog answered with the
  // holder's change (`changed`) or as it opened (each opening on the stored font), and closes
  // the window: each font is stored byte for byte as it was, or with the holder's change.
  void expectEachFontButtonStores(bool changed) {
    ReceiptLayout stored = ReceiptLayout::design(0);
    for (const Holder& h : holders()) stored.*h.font = h.stored;
    storeLayout(stored);
    TPOSReceiptForm form(ctx);
    for (const Holder& h : holders()) {
      SCOPED_TRACE(h.what);
      ui.expectFont(changed ? h.change : nullptr);
      (form.*h.button)->click();
      EXPECT_EQ(ui.lastFontChoice(), fontChoice(h.stored));
    }
    form.exitClick();
    const ReceiptLayout saved = ReceiptLayout::load();
    for (const Holder& h : holders()) {
      SCOPED_TRACE(h.what);
      ReceiptFont expected = h.stored;
      if (changed) h.expected(expected);
      EXPECT_EQ((saved.*h.font).font.toBytes(), expected.font.toBytes());
      EXPECT_EQ((saved.*h.font).color, expected.color);
    }
  }
};

// 確定 without a change, on every font button, then closing: every font is stored as it was,
// byte for byte.
TEST_F(POSReceiptFontTest, AFontDialogAcceptedAsOpenedKeepsTheStoredFont) { expectEachFontButtonStores(false); }

// The dialog opens on the stored height in pixels (16 for none) and bold from 700 up, as it prints.
TEST(ReceiptFontChoice, ShowsTheStoredSizeAndBold) {
  const struct {
    LogFont font;
    qb::FontChoice shown;
  } cases[] = {
      {ming(-19, 700), {"細明體", 19, true}},
      {ming(-13, 700), {"細明體", 13, true}},
      {ming(0, 0), {"細明體", 16, false}},
      {ming(-16, 600), {"細明體", 16, false}},
      {ming(-16, 500), {"細明體", 16, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(fontChoice({c.font, 0}), c.shown) << c.font.height << " " << c.font.weight;
}

// One change in the dialog changes that one attribute of the stored font and nothing else.
TEST_F(POSReceiptFontTest, AChangedAttributeIsTheOnlyOneStored) { expectEachFontButtonStores(true); }

// The dark pixels of `image` inside `box` (all of it when `box` is empty).
int darkPixels(const QImage& image, QRect box = {}) {
  if (box.isEmpty()) box = image.rect();
  int dark = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  return dark;
}

// `item`'s text drawn by a page in its font, at 8 dots per millimetre.
QImage drawn(const qb::MmPage::Item& item) {
  qb::MmPage page;
  page.setPageSize(80, 20);
  page.setFont(item.font);
  page.textOut(0, 0, item.text);
  QImage image(640, 160, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  page.render(painter, 8);
  return image;
}

// The Ming face has one style: chosen bold, it is drawn bold, in the preview and on paper. The
// strokes of the company name are wider: a fifth more dark pixels at least.
TEST_F(POSReceiptFontTest, BoldChosenForTheMingFacePrintsBold) {
  ReceiptLayout stored = ReceiptLayout::design(0);
  stored.chinese = cp("快餐店");
  stored.chineseFont = {ming(-19, 400), 0};
  storeLayout(stored);
  TPOSReceiptForm form(ctx);
  struct Drawn {
    int preview = 0, printed = 0;
  };
  auto companyName = [&] {
    Drawn d;
    for (const qb::MmPage::Item& item : form.page().items())
      if (item.text == "快餐店") d.preview = darkPixels(drawn(item));
    form.printButton->click();
    const QString pdf = printers.jobs.back().pdfFile;
    const std::vector<qbtest::PdfWord> words = qbtest::pdfWords(pdf);
    const qbtest::PdfWord* word = qbtest::findWord(words, "快餐店");
    if (!word) {
      ADD_FAILURE() << "no company name printed";
      return d;
    }
    const double k = 200 / 25.4;  // dots a millimetre
    const QRectF box(QPointF(word->xMin, word->yMin) * k, QPointF(word->xMax + 1, word->yMax) * k);
    d.printed = darkPixels(qbtest::pdfPageImage(pdf, 200), box.toAlignedRect());
    return d;
  };
  form.refreshClick();
  const Drawn regular = companyName();
  ui.expectFont([](qb::FontChoice& c) { c.bold = true; });
  form.chineseFont->click();
  const Drawn bold = companyName();
  EXPECT_GT(regular.preview, 100);
  EXPECT_GT(regular.printed, 100);
  EXPECT_GT(bold.preview, regular.preview * 6 / 5) << regular.preview;
  EXPECT_GT(bold.printed, regular.printed * 6 / 5) << regular.printed;
  form.exitClick();
  EXPECT_EQ(ReceiptLayout::load().chineseFont.font.weight, 700);
}

}  // namespace
