// The main of every test program: the environment the tests are written for, whoever starts the
// program (CTest, a shell, a debugger or an IDE). Dates are Taipei's; windows go to Qt's offscreen
// platform unless another one is asked for; the locale is C.UTF-8 unless LC_ALL names one (the
// number-format tests run once more under a comma locale that way).

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // as the program does at start-up
  setenv("TZ", "Asia/Taipei", 1);
  tzset();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
