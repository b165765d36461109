#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "controls/al_edit.h"
#include "qt_app.h"

namespace {

QColor base(const TALEdit& e) { return e.palette().color(QPalette::Base); }

// Three fields in a shown, active window.
struct Fields : QWidget {
  TALEdit* a = new TALEdit(this);
  TALEdit* b = new TALEdit(this);
  TALEdit* c = new TALEdit(this);
  Fields() {
    a->move(0, 0);
    b->move(0, 30);
    c->move(0, 60);
    setTabOrder(a, b);
    setTabOrder(b, c);
    show();
    activateWindow();
  }
};

TEST(ALEdit, PasteAndAssignmentDropLineBreaks) {
  qbtest::qtApp();
  Fields w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.a->setFocus();
  QApplication::clipboard()->setText("12\r\n34");
  QTest::keyClick(w.a, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.a->text(), "1234");
  EXPECT_EQ(QApplication::clipboard()->text(), "1234");

  w.b->setText("line1\nline2\r");
  EXPECT_EQ(w.b->text(), "line1line2");
  w.b->insert("x\r\ny");
  EXPECT_EQ(w.b->text(), "line1line2xy");
}

TEST(ALEdit, TabbingInSelectsAllAndColoursLeavingRestores) {
  qbtest::qtApp();
  Fields w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.b->setText("hello");
  w.b->setColor(QColor(10, 20, 30));
  QSignalSpy entered(w.b, &TALEdit::entered), exited(w.b, &TALEdit::exited);
  w.a->setFocus();
  QTest::keyClick(w.a, Qt::Key_Tab);
  ASSERT_TRUE(w.b->hasFocus());
  EXPECT_EQ(w.b->selectedText(), "hello");
  EXPECT_EQ(base(*w.b), QColor(237, 240, 125));
  EXPECT_EQ(w.b->color(), QColor(10, 20, 30));  // the colour it goes back to
  EXPECT_EQ(entered.count(), 1);
  QTest::keyClick(w.b, Qt::Key_Tab);
  ASSERT_TRUE(w.c->hasFocus());
  EXPECT_EQ(base(*w.b), QColor(10, 20, 30));
  EXPECT_EQ(exited.count(), 1);
}

// A window that focuses its first field as it shows focuses it again when it is activated, with no
// focus-out between: the field still goes back to its own colour when it is left.
TEST(ALEdit, ASecondFocusInWithoutLeavingKeepsTheColourToGoBackTo) {
  qbtest::qtApp();
  Fields w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.b->setColor(QColor(10, 20, 30));
  QSignalSpy entered(w.b, &TALEdit::entered);
  w.b->setFocus();
  ASSERT_TRUE(w.b->hasFocus());
  QFocusEvent again(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(w.b, &again);
  EXPECT_EQ(entered.count(), 1);
  w.c->setFocus();
  EXPECT_EQ(base(*w.b), QColor(10, 20, 30));
}

TEST(ALEdit, ReadOnlyFieldIgnoresTheFocus) {
  qbtest::qtApp();
  Fields w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.b->setReadOnly(true);
  w.b->setText("fixed");
  const QColor before = base(*w.b);
  QSignalSpy entered(w.b, &TALEdit::entered), exited(w.b, &TALEdit::exited);
  QTest::mouseClick(w.b, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(w.b->hasFocus());
  EXPECT_EQ(base(*w.b), before);
  EXPECT_TRUE(w.b->selectedText().isEmpty());
  w.c->setFocus();
  EXPECT_EQ(entered.count(), 0);
  EXPECT_EQ(exited.count(), 0);
}

TEST(ALEdit, EnterMovesOnUnlessAHandlerTakesIt) {
  qbtest::qtApp();
  Fields w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.a->setFocus();
  QTest::keyClick(w.a, Qt::Key_Return);
  EXPECT_TRUE(w.a->hasFocus());  // the move is posted, after the key
  QTRY_VERIFY(w.b->hasFocus());

  int downs = 0;
  w.b->setKeyDownHandler([&](int&, Qt::KeyboardModifiers) { ++downs; });
  QTest::keyClick(w.b, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.b->hasFocus());  // consumed, the focus stays
  EXPECT_EQ(downs, 1);

  QString seen;
  w.c->setKeyPressHandler([&](QChar& k) {
    seen += k;
    if (k == 'x') k = QChar();  // swallowed
  });
  w.c->setFocus();
  QTest::keyClicks(w.c, "axb");
  QTest::keyClick(w.c, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, "axb\r");
  EXPECT_EQ(w.c->text(), "ab");
  EXPECT_TRUE(w.c->hasFocus());

  int swallowed = 0;
  w.a->setKeyDownHandler([&](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Q) key = 0, ++swallowed;
  });
  w.a->setText("");
  w.a->setFocus();
  QTest::keyClicks(w.a, "pqr");
  EXPECT_EQ(w.a->text(), "pr");
  EXPECT_EQ(swallowed, 1);
}

TEST(ALEdit, RightAlignmentSurvivesFontChangeAndResize) {
  qbtest::qtApp();
  Fields w;
  w.a->setTextAlignment(Qt::AlignRight);
  QSignalSpy painted(w.a, &TALEdit::painted);
  QFont f = w.a->font();
  f.setPointSize(f.pointSize() + 6);
  w.a->setFont(f);
  w.a->resize(200, 40);
  EXPECT_EQ(w.a->textAlignment(), Qt::AlignRight);
  EXPECT_GE(painted.count(), 1);
}

TEST(ALEdit, UpperCaseFieldCapitalisesAsciiOnly) {
  qbtest::qtApp();
  TALEdit e;
  e.setCharCase(TALEdit::ecUpperCase);
  e.setText(QString::fromUtf8("abc資料é"));
  EXPECT_EQ(e.text(), QString::fromUtf8("ABC資料é"));
}

// The contrast ratio of two colours (1 for the same colour, 21 for black on white).
double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A field that cannot be edited shows a value to read (the product editor's 現存量 on silver, read-only
// and disabled when a product is changed; its 期初存量, disabled; the grey fields of the partner and
// purchase editors): its text stands out from its background, in the palette and on screen.
TEST(ALEdit, AFieldThatCannotBeEditedStaysLegibleOnItsGrey) {
  qbtest::qtApp();
  const QColor backgrounds[] = {QColor(Qt::lightGray), QColor(0xE0, 0xE0, 0xE0), QColor(Qt::white)};
  for (const QColor& back : backgrounds) {
    for (const bool readOnly : {true, false}) {
      for (const bool enabled : {true, false}) {
        if (!readOnly && enabled) continue;  // an ordinary field
        SCOPED_TRACE(back.name().toStdString() + (readOnly ? " read-only" : "") + (enabled ? " enabled" : " disabled"));
        QWidget w;
        auto* e = new TALEdit(&w);
        e->setGeometry(0, 0, 120, 24);
        e->setReadOnly(readOnly);
        e->setColor(back);
        e->setText("0123");
        e->setEnabled(enabled);
        w.resize(140, 30);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
        EXPECT_GE(contrast(e->palette().color(group, QPalette::Text), e->palette().color(group, QPalette::Base)), 7.0);
        const QImage shot = e->grab().toImage();
        QColor ink = back;
        for (int x = 3; x < shot.width() - 3; ++x)
          for (int y = 3; y < shot.height() - 3; ++y)
            if (shot.pixelColor(x, y).lightness() < ink.lightness()) ink = shot.pixelColor(x, y);
        EXPECT_GE(contrast(ink, back), 7.0) << "the darkest ink " << ink.name().toStdString();
      }
    }
  }
}

}  // namespace
