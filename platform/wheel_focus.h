#pragma once
// The mouse wheel changes a drop-down list (QComboBox), a number box (a spin box) or a date box
// (QDateEdit, QDateTimeEdit) only while that control has the keyboard focus. Over such a control
// without the focus, the wheel goes on to what holds it (a window's scroll area, a list further
// up), so that rolling it to scroll a window never changes a choice the user did not pick; with
// nothing that scrolls, it does nothing. The wheel never gives these controls the focus either:
// a click or the Tab key does.
//
// The application object installs it for every window; nothing else needs to. A window must not
// give such a control Qt::WheelFocus again.

class QObject;

namespace qb {

// Keeps the wheel off unfocused lists, number boxes and date boxes in every window of `app` (an
// event filter owned by `app`).
void keepWheelForFocusedControls(QObject& app);

}  // namespace qb
