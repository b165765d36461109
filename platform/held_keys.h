#pragma once
// A held key never closes, confirms or opens a window. A key that was already down when a window
// appeared (a message box over the window where it was pressed) or that the user keeps down
// reaches the window only as repeated presses. In every window:
//   - a repeated press reaches no shortcut: no window key action, button accelerator or dialog
//     shortcut runs on it; it goes to the focus as a key, so typing and arrows repeat as before;
//   - a repeated Return, Enter or Esc is dropped before any button, field or dialog sees it, so
//     only a fresh press closes, confirms or opens (a message box stays until the user presses a
//     key again); Return and Enter still repeat in a multi-line text box that can be edited, where
//     they type line breaks.
// A press is repeated when Qt marks it as auto-repeat, or when it comes at the very time of the
// release of the same key just before it, as X11 repeats a held key and Qt does not always mark.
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
