#pragma once
// The production seam: real windows, the desktop shell, the system clock and a random
// generator seeded from the clock. The dialogs here are Qt's standard boxes; the shell installs
// a subclass that shows the program's own dialog windows instead.

#include <random>

#include "platform/seam.h"

namespace qb {

class DesktopSeam : public Seam {
 public:
  DesktopSeam();

  void message(const QString& text, QWidget* owner) override;
  bool yesNo(const QString& text, QWidget* owner, bool focusYes) override;
  bool warning(const QString& text, QWidget* owner, bool withConfirm) override;
  int choose(const QString& text, const QStringList& choices, QWidget* owner) override;
  bool inputText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) override;
  bool keypad(QString& text, QWidget* owner) override;
  bool chooseFolder(QString& folder, QWidget* owner) override;
  bool chooseFile(FileChoice& choice, QWidget* owner) override;
  bool chooseFont(FontChoice& choice, QWidget* owner) override;
  void showException(const QString& text) override;
  int runModal(QDialog& window) override;
  bool shellOpen(const QUrl& target, QWidget* parent) override;
  bool startDetached(const QString& program) override;
  void beep() override;
  QDateTime now() override;
  void seedRandom(std::uint64_t seed) override;
  std::uint32_t randomBelow(std::uint32_t bound) override;
  void exitProcess(int code) override;

 private:
  std::mt19937_64 random_;
};

// "Excel File|*.xls|Comma 分隔檔案|*.csv" -> "Excel File (*.xls);;Comma 分隔檔案 (*.csv)".
QString qtFileFilter(const QString& classicFilter);

// The path with `defaultExt` appended when its file name has no extension.
QString withDefaultExtension(const QString& path, const QString& defaultExt);

}  // namespace qb
