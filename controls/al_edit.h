#pragma once
// TALEdit: the single-line entry field of every window.
//
// Beyond a line edit it offers: text alignment (right-aligned amount fields), a background colour
// while it has the focus (colorOnFocus, 237,240,125), selection of the whole text when it gains
// the focus, Enter moving the focus to the next field, and a text that never holds a line break
// (removed from whatever is pasted or assigned; a paste also writes the cleaned text back to the
// clipboard). A read-only field ignores focus completely: no colour, no selection, no
// entered()/exited(). A field that cannot be edited (read-only, disabled, or both) is still
// there to be read: disabled, it writes its text in the field's own text colour, not in the
// style's pale disabled grey (which nearly vanishes on a grey field); only its background and
// frame look disabled.
//
// Key handling follows the window's handlers:
//   - with a key-press handler (setKeyPressHandler), only that handler sees typed characters
//     (Enter arrives as '\r'); setting the character to 0 swallows it;
//   - otherwise Enter is swallowed and, unless a key-down handler is set, the focus moves on to
//     the next field in tab order (after the key has been processed);
//   - a key-down handler (setKeyDownHandler) sees every key first; setting it to 0 swallows it.

#include <QColor>
#include <QLineEdit>
#include <functional>

class TALEdit : public QLineEdit {
  Q_OBJECT
 public:
  enum CharCase { ecNormal, ecUpperCase, ecLowerCase };
  using KeyPressHandler = std::function<void(QChar& key)>;
  using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

  explicit TALEdit(QWidget* parent = nullptr);

  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter (vertically centred).
  void setTextAlignment(Qt::Alignment horizontal);
  Qt::Alignment textAlignment() const { return alignment() & Qt::AlignHorizontal_Mask; }

  QColor colorOnFocus() const { return colorOnFocus_; }
  void setColorOnFocus(const QColor& c) { colorOnFocus_ = c; }
  // The background colour (while focused, the colour restored afterwards is what is set here).
  QColor color() const;
  void setColor(const QColor& c);

  QColor borderColor() const { return borderColor_; }  // stored only
  void setBorderColor(const QColor& c) { borderColor_ = c; }
  QString customProperty() const { return customProperty_; }  // stored only
  void setCustomProperty(const QString& s) { customProperty_ = s; }

  CharCase charCase() const { return charCase_; }
  void setCharCase(CharCase c);

  void setKeyPressHandler(KeyPressHandler h) { keyPress_ = std::move(h); }
  void setKeyDownHandler(KeyDownHandler h) { keyDown_ = std::move(h); }

  bool isFocused() const { return focused_; }

  // Pastes the clipboard's text without line breaks (the cleaned text goes back to the clipboard).
  void pasteWithoutLineBreaks();

 signals:
  void entered();  // gained the focus (not when read-only)
  void exited();   // lost the focus (not when read-only)
  void painted();  // after a resize and after the focus came or went

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void normaliseText();
  void keepDisabledTextLegible();

  QColor colorOnFocus_{237, 240, 125};
  QColor savedColor_;
  QColor borderColor_{0, 0, 0};
  QString customProperty_;
  CharCase charCase_ = ecNormal;
  KeyPressHandler keyPress_;
  KeyDownHandler keyDown_;
  bool focused_ = false;
  bool normalising_ = false;
};

// `text` without carriage returns and line feeds.
QString withoutLineBreaks(QString text);
