#pragma once
// Drop-down lists of record names (categories, units) in select order. Every record's item
// carries the record's object id, so that an editor reads the record chosen, not the record that
// happens to stand at the chosen position in a select made later:
//
//   qb::kit::fillNames<ProductCategory>(category);
//   qb::kit::chooseRecord(category, product.category);
//   const dbReference<ProductCategory> chosen = qb::kit::chosenRecord<ProductCategory>(category);
//
// A rollback of the open transaction may take records away that a list shows, or bring back ones
// it no longer shows: an editor that changes such records inside the transaction keeps a
// RollbackRefill, which fills its lists again after every rollback, the chosen record kept.

#include <QComboBox>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "engine286/reference.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/rollback_hook.h"

namespace qb::kit {

// Replaces the items of `box` by the names of all records of T in select order, after the
// `leading` items (such as "所有", which carry no record).
template <class T>
void fillNames(QComboBox* box, const QStringList& leading = {}) {
  box->clear();
  box->addItems(leading);
  vexalCursor<T> c;
  if (c.selectAll() > 0) {
    do {
      c.fetchCurrent();
      box->addItem(qb::fromCp950(c.record.name ? c.record.name : ""), QVariant(c.currentReference().getOid()));
    } while (c.next());
  }
}

// The record of the chosen item; null when nothing or a leading item is chosen, or when the
// record no longer exists.
template <class T>
dbReference<T> chosenRecord(const QComboBox* box) {
  const QVariant id = box->currentData();
  if (!id.isValid()) return {};
  const dbReference<T> ref(static_cast<oid_t>(id.toUInt()));
  vexalCursor<T> c;
  return c.moveToExisting(ref) ? ref : dbReference<T>();
}

// Chooses the item of `ref`; nothing is chosen when no item carries it.
template <class T>
void chooseRecord(QComboBox* box, dbReference<T> ref) {
  box->setCurrentIndex(ref.getOid() == 0 ? -1 : box->findData(QVariant(ref.getOid())));
}

// Fills `box` again (fillNames); the record chosen before stays chosen while it exists, a leading
// item chosen before stays chosen, and otherwise nothing is chosen.
template <class T>
void refillNames(QComboBox* box, const QStringList& leading = {}) {
  const int index = box->currentIndex();
  const QVariant id = box->currentData();
  fillNames<T>(box, leading);
  if (id.isValid())
    chooseRecord(box, dbReference<T>(static_cast<oid_t>(id.toUInt())));
  else
    box->setCurrentIndex(index < leading.size() ? index : -1);
}

// Fills the lists it is given again after every rollback of the open transaction (refillNames).
// A member of the window that owns the lists: it stops listening before they are destroyed.
class RollbackRefill {
 public:
  RollbackRefill()
      : listener_(qb::addRollbackListener([this] {
          for (const auto& refill : refills_) refill();
        })) {}
  ~RollbackRefill() { qb::removeRollbackListener(listener_); }
  RollbackRefill(const RollbackRefill&) = delete;
  RollbackRefill& operator=(const RollbackRefill&) = delete;

  template <class T>
  void add(QComboBox* box, const QStringList& leading = {}) {
    refills_.push_back([box, leading] { refillNames<T>(box, leading); });
  }

 private:
  std::vector<std::function<void()>> refills_;
  int listener_;
};

}  // namespace qb::kit
