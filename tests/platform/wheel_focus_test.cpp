// The mouse wheel over a list, a number box or a date box changes it only while it has the focus;
// otherwise it scrolls the window that holds it. Real wheel events, delivered as the window
// system delivers them: spontaneous, to the window, which passes them to the control under the
// pointer and on to its parents.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/form.h"
#include "qt_app.h"

namespace {

// One notch of the wheel rolled towards the user, over the middle of `target`.
void rollDown(QWidget* target) {
  QWidget* top = target->window();
  const QPoint local = target->rect().center();
  const QPointF inWindow = target->mapTo(top, local);
  QWheelEvent wheel(inWindow, target->mapToGlobal(QPointF(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  ASSERT_NE(top->windowHandle(), nullptr);
  qApp->notify(top->windowHandle(), &wheel);
}

struct ControlCase {
  const char* name;
  std::function<QWidget*()> make;
  std::function<QString(QWidget*)> value;
};

const ControlCase kControls[] = {
    {"drop-down list",
     [] {
       auto* box = new QComboBox;
       box->addItems({QStringLiteral("KITCHEN"), QStringLiteral("PDF"), QStringLiteral("BAR")});
       return box;
     },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    {"number box",
     [] {
       auto* box = new QSpinBox;
       box->setRange(0, 100);
       box->setValue(50);
       return box;
     },
     [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
    {"date box",
     [] { return new QDateEdit(QDate(2024, 3, 15)); },
     [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
};

// A window taller than its room, so that it scrolls, with the control near its top.
struct Scrolled {
  std::unique_ptr<QWidget> window;
  QScrollArea* scroll = nullptr;
  QWidget* control = nullptr;
};

// The window's first field takes the focus when it shows; the control comes after it.
void fillColumn(QVBoxLayout* column, QWidget* control) {
  column->addWidget(new QLineEdit);
  column->addWidget(control);
  for (int n = 0; n < 30; ++n) column->addWidget(new QLabel(QStringLiteral("第 %1 行").arg(n)));
}

struct HolderCase {
  const char* name;
  std::function<Scrolled(QWidget* control)> make;
};

const HolderCase kHolders[] = {
    {"window that scrolls",
     [](QWidget* control) {
       auto form = std::make_unique<qb::Form>();
       auto* column = new QVBoxLayout(form.get());
       fillColumn(column, control);
       column->addWidget(new QLabel(QStringLiteral("確定 取消")));  // the foot stays below the scroll area
       form->fitInto(QRect(0, 0, 360, 240));
       Scrolled s{nullptr, form->findChild<QScrollArea*>("formScroll"), control};
       s.window = std::move(form);
       return s;
     }},
    {"scroll area",
     [](QWidget* control) {
       auto area = std::make_unique<QScrollArea>();
       auto* body = new QWidget;
       fillColumn(new QVBoxLayout(body), control);
       area->setWidget(body);
       area->resize(360, 240);
       Scrolled s{nullptr, area.get(), control};
       s.window = std::move(area);
       return s;
     }},
};

TEST(WheelFocus, ChangesOnlyTheFocusedControlAndOtherwiseScrollsTheWindow) {
  qbtest::qtApp();
  for (const HolderCase& holder : kHolders) {
    for (const ControlCase& c : kControls) {
      SCOPED_TRACE(std::string(holder.name) + ", " + c.name);
      Scrolled s = holder.make(c.make());
      ASSERT_NE(s.scroll, nullptr) << "the window does not scroll";
      s.window->show();
      QApplication::setActiveWindow(s.window.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
      QScrollBar* bar = s.scroll->verticalScrollBar();
      ASSERT_GT(bar->maximum(), 0);
      ASSERT_EQ(bar->value(), 0);
      ASSERT_FALSE(s.control->hasFocus());
      const QString before = c.value(s.control);

      rollDown(s.control);
      EXPECT_EQ(c.value(s.control), before) << "the wheel changed a control without the focus";
      EXPECT_FALSE(s.control->hasFocus()) << "the wheel gave the control the focus";
      EXPECT_GT(bar->value(), 0) << "the window did not scroll";

      // Once the user has picked the control, the wheel is its own.
      bar->setValue(0);
      s.control->setFocus(Qt::MouseFocusReason);
      ASSERT_TRUE(s.control->hasFocus());
      rollDown(s.control);
      EXPECT_NE(c.value(s.control), before) << "the wheel did not change the focused control";
      EXPECT_EQ(bar->value(), 0) << "the window scrolled under the focused control";
    }
  }
}

}  // namespace
