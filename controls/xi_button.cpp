/*
 * Draws and drives a custom push button. Its colours sit in four sets of six (normal, hover,
 * pressed, disabled) plus the focus-rectangle colour, and paintEvent picks the set from drawState_
 * and isEnabled(). A mouse click, Space, Enter, the Escape shortcut and the mnemonic all end in
 * click(), which sets the window's modal result, resets the drawn state, triggers a linked action
 * and emits clicked(). An action linked by setAction feeds its caption, enabled state and
 * visibility back through syncFromAction and ActionVisibility. Painting goes to an off-screen
 * pixmap first.
 */
#include "controls/xi_button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <cmath>

#include "platform/form.h"

namespace {

// The built-in colour schemes (red, green, blue); {-1} marks a colour the scheme leaves as it is.
// Rows: the 25 colours in TXiButton::ColorIndex order; columns: csNeoDesert .. csSilver.
static const int kSchemeTable[25][12][3] = {
    /* ColorFace */ {{255, 236, 198}, {221, 238, 255}, {232, 249, 221}, {243, 243, 243}, {255, 232, 232}, {255, 255, 240}, {255, 221, 149}, {183, 235, 152}, {193, 224, 255}, {255, 255, 168}, {255, 198, 198}, {224, 224, 224}},
    /* ColorGrad */ {{255, 190, 55}, {108, 182, 255}, {142, 223, 94}, {188, 188, 188}, {255, 149, 149}, {249, 216, 32}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
    /* ColorDark */ {{232, 156, 0}, {81, 168, 255}, {92, 185, 36}, {167, 167, 167}, {255, 130, 130}, {187, 187, 0}, {232, 156, 0}, {92, 185, 36}, {83, 169, 255}, {187, 187, 0}, {255, 130, 130}, {174, 174, 174}},
    /* ColorLight */ {{255, 231, 185}, {217, 236, 255}, {219, 245, 203}, {247, 247, 247}, {255, 221, 221}, {255, 255, 242}, {255, 231, 185}, {219, 245, 203}, {217, 236, 255}, {255, 255, 242}, {255, 221, 221}, {247, 247, 247}},
    /* ColorBorder */ {{128, 86, 0}, {0, 89, 179}, {55, 111, 21}, {98, 98, 98}, {157, 0, 0}, {100, 100, 0}, {128, 86, 0}, {55, 111, 21}, {0, 89, 179}, {100, 100, 0}, {157, 0, 0}, {98, 98, 98}},
    /* ColorText */ {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    /* OverColorFace */ {{255, 231, 179}, {215, 235, 255}, {210, 242, 191}, {240, 240, 240}, {255, 223, 223}, {255, 252, 213}, {255, 208, 111}, {150, 225, 104}, {155, 205, 255}, {255, 243, 102}, {255, 176, 176}, {207, 207, 207}},
    /* OverColorGrad */ {{240, 163, 0}, {70, 163, 255}, {119, 216, 61}, {166, 166, 166}, {255, 119, 119}, {220, 188, 5}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
    /* OverColorDark */ {{210, 142, 0}, {62, 158, 255}, {89, 180, 35}, {162, 162, 162}, {255, 106, 106}, {166, 166, 0}, {210, 142, 0}, {89, 180, 35}, {100, 177, 255}, {166, 166, 0}, {255, 106, 106}, {121, 121, 121}},
    /* OverColorLight */ {{255, 218, 149}, {202, 228, 255}, {203, 240, 181}, {238, 238, 238}, {255, 215, 215}, {255, 255, 204}, {255, 218, 149}, {203, 240, 181}, {202, 228, 255}, {255, 255, 204}, {255, 215, 215}, {238, 238, 238}},
    /* OverColorBorder */ {{128, 86, 0}, {0, 89, 179}, {61, 121, 23}, {117, 117, 117}, {157, 0, 0}, {100, 100, 0}, {128, 86, 0}, {61, 121, 23}, {0, 89, 179}, {100, 100, 0}, {157, 0, 0}, {117, 117, 117}},
    /* OverColorText */ {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    /* DownColorFace */ {{255, 186, 43}, {102, 179, 255}, {131, 220, 78}, {202, 202, 202}, {255, 166, 166}, {245, 209, 5}, {255, 208, 111}, {131, 220, 78}, {130, 192, 255}, {255, 238, 34}, {255, 159, 159}, {211, 211, 211}},
    /* DownColorGrad */ {{255, 210, 119}, {157, 206, 255}, {166, 230, 128}, {218, 218, 218}, {255, 185, 185}, {251, 240, 102}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
    /* DownColorDark */ {{255, 217, 138}, {168, 211, 255}, {172, 231, 137}, {233, 233, 233}, {255, 206, 206}, {255, 243, 102}, {255, 217, 138}, {172, 231, 137}, {168, 211, 255}, {255, 243, 102}, {255, 136, 136}, {233, 233, 233}},
    /* DownColorLight */ {{183, 119, 0}, {62, 158, 255}, {62, 125, 23}, {124, 124, 124}, {255, 94, 94}, {132, 132, 0}, {183, 119, 0}, {62, 125, 23}, {34, 145, 255}, {132, 132, 0}, {255, 94, 94}, {124, 124, 124}},
    /* DownColorBorder */ {{166, 112, 0}, {0, 89, 179}, {57, 116, 22}, {78, 78, 78}, {157, 0, 0}, {100, 100, 0}, {166, 112, 0}, {57, 116, 22}, {0, 89, 179}, {100, 100, 0}, {157, 0, 0}, {78, 78, 78}},
    /* DownColorText */ {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    /* DisabledColorFace */ {{128, 128, 128}, {238, 238, 238}, {238, 238, 238}, {238, 238, 238}, {238, 238, 238}, {238, 238, 238}, {226, 226, 226}, {226, 226, 226}, {226, 226, 226}, {226, 226, 226}, {226, 226, 226}, {226, 226, 226}},
    /* DisabledColorGrad */ {{192, 192, 192}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
    /* DisabledColorDark */ {{210, 210, 210}, {210, 210, 210}, {210, 210, 210}, {210, 210, 210}, {210, 210, 210}, {210, 210, 210}, {216, 216, 216}, {216, 216, 216}, {216, 216, 216}, {216, 216, 216}, {216, 216, 216}, {216, 216, 216}},
    /* DisabledColorLight */ {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {234, 234, 234}, {234, 234, 234}, {234, 234, 234}, {234, 234, 234}, {234, 234, 234}, {234, 234, 234}},
    /* DisabledColorBorder */ {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {196, 196, 196}, {196, 196, 196}, {196, 196, 196}, {196, 196, 196}, {196, 196, 196}, {196, 196, 196}},
    /* DisabledColorText */ {{0, 0, 0}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}},
    /* ColorFocusRect */ {{255, 128, 64}, {83, 169, 255}, {92, 185, 36}, {173, 173, 173}, {255, 94, 94}, {187, 187, 0}, {255, 128, 64}, {33, 164, 0}, {20, 155, 220}, {244, 140, 0}, {255, 94, 94}, {138, 138, 138}},
};

// Fills the rectangle of pixels from (x1, y1) to (x2, y2), both included.
void fillSpan(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
  // The corners are normalised so a span given in either direction fills the same pixels; a QRect
  // built from two points includes both, so (5,2)-(3,2) fills x 3..5.
  p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), c);
}

// A straight line from `from` towards `to`, the end point excluded, as a pen moving to it draws.
void lineTo(QPainter& p, QPoint from, QPoint to, const QColor& c) {
  // A zero-length line draws nothing.
  if (from == to) return;
  QPoint last = to;
  // The end point is pulled back one pixel toward the start, in y when x is unchanged and in x
  // otherwise: (1,10) to (1,1) fills y 2..10.
  if (from.x() == to.x())
    last.ry() += to.y() > from.y() ? -1 : 1;
  else
    last.rx() += to.x() > from.x() ? -1 : 1;
  fillSpan(p, from.x(), from.y(), last.x(), last.y(), c);
}

// The outline of the rectangle (l, t, r, b): pixels l..r-1 and t..b-1.
void outline(QPainter& p, int l, int t, int r, int b, const QColor& c) {
  // An empty or inverted rectangle draws nothing; for (0,0,75,25) the edges cover x 0..74 and y
  // 0..24.
  if (r <= l || b <= t) return;
  fillSpan(p, l, t, r - 1, t, c);
  fillSpan(p, l, b - 1, r - 1, b - 1, c);
  fillSpan(p, l, t, l, b - 1, c);
  fillSpan(p, r - 1, t, r - 1, b - 1, c);
}

// Half of n, rounded up for non-negative n: 5 gives 3 and 4 gives 2.
int halfUp(int n) { return (n + 1) / 2; }

}  // namespace

XiScheme xiSchemeColors(TColorScheme s) {
  XiScheme result{};
  // A scheme outside csNeoDesert..csSilver returns the default-constructed result, so none of its
  // colours is set.
  if (s < csNeoDesert || s > csSilver) return result;
  for (int i = 0; i < TXiButton::ColorCount; ++i) {
    // The table is indexed by colour first and by scheme second, so the scheme's enum value is the
    // column.
    const int* rgb = kSchemeTable[i][s];
    // Entries marked -1 stay invalid, and setColorScheme then leaves those colours of the button
    // as they were.
    if (rgb[0] >= 0) result.colors[i] = QColor(rgb[0], rgb[1], rgb[2]);
  }
  // This relies on enum order: only the schemes up to csNeoSun draw a gradient.
  result.gradient = s <= csNeoSun;
  return result;
}

TXiButton::TXiButton(QWidget* parent) : QWidget(parent) {
  const XiScheme desert = xiSchemeColors(csNeoDesert);
  colors_ = desert.colors;
  // The hover, pressed and disabled gradients start out white rather than taking the table's
  // desert values, so a new button differs from one given setColorScheme(csNeoDesert).
  colors_[OverColorGrad] = colors_[DownColorGrad] = colors_[DisabledColorGrad] = QColor(255, 255, 255);
  gradient_ = desert.gradient;
  scheme_ = csNeoDesert;
  resize(75, 25);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

TXiButton::TXiButton(const QString& caption, QWidget* parent) : TXiButton(parent) { setCaption(caption); }

void TXiButton::setColor(ColorIndex i, const QColor& c) {
  // An out-of-range index is ignored. Any single colour change marks the scheme as csCustom.
  if (i < 0 || i >= ColorCount) return;
  colors_[i] = c;
  scheme_ = csCustom;
  update();
}

void TXiButton::setColorScheme(TColorScheme s) {
  // csCustom keeps the current colours, while a built-in scheme overwrites only the colours it
  // defines.
  if (s != csCustom) {
    const XiScheme scheme = xiSchemeColors(s);
    for (int i = 0; i < ColorCount; ++i)
      if (scheme.colors[i].isValid()) colors_[i] = scheme.colors[i];
    gradient_ = scheme.gradient;
  }
  scheme_ = s;
  update();
}

void TXiButton::setCaption(const QString& c) {
  caption_ = c;
  // The mnemonic and the accessible name both derive from the caption, so they are refreshed with
  // it.
  updateMnemonic();
  setAccessibleName(displayText());
  update();
}

void TXiButton::setCtl3D(bool on) {
  ctl3D_ = on;
  update();
}

void TXiButton::setLayout(TButtonLayout l) {
  layout_ = l;
  update();
}

void TXiButton::setGlyph(const QImage& g) {
  glyph_ = g;
  update();
}

void TXiButton::setNumGlyphs(int n) {
  numGlyphs_ = n < 1 ? 1 : n;
  update();
}

void TXiButton::setSpacing(int s) {
  spacing_ = s;
  update();
}

void TXiButton::setTransparentGlyph(bool on) {
  transparentGlyph_ = on;
  update();
}

void TXiButton::setGradient(bool on) {
  gradient_ = on;
  update();
}

void TXiButton::setCancel(bool on) {
  cancel_ = on;
  // The Escape shortcut is created on the first enabling and only toggled afterwards; with
  // WindowShortcut, Escape anywhere in the button's window reaches it.
  if (on && !cancelKey_) {
    cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    cancelKey_->setAutoRepeat(false);
    connect(cancelKey_, &QShortcut::activated, this, [this] {
      // Escape clicks only an enabled, visible button that can take the focus.
      if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus) click();
    });
  }
  if (cancelKey_) cancelKey_->setEnabled(on);
}

void TXiButton::setAction(QAction* a) {
  // Every connection from the old action to this button is dropped, so its changes stop arriving.
  if (action_) disconnect(action_, nullptr, this, nullptr);
  action_ = a;
  if (a) {
    connect(a, &QAction::changed, this, &TXiButton::syncFromAction);
    // actionCaption_ remembers the text taken from the action, which lets syncFromAction tell
    // whether the caption was later set by hand.
    actionCaption_ = a->text();
    setCaption(actionCaption_);
    setEnabled(a->isEnabled());
  }
  // This also runs with nullptr, so unlinking shows a button that the old action had hidden.
  actionVisibility_.follow(this, a);
}

void TXiButton::syncFromAction() {
  if (!action_) return;
  // A caption of the button's own (set after the action) stays; one still linked follows.
  if (action_->text() != actionCaption_) {
    // For example, when the action's text changes from "Save" to "Store", a caption still reading
    // "Save" becomes "Store", while a caption set to "Keep" stays.
    if (caption_ == actionCaption_) setCaption(action_->text());
    actionCaption_ = action_->text();
  }
  // The enabled state always follows the action, unlike the caption.
  setEnabled(action_->isEnabled());
  actionVisibility_.changed(this, action_);
}

QString TXiButton::displayText() const {
  QString t = caption_;
  // "&&" goes through a placeholder so it survives as one "&": "Save && &Exit" gives "Save &
  // Exit".
  t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  t.remove('&');
  t.replace(QChar(1), QChar('&'));
  return t;
}

void TXiButton::updateMnemonic() {
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  // With no mnemonic the shortcut is deleted, so a caption change can remove a mnemonic as well as
  // add one.
  if (key.isEmpty()) {
    delete mnemonic_;
    mnemonic_ = nullptr;
    return;
  }
  if (!mnemonic_) {
    mnemonic_ = new QShortcut(this);
    mnemonic_->setContext(Qt::WindowShortcut);
    mnemonic_->setAutoRepeat(false);
    connect(mnemonic_, &QShortcut::activated, this, [this] {
      if (isEnabled()) click();
    });
  }
  mnemonic_->setKey(key);
}

void TXiButton::click() {
  // The form's modal result is set first, so handlers of the action and of clicked() already see
  // it.
  if (auto* form = qobject_cast<qb::Form*>(window()); form && parentWidget()) form->setModalResult(modalResult_);
  // The drawn state returns to normal before the action runs.
  setState(0);
  if (action_) action_->trigger();
  emit clicked();
}

void TXiButton::setState(int s) {
  if (drawState_ == s) return;
  drawState_ = s;
  update();
}

void TXiButton::paintEvent(QPaintEvent*) {
  const int W = width(), H = height();
  // A disabled button uses set 3; otherwise drawState_ (0 normal, 1 hover, 2 pressed) picks the
  // set. Each set's six colours start at set*6, so hover's border is colors_[1*6+4].
  const int set = !isEnabled() ? 3 : drawState_;
  const QColor face = colors_[set * 6 + 0], grad = colors_[set * 6 + 1], dark = colors_[set * 6 + 2],
               light = colors_[set * 6 + 3], border = colors_[set * 6 + 4], text = colors_[set * 6 + 5];
  const bool pressed = isEnabled() && drawState_ == 2;

  // Every layer is drawn into the pixmap and then copied in one go, so the widget never shows a
  // half-drawn button.
  QPixmap buffer(size());
  QPainter p(&buffer);
  p.fillRect(rect(), face);
  if (gradient_ && H > 0) {
    for (int i = 0; i <= H; ++i) {
      // Row i blends face into grad by i/H, rounded: for a channel going from 236 to 190 with
      // H=25, row 12 gives 236-22.08, which rounds to 214.
      auto channel = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * double(i) / H)); };
      fillSpan(p, 0, i, W - 1, i,
               QColor(channel(face.red(), grad.red()), channel(face.green(), grad.green()),
                      channel(face.blue(), grad.blue())));
    }
  }

  p.setFont(font());
  const QString caption = displayText();
  const QFontMetrics fm(font());
  const int tw = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption);
  const int th = caption.isEmpty() ? 0 : fm.height();
  // The caption starts out centred, and the glyph cases below shift it to make room.
  int tx = (W - tw) / 2, ty = (H - th) / 2;

  if (!glyph_.isNull()) {
    // The glyph image holds numGlyphs_ images side by side, and only the first one is drawn.
    const int gw = glyph_.width() / numGlyphs_, gh = glyph_.height(), S = spacing_;
    const bool withCaption = !caption.isEmpty();
    int gx = 0, gy = 0;
    switch (layout_) {
      case blGlyphLeft:
        gy = (H - gh) / 2;
        // Glyph and caption each move half a glyph width apart, then split the spacing: with W=75,
        // tw=40, gw=16 and S=4, tx starts at 17, the glyph lands at 9-2=7 and the caption at
        // 25+2=27.
        gx = tx - gw / 2;
        tx = tx + gw / 2;
        if (withCaption) gx -= halfUp(S), tx += S / 2;
        break;
      case blGlyphRight:
        gy = (H - gh) / 2;
        gx = tx + tw - gw / 2;
        tx = tx - gw / 2;
        if (withCaption) gx += halfUp(S), tx -= S / 2;
        break;
      case blGlyphTop:
        gx = (W - gw) / 2;
        // The glyph rises by half its height rounded up while the caption drops by half rounded
        // down, so an odd height puts the extra pixel above.
        gy = ty - halfUp(gh);
        ty = ty + gh / 2;
        if (withCaption) gy -= halfUp(S), ty += S / 2;
        break;
      case blGlyphBottom:
        gx = (W - gw) / 2;
        gy = ty + th - gh / 2;
        ty = ty - gh / 2;
        if (withCaption) gy += halfUp(S), ty -= S / 2;
        break;
    }
    // Pressing shifts the glyph, and below the caption, one pixel down and to the right.
    if (pressed) ++gx, ++gy;
    QImage first = glyph_.copy(0, 0, gw, gh).convertToFormat(QImage::Format_ARGB32);
    if (transparentGlyph_ && gw > 0 && gh > 0) {
      // The top-left pixel's colour is the transparency key, and every pixel of exactly that
      // colour becomes clear.
      const QRgb key = first.pixel(0, 0);
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
          if (first.pixel(x, y) == key) first.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    p.drawImage(gx, gy, first);
  }

  if (!caption.isEmpty()) {
    if (pressed) ++tx, ++ty;
    p.setPen(text);
    p.drawText(QRect(tx, ty, tw, th), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip,
               caption_);
  }

  // The border, the 3D edge and the focus rectangle are drawn after the face, glyph and caption,
  // so they lie on top.
  outline(p, 0, 0, W, H, border);
  if (ctl3D_) {
    // The 3D edge is inset one pixel from the border, light on the left and top and dark on the
    // right and bottom.
    lineTo(p, QPoint(1, H - 2), QPoint(1, 1), light);
    lineTo(p, QPoint(1, 1), QPoint(W - 1, 1), light);
    lineTo(p, QPoint(W - 2, 1), QPoint(W - 2, H - 2), dark);
    lineTo(p, QPoint(W - 2, H - 2), QPoint(1, H - 2), dark);
  }
  // The focus rectangle is inset by 3: with W=75 and H=25 it covers x 3..71 and y 3..21.
  if (focused_) outline(p, 3, 3, W - 3, H - 3, colors_[ColorFocusRect]);
  p.end();

  QPainter screen(this);
  screen.drawPixmap(0, 0, buffer);
}

void TXiButton::enterEvent(QEnterEvent* event) {
  // With hotTrack_, re-entering while the left button from a press here is still held shows the
  // pressed look again; otherwise it shows hover.
  if (hotTrack_) setState(mousePressed_ && (QGuiApplication::mouseButtons() & Qt::LeftButton) ? 2 : 1);
  QWidget::enterEvent(event);
}

void TXiButton::leaveEvent(QEvent* event) {
  // Leaving always drops to normal, even mid-press, while mousePressed_ stays set so that
  // re-entering can restore the pressed look.
  setState(0);
  QWidget::leaveEvent(event);
}

void TXiButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  mousePressed_ = true;
  setState(2);
  // The button takes the focus on a click only when its policy includes tab focus.
  if (focusPolicy() & Qt::TabFocus) setFocus(Qt::MouseFocusReason);
}

void TXiButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const bool wasPressed = mousePressed_;
  mousePressed_ = false;
  const QPoint pt = event->position().toPoint();
  // A click needs both the press and the release on the button.
  if (wasPressed && rect().contains(pt)) click();
  // The hover test leaves out row and column 0, unlike the click test.
  const bool inside = pt.x() > 0 && pt.y() > 0 && pt.x() < width() && pt.y() < height();
  setState(inside && hotTrack_ ? 1 : 0);
}

void TXiButton::keyPressEvent(QKeyEvent* event) {
  // Space shows the pressed look on press and clicks only on release; auto-repeats are ignored.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    spaceDown_ = true;
    setState(2);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {  // with or without Shift
    // Enter clicks at once, and its auto-repeats do nothing.
    if (!event->isAutoRepeat()) click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TXiButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    // Only the release of the button's own press clicks: not one of a Space that was down as the
    // window appeared, nor a held Space's next repeat after the click.
    if (!spaceDown_) return;
    spaceDown_ = false;
    setState(0);
    click();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TXiButton::focusInEvent(QFocusEvent* event) {
  focused_ = true;
  update();
  QWidget::focusInEvent(event);
}

void TXiButton::focusOutEvent(QFocusEvent* event) {
  focused_ = false;
  spaceDown_ = false;  // its release goes elsewhere
  // The drawn state is reset directly, since update() follows anyway.
  drawState_ = 0;
  update();
  QWidget::focusOutEvent(event);
}

void TXiButton::changeEvent(QEvent* event) {
  // An enabled change switches to or from the disabled colour set, and a font change moves the
  // caption, so both repaint.
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  QWidget::changeEvent(event);
}
