// The font dialog gives back what it opened with for whatever the owner did not change.

#include "platform/font_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "platform/desktop_seam.h"
#include "platform/fonts.h"
#include "qt_app.h"

namespace {

using qb::FontChoice;
using qb::FontDialog;

// 細明體 is a name the system holds under another family name, which is why the face list must still
// show it as given.
const QString kMing = QStringLiteral("細明體");

TEST(FontDialog, AcceptedAsOpenedGivesBackWhatItOpenedWith) {
  qbtest::qtApp();
  // The points label shows the pixel size times 0.75, e.g. 19 px gives 14.25 points and 1200 px
  // gives 900. Each case also tests bold, the other styles, colours, and a face that is not
  // installed.
  struct Case {
    FontChoice choice;
    QString points;
  } cases[] = {
      {{kMing, 19, true}, "(14.25 點)"},  // a face the system has under another name, bold
      {{kMing, 13, true}, "(9.75 點)"},
      {{"DejaVu Serif", 16, false, true, false, false, QColor(0x11, 0x22, 0x33)}, "(12 點)"},
      {{"Nowhere Sans", 1200, false, false, true, true, Qt::white}, "(900 點)"},  // not installed, huge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.face.toStdString() + " " + std::to_string(c.choice.pixels));
    FontDialog dialog(c.choice);
    EXPECT_EQ(dialog.windowTitle(), "字型");
    // The face the dialog opened with must be current and listed exactly once, even when it is an
    // alias or not installed at all.
    ASSERT_NE(dialog.faceList->currentItem(), nullptr);
    EXPECT_EQ(dialog.faceList->currentItem()->text(), c.choice.face);
    EXPECT_EQ(dialog.faceList->findItems(c.choice.face, Qt::MatchExactly).size(), 1);
    EXPECT_EQ(dialog.sizeBox->value(), c.choice.pixels);
    EXPECT_EQ(dialog.pointsLabel->text(), c.points);
    EXPECT_EQ(dialog.boldBox->isChecked(), c.choice.bold);
    for (QCheckBox* box : {dialog.boldBox, dialog.italicBox, dialog.underlineBox, dialog.strikeOutBox})
      EXPECT_TRUE(box->isEnabled());  // every style for every face
    // The sample must use the same font that sampleFont builds from the choice, so the preview
    // matches what is returned.
    EXPECT_EQ(dialog.sample->font(), FontDialog::sampleFont(c.choice));
    dialog.okButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Pressing OK without any change must return the opened choice field for field, including the
    // colour and any face that is missing.
    EXPECT_EQ(dialog.choice(), c.choice);
  }
}

TEST(FontDialog, AChangeChangesThatAttributeOnlyAndTheSampleFollows) {
  qbtest::qtApp();
  const FontChoice opened{kMing, 19, true};
  struct Case {
    const char* what;
    std::function<void(FontDialog&)> change;
    std::function<void(FontChoice&)> expected;
  } cases[] = {
      {"regular", [](FontDialog& d) { d.boldBox->click(); }, [](FontChoice& c) { c.bold = false; }},
      {"italic", [](FontDialog& d) { d.italicBox->click(); }, [](FontChoice& c) { c.italic = true; }},
      {"underline", [](FontDialog& d) { d.underlineBox->click(); }, [](FontChoice& c) { c.underline = true; }},
      {"strike-out", [](FontDialog& d) { d.strikeOutBox->click(); }, [](FontChoice& c) { c.strikeOut = true; }},
      {"size", [](FontDialog& d) { d.sizeBox->setValue(24); }, [](FontChoice& c) { c.pixels = 24; }},
      {"colour", [](FontDialog& d) { d.setColor(Qt::red); }, [](FontChoice& c) { c.color = Qt::red; }},
      {"face",
       [](FontDialog& d) {
         // Picks the installed Ming family by its real name, which differs from the 細明體 the dialog
         // opened with.
         d.faceList->setCurrentItem(d.faceList->findItems(qb::mingFamily(), Qt::MatchExactly).value(0));
       },
       [](FontChoice& c) { c.face = qb::mingFamily(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontDialog dialog(opened);
    c.change(dialog);
    FontChoice expected = opened;
    c.expected(expected);
    // Only the attribute the case changed may differ from the opened choice, and the sample font
    // must follow that change.
    EXPECT_EQ(dialog.choice(), expected);
    EXPECT_EQ(dialog.sample->font(), FontDialog::sampleFont(expected));
    // The sample is drawn in the chosen colour: red strokes only when red was chosen.
    const QImage drawn = dialog.sample->grab().toImage();
    // Counts strongly red pixels in the rendered sample. More than 20 counts as drawn in red,
    // which must hold exactly when red was chosen.
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QRgb p = drawn.pixel(x, y);
        red += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
      }
    EXPECT_EQ(red > 20, expected.color == Qt::red) << red;
  }
}

// The desktop seam shows this dialog: 確定 as opened gives the same choice, 取消 keeps it.
TEST(FontDialog, TheDesktopSeamAsksWithIt) {
  qbtest::qtApp();
  qb::DesktopSeam seam;
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "確定" : "取消");
    const FontChoice opened{kMing, 13, true, false, false, false, QColor(0, 0, 0x80)};
    FontChoice choice = opened;
    // A zero-delay timer fires inside the modal loop that chooseFont starts, so it can find the
    // dialog as the active modal widget and click it.
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->italicBox->click();
      dialog->italicBox->click();  // and back: as opened
      if (!ok) dialog->boldBox->click();
      (ok ? dialog->okButton : dialog->cancelButton)->click();
    });
    // chooseFont returns whether OK was pressed. With Cancel, the bold change made before it must
    // not reach choice.
    EXPECT_EQ(seam.chooseFont(choice, nullptr), ok);
    EXPECT_EQ(choice, opened);
  }
}

}  // namespace
