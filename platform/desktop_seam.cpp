/*
 * Implements the seam with Qt's standard message, input, file and font dialogs, the desktop shell,
 * the system clock and a 64-bit Mersenne Twister. The generator is seeded at construction from the
 * clock's milliseconds. The asking methods return false (choose returns -1) when the user cancels,
 * and they change their in-out argument only on acceptance. Two free helpers turn the
 * pipe-separated filter format into Qt's filter string and add a default extension to a saved
 * path.
 */
#include "platform/desktop_seam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "platform/font_dialog.h"
#include "platform/modal_result.h"

namespace qb {

DesktopSeam::DesktopSeam() : random_(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch())) {}

void DesktopSeam::message(const QString& text, QWidget* owner) {
  QMessageBox::information(owner, QStringLiteral("信息"), text);
}

bool DesktopSeam::yesNo(const QString& text, QWidget* owner, bool focusYes) {
  return QMessageBox::question(owner, QStringLiteral("信息"), text, QMessageBox::Yes | QMessageBox::No,
                               focusYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

// It beeps first. Without confirmation it only informs and returns false. With confirmation, No is
// the default button, so Enter declines.
bool DesktopSeam::warning(const QString& text, QWidget* owner, bool withConfirm) {
  QApplication::beep();
  if (!withConfirm) {
    QMessageBox::warning(owner, QStringLiteral("警告信息"), text);
    return false;
  }
  return QMessageBox::warning(owner, QStringLiteral("警告信息"), text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

int DesktopSeam::choose(const QString& text, const QStringList& choices, QWidget* owner) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("信息"), text, QMessageBox::NoButton, owner);
  QList<QAbstractButton*> buttons;
  for (const QString& choice : choices) buttons << box.addButton(choice, QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  // Cancel, Esc or closing the box leaves the clicked button outside the choice buttons, so
  // indexOf gives -1. Otherwise the result is the 0-based index into choices.
  return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

bool DesktopSeam::inputText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) {
  bool ok = false;
  QString answer = QInputDialog::getText(owner, QStringLiteral("輸入字串"), prompt, QLineEdit::Normal, text, &ok);
  // When allowEmpty is false, an answer of only spaces counts as a cancel and text keeps its old
  // value.
  if (!ok || (!allowEmpty && answer.trimmed().isEmpty())) return false;
  text = answer;
  return true;
}

bool DesktopSeam::keypad(QString& text, QWidget* owner) {
  bool ok = false;
  QString answer = QInputDialog::getText(owner, QStringLiteral("數目輸入"), QString(), QLineEdit::Normal, text, &ok);
  if (ok) text = answer;
  return ok;
}

bool DesktopSeam::chooseFolder(QString& folder, QWidget* owner) {
  QString chosen = QFileDialog::getExistingDirectory(owner, QStringLiteral("資料"), folder);
  if (chosen.isEmpty()) return false;
  folder = chosen;
  return true;
}

QString qtFileFilter(const QString& classicFilter) {
  const QStringList parts = classicFilter.split('|');
  QStringList filters;
  // Parts are taken as description and pattern pairs, and an odd trailing part is dropped. The ';'
  // between patterns becomes the space Qt uses between patterns.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  return filters.join(";;");
}

QString withDefaultExtension(const QString& path, const QString& defaultExt) {
  if (path.isEmpty() || defaultExt.isEmpty()) return path;
  // A path whose file name already has any suffix is kept. For example, "report.txt" with default
  // "xls" stays as it is, while "report" becomes "report.xls".
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return defaultExt.startsWith('.') ? path + defaultExt : path + '.' + defaultExt;
}

bool DesktopSeam::chooseFile(FileChoice& choice, QWidget* owner) {
  const QString filters = qtFileFilter(choice.filter);
  const QStringList list = filters.split(";;");
  // filterIndex is 1-based into the converted filters. A value out of range preselects no filter.
  QString selected = choice.filterIndex >= 1 && choice.filterIndex <= list.size() ? list[choice.filterIndex - 1] : QString();
  QString start = choice.fileName;
  // With an initial folder, only the file name part of fileName is kept, and it is placed in that
  // folder.
  if (!choice.initialDir.isEmpty()) start = QFileInfo(choice.initialDir + "/" + QFileInfo(choice.fileName).fileName()).filePath();
  QString path = choice.mode == FileChoice::Save
                     ? QFileDialog::getSaveFileName(owner, choice.title, start, filters, &selected)
                     : QFileDialog::getOpenFileName(owner, choice.title, start, filters, &selected);
  if (path.isEmpty()) return false;
  int index = list.indexOf(selected);
  // The filter the user ended on is written back 1-based. A selection that is not in the list
  // leaves filterIndex unchanged.
  if (index >= 0) choice.filterIndex = index + 1;
  // Only save paths get the default extension; an opened path is kept as chosen.
  choice.fileName = choice.mode == FileChoice::Save ? withDefaultExtension(path, choice.defaultExt) : path;
  return true;
}

void DesktopSeam::showException(const QString& text) {
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("錯誤"), text);
}

int DesktopSeam::runModal(QDialog& window) { return window.exec(); }

bool DesktopSeam::shellOpen(const QUrl& target, QWidget*) { return QDesktopServices::openUrl(target); }

bool DesktopSeam::chooseFont(FontChoice& choice, QWidget* owner) {
  FontDialog dialog(choice, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  choice = dialog.choice();
  return true;
}

bool DesktopSeam::startDetached(const QString& program) { return QProcess::startDetached(program, {}); }

void DesktopSeam::beep() { QApplication::beep(); }

QDateTime DesktopSeam::now() { return QDateTime::currentDateTime(); }

void DesktopSeam::seedRandom(std::uint64_t seed) { random_.seed(seed); }

std::uint32_t DesktopSeam::randomBelow(std::uint32_t bound) {
  if (bound == 0) return 0;
  // Bound 0 would make bound - 1 wrap to the largest value, so it returns 0 first. Otherwise the
  // result is uniform in 0 .. bound - 1.
  return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random_);
}

void DesktopSeam::exitProcess(int code) {
  // std::_Exit skips destructors and atexit handlers, so every C stream is flushed first or
  // buffered output would be lost.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace qb
