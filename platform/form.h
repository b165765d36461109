#pragma once
// The base of the program's windows: a dialog that closes with a modal result.
//
// - setModalResult(r) with r != 0 closes the window with r (showModal() returns r).
// - Esc does nothing by itself (a window binds Esc to an action of its own); the close box gives
//   closeResult() (qb::mrCancel unless the window sets another).
// - Enter is not turned into a default-button click; windows decide what Enter does.
// - showModal() goes through qb::seam().runModal, so a test scripts what the window answers.
// - addKeyAction() makes an action with a caption and a key that works anywhere in the window.

#include <QDialog>
#include <QKeySequence>
#include <functional>

class QAction;

namespace qb {

class Form : public QDialog {
  Q_OBJECT
 public:
  explicit Form(QWidget* owner = nullptr);

  int modalResult() const { return result(); }
  void setModalResult(int r);

  int closeResult() const { return closeResult_; }
  void setCloseResult(int r) { closeResult_ = r; }

  // Shows the window modally through the seam and gives its modal result.
  int showModal();

  // An action of the window, triggered by `key` while the window is active.
  QAction* addKeyAction(const QString& caption, const QKeySequence& key, std::function<void()> handler);

  // Centres the window on the screen (or on its owner's screen).
  void centreOnScreen();

  // The control that has the focus when the window shows (the first of the tab order when unset).
  void setFirstFocus(QWidget* w) { firstFocus_ = w; }
  QWidget* firstFocus() const { return firstFocus_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  int closeResult_;
  QWidget* firstFocus_ = nullptr;
};

}  // namespace qb
