#pragma once
// A held key never closes, confirms or opens a window. A key that was already down when a window
// appeared (a message box over the window where it was pressed) or that the user keeps down
// reaches the window only as repeated presses. In every window:
//   - a repeated press reaches no shortcut: no window key action, button accelerator or dialog
//     shortcut runs on it, and a press that would have run one is dropped whole (a held Alt+S
//     neither clicks 存檔(&S) again nor types "s" into the text box that has the focus); any
//     other goes to the focus as a key, so typing and arrows repeat as before;
//   - a repeated Return, Enter or Esc is dropped before any button, field or dialog sees it, so
//     only a fresh press closes, confirms or opens (a message box stays until the user presses a
//     key again); Return and Enter still repeat in a multi-line text box that can be edited, where
//     they type line breaks;
//   - a repeated Space or Select is dropped too, except in a box that types (a text box, an
//     editable combo box, a number or date box), where spaces repeat as before: a button or check
//     box goes down only on a fresh press, so it clicks once for each press of the key, and not at
//     all for a key that was already down as its window appeared.
// A press is repeated when Qt marks it as auto-repeat, or when it comes at the very time of the
// release of the same key just before it, as X11 repeats a held key and Qt does not always mark.
// Input made by a program (XTest tools, some on-screen keyboards and remote desktops) that
// releases a key and presses it again within the same millisecond is taken as held too: such a
// second press does not click, close or run a shortcut.
//
// Under X11 the release that comes with a held key's first repeat may not be told from the real
// one, so a button held down by Space may click at that first repeat rather than as the key comes
// up; it still clicks only once.
//
// The window key actions (Form::addKeyAction) and the button's keys (TXiButton) also ignore
// presses that Qt marks as auto-repeat, by themselves.
//
// The application object installs it for every window; nothing else needs to.

class QObject;

namespace qb {

// Keeps held keys from window actions in every window of `app` (an event filter owned by `app`).
void ignoreHeldWindowKeys(QObject& app);

}  // namespace qb
