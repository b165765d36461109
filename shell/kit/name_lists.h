#pragma once
// Drop-down lists of record names (categories, units) in select order.

#include <QComboBox>

#include "model/vexal_cursor.h"
#include "platform/cp950.h"

namespace qb::kit {

// Replaces the items of `box` by the names of all records of T in select order, after the
// `leading` items (such as "所有").
template <class T>
void fillNames(QComboBox* box, const QStringList& leading = {}) {
  box->clear();
  box->addItems(leading);
  vexalCursor<T> c;
  if (c.selectAll() > 0) {
    do {
      c.fetchCurrent();
      box->addItem(qb::fromCp950(c.record.name ? c.record.name : ""));
    } while (c.next());
  }
}

}  // namespace qb::kit
