// A button goes with its action's visibility by one rule, whichever way it is bound: a TXiButton
// on its action, or a plain button wired by followAction.

#include "shell/kit/action_button.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <functional>
#include <memory>

#include "controls/xi_button.h"
#include "qt_app.h"

namespace {

// Each step is one change to the action or to the button, made before the next check;
// ActionChangesOtherwise only flips the enabled state, so the action's visibility stays as it was.
enum class Step { ActionHides, ActionShows, ActionChangesOtherwise, ButtonHides, ButtonShows };

TEST(ActionButton, AButtonGoesWithItsActionsVisibilityAndKeepsItsOwnHideOrShowUntilThen) {
  qbtest::qtApp();
  using S = Step;
  struct Case {
    const char* what;
    bool window;         // the button is a window on its own
    bool actionHidden;   // before the button is bound
    // Each step is paired with the isHidden() value the button must report right after that step.
    std::vector<std::pair<Step, bool>> steps;  // each with the button hidden after it
  } cases[] = {
      {"hidden with the action, shown again with it", false, false,
       {{S::ActionHides, true}, {S::ActionShows, false}}},
      {"bound to a hidden action", false, true, {{S::ActionChangesOtherwise, true}, {S::ActionShows, false}}},
      {"its own hide stays until the action's visibility changes", false, false,
       {{S::ButtonHides, true}, {S::ActionChangesOtherwise, true}, {S::ActionHides, true}, {S::ActionShows, false}}},
      {"its own show stays until the action's visibility changes", false, false,
       {{S::ActionHides, true}, {S::ButtonShows, false}, {S::ActionChangesOtherwise, false}, {S::ActionShows, false},
        {S::ActionHides, true}}},
      {"a window on its own is never shown by its action", true, false,
       {{S::ActionHides, true}, {S::ActionShows, true}}},
  };
  // Both binders make the button under the given parent, or with no parent for a window, and bind
  // it to the action; every case runs through both, so the two bindings must behave alike.
  const std::pair<const char*, std::function<QWidget*(QAction*, QWidget*)>> binders[] = {
      {"TXiButton", [](QAction* a, QWidget* parent) {
         auto* b = new TXiButton(parent);
         b->setAction(a);
         return b;
       }},
      {"followAction", [](QAction* a, QWidget* parent) {
         auto* b = new QPushButton(parent);
         qb::kit::followAction(b, a);
         return b;
       }},
  };
  for (const auto& [binding, bind] : binders)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(binding) + ": " + c.what);
      QWidget parent;
      QAction action("儲存 F4", &parent);
      action.setVisible(!c.actionHidden);
      // A null parent makes the button a top-level window, which Qt keeps hidden until it is
      // shown, so it starts hidden even beside a visible action.
      const std::unique_ptr<QWidget> button(bind(&action, c.window ? nullptr : &parent));
      // Right after binding, the button is hidden if the action was hidden beforehand or if the
      // button is a window of its own.
      EXPECT_EQ(button->isHidden(), c.actionHidden || c.window);
      for (const auto& [step, hidden] : c.steps) {
        switch (step) {
          case S::ActionHides: action.setVisible(false); break;
          case S::ActionShows: action.setVisible(true); break;
          // Toggling enabled changes the action without touching its visibility, which checks that
          // only a change of visibility overrides the button's own hide or show.
          case S::ActionChangesOtherwise: action.setEnabled(!action.isEnabled()); break;
          case S::ButtonHides: button->hide(); break;
          case S::ButtonShows: button->show(); break;
        }
        // The step is printed as a number so a failure names which step went wrong.
        EXPECT_EQ(button->isHidden(), hidden) << static_cast<int>(step);
      }
    }
}

}  // namespace
