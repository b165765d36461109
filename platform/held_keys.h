#pragma once
// A held Return, Enter or Esc never closes, confirms or opens a window. A key that was already
// down when a window appeared (a message box over the window where it was pressed) or that the
// user keeps down reaches the window only as auto-repeated presses; these are dropped in every
// window before any shortcut, button, field or dialog sees them, so only a fresh press acts
// (the message box stays until the user presses a key again, a question is answered only by a
// press made while it shows). Return and Enter still repeat in a multi-line text box that can be
// edited, where they type line breaks; arrows and typing repeat everywhere as before.
//
// The window key actions (Form::addKeyAction) and the button's keys (TXiButton) also ignore
// auto-repeat for every key of theirs, F-keys and accelerators included.
//
// The application object installs it for every window; nothing else needs to.

class QObject;

namespace qb {

// Drops auto-repeated Return, Enter and Esc in every window of `app` (an event filter owned by
// `app`).
void ignoreHeldWindowKeys(QObject& app);

}  // namespace qb
