#pragma once
// What the purchasing editors share beside the kit (shell/kit/): the read-only grey field.

#include "controls/al_edit.h"

namespace purchasing_ui {

// A read-only grey field outside the tab order.
TALEdit* greyField(QWidget* parent);

}  // namespace purchasing_ui
