#pragma once
// The program's seam: the desktop seam with the program's own dialog windows for messages,
// questions, questions with choices, warnings, text input, the keypad and the folder chooser. The program entry installs
// it once:
//
//   qb::Application app(argc, argv);
//   ShellSeam seam;
//   qb::installSeam(&seam);
//
// Every dialog is built with the caller as owner, run through runModal() and deleted when it
// closes.

#include "platform/desktop_seam.h"

class ShellSeam : public qb::DesktopSeam {
 public:
  void message(const QString& text, QWidget* owner) override;
  bool yesNo(const QString& text, QWidget* owner, bool focusYes) override;
  bool warning(const QString& text, QWidget* owner, bool withConfirm) override;
  int choose(const QString& text, const QStringList& choices, QWidget* owner) override;
  bool inputText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) override;
  bool keypad(QString& text, QWidget* owner) override;
  bool chooseFolder(QString& folder, QWidget* owner) override;
};
