#pragma once
// What the purchasing editors share beside the kit (shell/kit/): the read-only grey field and the
// look-ups of a typed product or partner number.

#include <QString>
#include <optional>
#include <string>

#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/product.h"
#include "platform/cp950.h"
#include "purchasing/partners.h"

namespace purchasing_ui {

// A read-only grey field outside the tab order.
TALEdit* greyField(QWidget* parent);

// The product with the typed number; none for a number no product has, as for one that holds a
// character no stored number can.
dbReference<Product> productWithTypedNumber(const QString& typed);

// The partner (customer or supplier) with the typed number; none as for a product number.
template <class T>
dbReference<T> partnerWithTypedNumber(const QString& typed) {
  const std::optional<std::string> number = qb::searchCp950(typed);
  return number ? purchasing::partnerByNumber<T>(*number) : dbReference<T>();
}

}  // namespace purchasing_ui
