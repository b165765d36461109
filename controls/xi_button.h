#pragma once
// TXiButton: the push button of every window. A custom-painted face with a vertical colour
// gradient, a border with a three-dimensional edge, an optional glyph beside or above the
// caption, hot tracking under the mouse, a pressed look and a focus rectangle, in four colour
// sets (normal, hot, pressed, disabled) of six colours each plus the focus colour.
//
// Colours: 25 entries in the order face, grad, dark, light, border, text for the normal, hot,
// pressed and disabled sets, then the focus rectangle. Writing any colour turns the scheme into
// csCustom; writing a built-in scheme fills all 25 colours (and the gradient flag).
//
// Clicking (mouse released inside, Enter, Space released, the caption's accelerator, Esc on a
// cancel button) first sets the owning qb::Form's modal result to modalResult() (0 included, which
// closes nothing), then triggers the bound action, if any, and emits clicked(). Keys click only
// when pressed afresh: a held key's auto-repeat clicks nothing, so a key that was down when the
// window appeared never clicks. Space clicks on the release of a press the button had, once for
// each press (the application's held-key filter, platform/held_keys.h, keeps the repeats of a
// held Space that X11 does not mark from pressing it again).

#include <QAction>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>

#include "controls/action_visibility.h"

class QShortcut;

enum TColorScheme {
  csNeoDesert,
  csNeoSky,
  csNeoGrass,
  csNeoSilver,
  csNeoRose,
  csNeoSun,
  csDesert,
  csGrass,
  csSky,
  csSun,
  csRose,
  csSilver,
  csCustom
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TXiButton : public QWidget {
  Q_OBJECT
 public:
  // Colour indexes.
  enum ColorIndex {
    ColorFace, ColorGrad, ColorDark, ColorLight, ColorBorder, ColorText,
    OverColorFace, OverColorGrad, OverColorDark, OverColorLight, OverColorBorder, OverColorText,
    DownColorFace, DownColorGrad, DownColorDark, DownColorLight, DownColorBorder, DownColorText,
    DisabledColorFace, DisabledColorGrad, DisabledColorDark, DisabledColorLight, DisabledColorBorder,
    DisabledColorText,
    ColorFocusRect,
    ColorCount
  };

  explicit TXiButton(QWidget* parent = nullptr);
  TXiButton(const QString& caption, QWidget* parent);

  QColor color(ColorIndex i) const { return colors_[i]; }
  void setColor(ColorIndex i, const QColor& c);  // turns the scheme into csCustom

  TColorScheme colorScheme() const { return scheme_; }
  void setColorScheme(TColorScheme s);

  // The caption; "&" marks the accelerator character ("是 F4 (&Y)").
  QString caption() const { return caption_; }
  void setCaption(const QString& c);

  bool ctl3D() const { return ctl3D_; }
  void setCtl3D(bool on);
  TButtonLayout layout() const { return layout_; }
  void setLayout(TButtonLayout l);
  // The glyph bitmap: numGlyphs() images side by side, of which only the first is drawn.
  const QImage& glyph() const { return glyph_; }
  void setGlyph(const QImage& g);
  int numGlyphs() const { return numGlyphs_; }
  void setNumGlyphs(int n);
  int spacing() const { return spacing_; }
  void setSpacing(int s);
  bool transparentGlyph() const { return transparentGlyph_; }
  void setTransparentGlyph(bool on);
  bool gradient() const { return gradient_; }
  void setGradient(bool on);
  bool hotTrack() const { return hotTrack_; }
  void setHotTrack(bool on) { hotTrack_ = on; }
  int modalResult() const { return modalResult_; }
  void setModalResult(int r) { modalResult_ = r; }
  // Esc in the window clicks the button (when it can take the focus).
  bool isCancel() const { return cancel_; }
  void setCancel(bool on);
  bool isDefault() const { return default_; }
  void setDefault(bool on) { default_ = on; }

  // Binds the button to an action: it takes the action's caption and follows its enabled state
  // and its visibility (a hidden action's button is hidden, and shown again with it); a click
  // triggers it. A caption set on the button afterwards is its own and stays when the action's
  // caption changes. The button's own hide or show stays until the action's visibility changes
  // (qb::ActionVisibility).
  void setAction(QAction* action);
  QAction* action() const { return action_; }

  // 0 normal, 1 hot, 2 pressed.
  int drawState() const { return drawState_; }

  // Runs a click as the user's would (modal result, action, clicked()).
  void click();

  QSize sizeHint() const override { return QSize(75, 25); }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setState(int s);
  void syncFromAction();
  void updateMnemonic();
  QString displayText() const;

  std::array<QColor, ColorCount> colors_;
  TColorScheme scheme_ = csNeoDesert;
  QString caption_;
  bool ctl3D_ = true;
  TButtonLayout layout_ = blGlyphLeft;
  QImage glyph_;
  int numGlyphs_ = 2;
  int spacing_ = 4;
  bool transparentGlyph_ = true;
  bool gradient_ = true;
  bool hotTrack_ = true;
  int modalResult_ = 0;
  bool cancel_ = false;
  bool default_ = false;
  QPointer<QAction> action_;
  QString actionCaption_;  // the action's caption as last seen
  qb::ActionVisibility actionVisibility_;
  QShortcut* mnemonic_ = nullptr;
  QShortcut* cancelKey_ = nullptr;

  bool focused_ = false;
  bool mousePressed_ = false;
  bool spaceDown_ = false;  // Space pressed afresh on the button and not yet released
  int drawState_ = 0;
};

// The 25 colours and the gradient flag of a built-in scheme (csCustom: nothing to fill).
struct XiScheme {
  std::array<QColor, TXiButton::ColorCount> colors;
  bool gradient;
};
XiScheme xiSchemeColors(TColorScheme s);
