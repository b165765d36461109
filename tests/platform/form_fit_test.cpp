// A window fitting the room that the screen leaves once the window manager's frame is counted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

#include "platform/form.h"
#include "qt_app.h"

namespace {

// A window built as the program's editors are: fields in a column, a row of buttons at its foot.
struct Editor {
  // A form built like the program's editors. fieldsHeight sets the least height of its field
  // column, so a test can make that column too tall to fit the room.
  qb::Form form;
  QLineEdit* first;
  QLineEdit* hidden;
  QPushButton* save;
  explicit Editor(int fieldsHeight) {
    auto* column = new QVBoxLayout(&form);
    first = new QLineEdit(&form);
    column->addWidget(first);
    auto* tall = new QWidget(&form);
    tall->setMinimumHeight(fieldsHeight);
    // Stretch 1 lets this widget take up any spare height, so the window can shrink down to its
    // least height.
    column->addWidget(tall, 1);
    // A hidden control that must stay hidden once the fields are moved into a scroll area.
    hidden = new QLineEdit(&form);
    hidden->hide();
    column->addWidget(hidden);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save = new QPushButton("儲存 F4", &form);
    buttons->addWidget(save);
    column->addLayout(buttons);
    column->addStretch();
    // 800 x 600 is only the starting size. Each case resizes the form to its own design size
    // before showing it.
    form.resize(800, 600);
  }
};

QScrollArea* scrollOf(QWidget& window) { return window.findChild<QScrollArea*>(); }

// The controls that Tab visits, in order.
std::vector<QWidget*> tabOrder(QWidget& window) {
  std::vector<QWidget*> order;
  // Walks the focus chain from the window round to itself and keeps only the widgets that take Tab
  // focus, in the order Tab reaches them.
  for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
  return order;
}

// Where `w` shows in its window, clipped by the scroll area it may lie in.
bool inView(QWidget* w, QWidget& window) {
  QRect seen(w->mapTo(&window, QPoint(0, 0)), w->size());
  // Clips the widget's rectangle by each ancestor up to the window. A widget scrolled out of sight
  // then comes out smaller than its own size.
  for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
    seen &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
  return seen.size() == w->size() && window.rect().contains(seen);
}

TEST(FormFit, AWindowLargerThanTheRoomShrinksToItAndScrollsOnlyWhatCannotShrink) {
  qbtest::qtApp();
  // Room for the window's client area: a screen of 800 x 600 less a 20 pixel title bar and one
  // pixel edges on each side.
  const QRect room(1, 20, 798, 575);  // 800 x 600 less a title bar of 20 and thin edges
  struct Case {
    const char* name;
    int fieldsHeight;
    QSize design;
    bool scrolls;
  } cases[] = {
      {"fits", 100, QSize(600, 400), false},
      {"larger, shrinks", 100, QSize(951, 706), false},
      {"least size beyond the room", 700, QSize(800, 600), true},
  };
  for (const Case& c : cases) {
    Editor e(c.fieldsHeight);
    e.first->setFocus();
    e.form.resize(c.design);
    // Centres the form on the room, so a design that fits begins inside the room and must not be
    // moved by fitInto.
    e.form.move(room.center() - e.form.rect().center());
    e.form.show();
    QApplication::processEvents();
    const QRect before = e.form.geometry();
    const std::vector<QWidget*> tabs = tabOrder(e.form);
    e.form.fitInto(room);
    QApplication::processEvents();
    EXPECT_TRUE(room.contains(e.form.geometry())) << c.name;
    // A window that already fits keeps its exact place and size, even after fitInto runs.
    if (room.contains(before)) {
      EXPECT_EQ(e.form.geometry(), before) << c.name << ": a window that fits stays";
    }
    if (!c.scrolls) {
      // Without scrolling, the size is the design size clamped to the room, e.g. 951 x 706 becomes
      // 798 x 575.
      EXPECT_EQ(e.form.size(), before.size().boundedTo(room.size())) << c.name;
    }
    // A scroll area appears only when the least size is taller than the room, as with 700 px of
    // fields against 575.
    ASSERT_EQ(scrollOf(e.form) != nullptr, c.scrolls) << c.name;
    EXPECT_TRUE(inView(e.save, e.form)) << c.name << ": the buttons at the foot stay in view";
    if (c.scrolls) {
      // The button row stays outside the scroll area, so Save stays visible, while the fields
      // scroll inside it.
      EXPECT_FALSE(scrollOf(e.form)->isAncestorOf(e.save)) << c.name;
      EXPECT_TRUE(scrollOf(e.form)->isAncestorOf(e.first)) << c.name;
      EXPECT_TRUE(e.first->isVisible()) << c.name;
      EXPECT_EQ(e.form.focusWidget(), e.first) << c.name << ": the control with the focus keeps it";
      EXPECT_EQ(tabOrder(e.form), tabs) << c.name << ": Tab visits the controls in their order";
      EXPECT_TRUE(e.hidden->isHidden()) << c.name << ": a control hidden by the window stays hidden";
    }
  }
}

TEST(FormFit, AFixedSizeWindowOfPlacedControlsScrollsThemInTheRoom) {
  qbtest::qtApp();
  qb::Form form;
  // A fixed size cannot shrink, so fitInto has to move the placed controls into a scroll area.
  // Each control keeps its own geometry there.
  form.setFixedSize(800, 600);
  auto* save = new QPushButton("確定 F4", &form);
  save->setGeometry(640, 540, 140, 45);
  form.show();
  QApplication::processEvents();
  const QRect room(1, 20, 798, 575);
  form.fitInto(room);
  QApplication::processEvents();
  EXPECT_TRUE(room.contains(form.geometry()));
  ASSERT_NE(scrollOf(form), nullptr);
  EXPECT_TRUE(scrollOf(form)->isAncestorOf(save));
  EXPECT_EQ(save->geometry(), QRect(640, 540, 140, 45)) << "placed where the window placed it";
  scrollOf(form)->ensureWidgetVisible(save);
  EXPECT_TRUE(inView(save, form)) << "reached by scrolling";
}

TEST(FormFit, AMaximisedWindowGetsALeastSizeWithinTheRoom) {
  qbtest::qtApp();
  // A maximised window loses only its title bar, which leaves a room of 800 x 581.
  const QRect room(0, 19, 800, 581);  // a maximised window's title bar alone
  for (int fieldsHeight : {100, 700}) {
    Editor e(fieldsHeight);
    e.form.setWindowState(Qt::WindowMaximized);
    e.form.show();
    QApplication::processEvents();
    e.form.fitInto(room);
    EXPECT_LE(e.form.minimumSize().height(), room.height()) << fieldsHeight;
    // The test expects a scroll area exactly when the fields' least height is greater than 581, so
    // 700 scrolls and 100 does not, while the window stays maximised.
    EXPECT_EQ(scrollOf(e.form) != nullptr, fieldsHeight > room.height()) << fieldsHeight;
    EXPECT_TRUE(e.form.windowState() & Qt::WindowMaximized) << "the window manager places it";
  }
}

}  // namespace
