#pragma once
// The application object for tests that need Qt widgets: qbtest::qtApp() makes the program's
// qb::Application once per test process (ctest runs every case in a process of its own) and
// keeps it for the rest of the process. Call it first in a test or fixture that uses widgets.

#include "platform/application.h"
#include "qt_print.h"

namespace qbtest {

inline qb::Application& qtApp() {
  static int argc = 1;
  static char name[] = "qbtest";
  static char* argv[] = {name, nullptr};
  static qb::Application* app = new qb::Application(argc, argv);  // lives until the process ends
  return *app;
}

}  // namespace qbtest
