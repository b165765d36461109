#pragma once
// The scripted answerer of the platform seam for GoogleTest. Declare one in a test (or a
// fixture); it is installed while it lives. Every question a window asks must be scripted in
// order; an unexpected question and, at the end, an unused answer fail the test.
//
//   qbtest::UiScript ui;
//   ui.expectYesNo("關閉系統?", false);
//   form.exitActionExecute();
//
// See platform/scripted_seam.h for the script and the observations (shell opens, beeps, clock,
// random draws, process exit).

#include <gtest/gtest.h>

#include "platform/scripted_seam.h"
#include "qt_print.h"

namespace qbtest {

class UiScript : public qb::ScriptedSeam {
 public:
  UiScript() : qb::ScriptedSeam([](const std::string& what) { ADD_FAILURE() << "UI script: " << what; }), scope_(*this) {}
  ~UiScript() override { reportUnused(); }

 private:
  qb::SeamScope scope_;
};

}  // namespace qbtest
