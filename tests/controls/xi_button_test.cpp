#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "controls/xi_button.h"
#include "platform/form.h"
#include "platform/modal_result.h"
#include "qt_app.h"
#include "window_keys.h"

namespace {

QColor pixel(TXiButton& b, int x, int y) { return b.grab().toImage().pixelColor(x, y); }

// The colour of gradient line y of a face H pixels high.
QColor gradientAt(QColor face, QColor grad, int y, int H) {
  auto c = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * double(y) / H)); };
  return QColor(c(face.red(), grad.red()), c(face.green(), grad.green()), c(face.blue(), grad.blue()));
}

TEST(XiButton, NeoDesertFaceRunsFromFaceToGradientColour) {
  qbtest::qtApp();
  TXiButton b;
  ASSERT_EQ(b.size(), QSize(75, 25));
  // 2 below the top edge lines, the middle, and just above the bottom edge lines; x clear of the
  // edges and of the focus rectangle.
  EXPECT_EQ(pixel(b, 10, 12), QColor(255, 214, 129));
  for (int y : {2, 12, 22})
    EXPECT_EQ(pixel(b, 10, y), gradientAt(QColor(255, 236, 198), QColor(255, 190, 55), y, 25)) << y;
  EXPECT_EQ(pixel(b, 0, 0), QColor(128, 86, 0));     // border
  EXPECT_EQ(pixel(b, 74, 24), QColor(128, 86, 0));
  EXPECT_EQ(pixel(b, 1, 5), QColor(255, 231, 185));  // light edge, left
  EXPECT_EQ(pixel(b, 40, 1), QColor(255, 231, 185)); // light edge, top
  EXPECT_EQ(pixel(b, 73, 5), QColor(232, 156, 0));   // dark edge, right
  EXPECT_EQ(pixel(b, 40, 23), QColor(232, 156, 0));  // dark edge, bottom

  b.setCtl3D(false);
  EXPECT_EQ(pixel(b, 1, 12), gradientAt(QColor(255, 236, 198), QColor(255, 190, 55), 12, 25));
}

TEST(XiButton, SchemesAndStates) {
  qbtest::qtApp();
  TXiButton b;
  b.setColorScheme(csSky);  // no gradient: a flat face
  EXPECT_FALSE(b.gradient());
  EXPECT_EQ(pixel(b, 10, 5), QColor(193, 224, 255));
  EXPECT_EQ(pixel(b, 10, 20), QColor(193, 224, 255));
  b.setColorScheme(csNeoDesert);
  b.setEnabled(false);  // the disabled set, whatever the state
  EXPECT_EQ(pixel(b, 10, 0 + 12), gradientAt(QColor(128, 128, 128), QColor(192, 192, 192), 12, 25));
  b.setEnabled(true);

  QWidget window;  // the focus rectangle needs the focus, so a shown window
  TXiButton* focused = new TXiButton(&window);
  focused->setColorScheme(csNeoDesert);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  focused->setFocus();
  EXPECT_EQ(pixel(*focused, 3, 12), QColor(255, 128, 64));   // left side of the rectangle (3, 3, W-3, H-3)
  EXPECT_EQ(pixel(*focused, 71, 21), QColor(255, 128, 64));  // its bottom-right corner pixel
  EXPECT_NE(pixel(*focused, 72, 22), QColor(255, 128, 64));
  focused->clearFocus();
  EXPECT_NE(pixel(*focused, 3, 12), QColor(255, 128, 64));
}

TEST(XiButton, WritingOneColourMakesTheSchemeCustomAndKeepsTheRest) {
  qbtest::qtApp();
  TXiButton b;
  b.setColorScheme(csNeoSky);
  const QColor dark = b.color(TXiButton::ColorDark);
  b.setColor(TXiButton::ColorFace, QColor(1, 2, 3));
  EXPECT_EQ(b.colorScheme(), csCustom);
  EXPECT_EQ(b.color(TXiButton::ColorFace), QColor(1, 2, 3));
  EXPECT_EQ(b.color(TXiButton::ColorDark), dark);
  EXPECT_EQ(b.color(TXiButton::ColorGrad), QColor(108, 182, 255));
  b.setColorScheme(csCustom);  // changes no colour
  EXPECT_EQ(b.color(TXiButton::ColorFace), QColor(1, 2, 3));
  // a classic scheme leaves the gradient ends as they were
  b.setColorScheme(csGrass);
  EXPECT_EQ(b.color(TXiButton::ColorFace), QColor(183, 235, 152));
  EXPECT_EQ(b.color(TXiButton::ColorGrad), QColor(108, 182, 255));
  EXPECT_EQ(b.color(TXiButton::ColorFocusRect), QColor(33, 164, 0));
}

TEST(XiButton, OnlyTheFirstGlyphIsDrawnCentredWithoutCaption) {
  qbtest::qtApp();
  QImage glyph(20, 10, QImage::Format_RGB32);
  glyph.fill(QColor(0, 0, 255));                                   // second image: blue
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) glyph.setPixelColor(x, y, QColor(0, 200, 0));  // first: green
  glyph.setPixelColor(0, 0, QColor(255, 0, 255));                  // transparent key colour
  TXiButton b;
  b.setColorScheme(csSky);
  b.setGlyph(glyph);  // NumGlyphs 2 by default
  for (bool enabled : {true, false}) {
    b.setEnabled(enabled);
    const QImage img = b.grab().toImage();
    // gw 10, gh 10: gx = 75/2 - 5 = 32, gy = (25 - 10)/2 = 7
    EXPECT_EQ(img.pixelColor(33, 8), QColor(0, 200, 0));
    EXPECT_EQ(img.pixelColor(41, 16), QColor(0, 200, 0));
    EXPECT_EQ(img.pixelColor(42, 12), enabled ? QColor(193, 224, 255) : QColor(226, 226, 226));
    EXPECT_NE(img.pixelColor(32, 7), QColor(255, 0, 255));
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ASSERT_NE(img.pixelColor(x, y), QColor(0, 0, 255)) << x << "," << y;
  }
}

class FormWithButton : public qb::Form {
 public:
  FormWithButton() {
    button = new TXiButton("是 F4 (&Y)", this);
    button->move(10, 10);
    button->setModalResult(qb::mrOk);
  }
  TXiButton* button;
};

TEST(XiButton, ClicksByMouseKeysAndAcceleratorSetTheModalResult) {
  qbtest::qtApp();
  FormWithButton form;
  QSignalSpy clicks(form.button, &TXiButton::clicked);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  // released outside: no click
  QTest::mousePress(form.button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(form.button->drawState(), 2);
  QTest::mouseRelease(form.button, Qt::LeftButton, {}, QPoint(120, 5));
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.button->drawState(), 0);

  QTest::mouseClick(form.button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.modalResult(), qb::mrOk);

  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.button->setFocus();
  QTest::keyClick(form.button, Qt::Key_Return);  // Enter clicks once
  EXPECT_EQ(clicks.count(), 2);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.button->setFocus();
  QTest::keyClick(form.button, Qt::Key_Return, Qt::ShiftModifier);  // so does Shift+Enter
  EXPECT_EQ(clicks.count(), 3);
  EXPECT_FALSE(form.isVisible());
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.button->setFocus();
  QTest::keyPress(form.button, Qt::Key_Space);
  EXPECT_EQ(form.button->drawState(), 2);
  EXPECT_EQ(clicks.count(), 3);
  QTest::keyRelease(form.button, Qt::Key_Space);
  EXPECT_EQ(clicks.count(), 4);

  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_Y, Qt::AltModifier);  // the caption's accelerator
  EXPECT_EQ(clicks.count(), 5);
  form.button->setEnabled(false);
  form.show();
  QTest::keyClick(&form, Qt::Key_Y, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 5);
}

// A held key clicks no button: not its Enter, its Space, its Esc as the window's cancel button, nor
// its caption's accelerator, not even as it is let go. A fresh press does.
TEST(XiButton, HeldKeysDoNotClick) {
  qbtest::qtApp();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"Return", Qt::Key_Return, {}},
              {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
              {"Esc", Qt::Key_Escape, {}},
              {"Space", Qt::Key_Space, {}},
              {"accelerator", Qt::Key_Y, Qt::AltModifier}};
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(k.name) + " held as " + qbtest::heldAsName(how));
      FormWithButton form;
      form.button->setCancel(true);
      QSignalSpy clicks(form.button, &TXiButton::clicked);
      form.show();
      form.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
      form.button->setFocus();
      qbtest::holdKey(k.key, k.modifiers, how);
      qbtest::letGo(k.key, k.modifiers);
      EXPECT_EQ(clicks.count(), 0);
      EXPECT_TRUE(form.isVisible());
      qbtest::pressKey(k.key, k.modifiers);
      EXPECT_EQ(clicks.count(), 1);
      EXPECT_FALSE(form.isVisible());
      EXPECT_EQ(form.modalResult(), qb::mrOk);
    }
  }
}

// Space pressed on the button and held clicks it once, not at every repeat; the next press clicks
// again.
TEST(XiButton, AHeldSpaceClicksOncePerPress) {
  qbtest::qtApp();
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    SCOPED_TRACE(std::string("Space held as ") + qbtest::heldAsName(how));
    FormWithButton form;
    form.button->setModalResult(qb::mrNone);  // the window stays to be clicked again
    QSignalSpy clicks(form.button, &TXiButton::clicked);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.button->setFocus();
    qbtest::pressDown(Qt::Key_Space);
    qbtest::holdKey(Qt::Key_Space, {}, how);
    qbtest::letGo(Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(form.button->drawState(), 0);
    qbtest::pressKey(Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(form.isVisible());
  }
}

TEST(XiButton, HotTrackingUnderTheMouse) {
  qbtest::qtApp();
  QWidget window;
  window.resize(200, 100);
  auto* b = new TXiButton("hot", &window);
  b->move(50, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseMove(&window, QPoint(5, 5));
  QTest::mouseMove(b, QPoint(10, 10));
  QTRY_COMPARE(b->drawState(), 1);
  EXPECT_EQ(pixel(*b, 10, 12), gradientAt(QColor(255, 231, 179), QColor(255, 255, 255), 12, 25));
  QTest::mouseMove(&window, QPoint(5, 5));
  QTRY_COMPARE(b->drawState(), 0);
  b->setHotTrack(false);
  QTest::mouseMove(b, QPoint(10, 10));
  QCoreApplication::processEvents();
  EXPECT_EQ(b->drawState(), 0);
}

TEST(XiButton, FollowsItsAction) {
  qbtest::qtApp();
  QWidget w;
  QAction action("儲存 F4", &w);
  int triggered = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
  TXiButton b(&w);
  b.setAction(&action);
  EXPECT_EQ(b.caption(), "儲存 F4");
  b.click();
  EXPECT_EQ(triggered, 1);
  action.setEnabled(false);
  EXPECT_FALSE(b.isEnabled());
  action.setText("關閉 Esc");
  EXPECT_EQ(b.caption(), "關閉 Esc");

  // a caption the button was given after the action is its own: later changes of the action
  // (enabled state, caption) leave it
  b.setCaption("確定");
  action.setEnabled(true);
  EXPECT_TRUE(b.isEnabled());
  EXPECT_EQ(b.caption(), "確定");
  action.setText("儲存 F4");
  EXPECT_EQ(b.caption(), "確定");
  // a new action gives its caption again, and shows the button its old action hid
  action.setVisible(false);
  EXPECT_TRUE(b.isHidden());
  QAction other("取消 Esc", &w);
  b.setAction(&other);
  EXPECT_EQ(b.caption(), "取消 Esc");
  EXPECT_FALSE(b.isHidden());
  b.click();
  EXPECT_EQ(triggered, 1);
}

}  // namespace
