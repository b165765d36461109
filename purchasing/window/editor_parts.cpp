#include "purchasing/window/editor_parts.h"

namespace purchasing_ui {

TALEdit* greyField(QWidget* parent) {
  auto* e = new TALEdit(parent);
  e->setReadOnly(true);
  e->setColor(QColor(0xE0, 0xE0, 0xE0));
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

}  // namespace purchasing_ui
