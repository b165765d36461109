#pragma once
// The application object for tests that need Qt widgets: qbtest::qtApp() makes the program's
// qb::Application once per test process (ctest runs every case in a process of its own) and
// keeps it for the rest of the process. Call it first in a test or fixture that uses widgets.
//
// It also makes the default seam one that refuses every question, modal window, shell open and exit with a
// test failure (answering no/cancel), so that a test that forgot its qbtest::UiScript fails at
// once instead of waiting for a user who never comes. The clock and the random generator stay
// the system's until a UiScript takes over. As the program's entry does, the database's clock
// (dbDateTime::now) is made the seam's.

#include <gtest/gtest.h>

#include "engine286/date_time.h"

#include <QDialog>

#include "platform/application.h"
#include "platform/desktop_seam.h"
#include "platform/modal_result.h"
#include "qt_print.h"

namespace qbtest {

class NoQuestionsSeam : public qb::DesktopSeam {
 public:
  void message(const QString& text, QWidget*) override { refuse("message", text); }
  bool yesNo(const QString& text, QWidget*, bool) override { return refuse("yes/no question", text); }
  bool warning(const QString& text, QWidget*, bool) override { return refuse("warning", text); }
  int choose(const QString& text, const QStringList&, QWidget*) override { return refuse("choice", text) ? 0 : -1; }
  bool inputText(const QString& prompt, QString&, QWidget*, bool) override { return refuse("text input", prompt); }
  bool keypad(QString& text, QWidget*) override { return refuse("keypad", text); }
  bool chooseFolder(QString& folder, QWidget*) override { return refuse("folder choice", folder); }
  bool chooseFile(qb::FileChoice& choice, QWidget*) override { return refuse("file choice", choice.title); }
  bool chooseFont(qb::FontChoice& choice, QWidget*) override { return refuse("font choice", choice.face); }
  void showException(const QString& text) override { refuse("exception box", text); }
  int runModal(QDialog& window) override {
    refuse("modal window", QString::fromLatin1(window.metaObject()->className()));
    window.setResult(qb::mrCancel);
    return qb::mrCancel;
  }
  bool shellOpen(const QUrl& target, QWidget*) override { return refuse("shell open", target.toString()); }
  bool startDetached(const QString& program) override { return refuse("program start", program); }
  void beep() override {}
  void exitProcess(int code) override {
    refuse("process exit", QString::number(code));
    throw qb::ProcessExit{code};
  }

 private:
  static bool refuse(const char* what, const QString& text) {
    ADD_FAILURE() << "a " << what << " without a UI script: " << text.toStdString();
    return false;
  }
};

inline qb::Application& qtApp() {
  static int argc = 1;
  static char name[] = "qbtest";
  static char* argv[] = {name, nullptr};
  static qb::Application* app = [] {
    auto* a = new qb::Application(argc, argv);  // lives until the process ends
    static NoQuestionsSeam refuseAll;
    qb::setDefaultSeam(&refuseAll);
    dbDateTime::setClock([] { return static_cast<std::time_t>(qb::seam().nowStamp()); });
    return a;
  }();
  return *app;
}

}  // namespace qbtest
