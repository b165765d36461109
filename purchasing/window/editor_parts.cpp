/*
 * Makes the read-only grey field and finds a product by a typed number, converted to code page 950
 * before an exact-number lookup.
 */
#include "purchasing/window/editor_parts.h"

#include "purchasing/stock_corrections.h"

namespace purchasing_ui {

TALEdit* greyField(QWidget* parent) {
  auto* e = new TALEdit(parent);
  e->setReadOnly(true);
  e->setColor(QColor(0xE0, 0xE0, 0xE0));
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

dbReference<Product> productWithTypedNumber(const QString& typed) {
  // A typed text that cannot be converted gives a null reference without any query.
  const std::optional<std::string> number = qb::searchCp950(typed);
  return number ? purchasing::productByNumber(*number) : dbReference<Product>();
}

}  // namespace purchasing_ui
