#pragma once
// The common dialogs as every window calls them. Each one goes through qb::seam(), so a test
// answers it from its script; in the program the shell's dialog windows answer.

#include <QString>
#include <initializer_list>

class QWidget;

// A message with one button; any of its keys closes it.
void showMessageBox(const QString& text, QWidget* owner = nullptr);

// A yes/no question; true for yes. The focus starts on No unless `focusYes`.
bool askYesNo(const QString& text, QWidget* owner = nullptr, bool focusYes = false);

// A warning; with `withConfirm` it offers an explicit confirmation, and true means confirmed.
bool showWarning(const QString& text, QWidget* owner = nullptr, bool withConfirm = false);

// A question with answers of its own: `choices` are the captions of its buttons, in order (one to
// three), each with "&" before the letter that answers it ("Big5 (&B)"); a button 取消 follows
// them. Gives the index of the chosen one, or -1 when the question is cancelled (取消, Esc, the
// close box).
int askChoice(const QString& text, std::initializer_list<QString> choices, QWidget* owner = nullptr);

// A text input box. `text` is the starting text ("UpperCase" starts empty and forces capitals)
// and receives the input when the answer is true; otherwise it is left as it was.
bool askText(const QString& prompt, QString& text, QWidget* owner = nullptr, bool allowEmpty = false);

// Texts about to be stored: for the first of `texts` that holds a character neither code page 950
// nor its Hong Kong supplement holds, shows "「X」不能儲存." (X that character) over `owner` and
// gives false, so the window keeps what was typed and stores nothing; true when every text can be
// stored.
bool storableOrSay(std::initializer_list<QString> texts, QWidget* owner = nullptr);

// The same for what is typed in `fields` (line edits, text edits, combo boxes), in order; the
// field that holds the refused text takes the focus. Any other kind of field is a mistake of the
// caller's (std::logic_error).
bool storableFieldsOrSay(std::initializer_list<QWidget*> fields, QWidget* owner = nullptr);
