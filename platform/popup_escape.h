#pragma once
// Esc with a popup open (a drop-down list, a date edit's calendar, a completer's list, a menu)
// closes the popup alone. Without this, the window under the popup sees Esc as its own shortcut
// (the editors bind Esc to 取消 with Form::addKeyAction or a cancel button), so Esc on an open
// list would also close the editor and throw away what was typed.
//
// The application object installs it for every window; nothing else needs to.

class QObject;

namespace qb {

// Keeps Esc for the open popup in every window of `app` (an event filter owned by `app`).
void keepEscapeForPopups(QObject& app);

}  // namespace qb
