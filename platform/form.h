#pragma once
// The base of the program's windows: a dialog that closes with a modal result.
//
// - setModalResult(r) with r != 0 closes the window with r (showModal() returns r).
// - Esc does nothing by itself (a window binds Esc to an action of its own); the close box gives
//   closeResult() (qb::mrCancel unless the window sets another).
// - Enter is not turned into a default-button click; windows decide what Enter does.
// - showModal() goes through qb::seam().runModal, so a test scripts what the window answers.
// - addKeyAction() makes an action with a caption and a key that works anywhere in the window. Only
//   a fresh press runs it: a held key's auto-repeat does not (platform/held_keys.h), so a key
//   that was down when the window appeared never runs one.
// - The window fits the screen with the frame the window manager draws around it (fitInto()).

#include <QDialog>
#include <QKeySequence>
#include <QMargins>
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

  // An action of the window, triggered by a press (not the auto-repeat) of `key` while the window
  // is active.
  QAction* addKeyAction(const QString& caption, const QKeySequence& key, std::function<void()> handler);

  // Centres the window on the screen (or on its owner's screen).
  void centreOnScreen();

  // The control that has the focus when the window shows (the first of the tab order when unset).
  void setFirstFocus(QWidget* w) { firstFocus_ = w; }
  QWidget* firstFocus() const { return firstFocus_; }

  // Fits the window into `room`, the part of the screen its client area may take (the screen's
  // available area less the window's frame). A window larger than the room shrinks to it and keeps
  // its centre as far as the room allows; when it cannot shrink that far (the least size of its
  // layout, or a fixed size), what it shows goes into a scroll area and the row at its foot (its
  // buttons) stays in view below it. A maximised window gets its place and size from the window
  // manager and only needs a least size within the room. A window that fits is left as it is.
  // Done by itself on showing the window on its screen, and again once the window manager tells the
  // frame it drew.
  void fitInto(const QRect& room);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  // The frame around the window as far as it is known: its own once it has one, else that of the
  // window it belongs to (or of the active window), else none.
  QMargins knownFrame() const;
  void fitToScreen();
  void scrollContent(const QSize& room);

  int closeResult_;
  QWidget* firstFocus_ = nullptr;
  QMargins fittedFrame_;       // the frame the window had when it was last fitted
  int refits_ = 0;             // how many more changes of the frame fit the window again
  bool scrolls_ = false;       // what the window shows is in a scroll area
};

}  // namespace qb
