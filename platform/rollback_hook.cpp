/*
 * Keeps one process-wide rollback hook and a table of listeners keyed by ids.
 * rollbackOpenTransaction runs the hook and then notifies the listeners; an exception from either
 * step becomes false.
 */
#include "platform/rollback_hook.h"

#include <map>

namespace qb {
namespace {
std::function<void()>& hook() {
  static std::function<void()> h;
  return h;
}
struct Listeners {
  int next = 1;
  std::map<int, std::function<void()>> byId;
};
Listeners& listeners() {
  static Listeners l;
  return l;
}
}  // namespace

int addRollbackListener(std::function<void()> listener) {
  const int id = listeners().next++;
  listeners().byId[id] = std::move(listener);
  return id;
}

void removeRollbackListener(int id) { listeners().byId.erase(id); }

void notifyRolledBack() {
  // A listener may add or remove listeners: run a copy.
  const auto current = listeners().byId;
  for (const auto& [id, f] : current)
    if (listeners().byId.count(id) != 0 && f) f();
}

void setRollbackHook(std::function<void()> h) { hook() = std::move(h); }

bool rollbackOpenTransaction() {
  if (!hook()) return false;
  try {
    hook()();
  } catch (...) {
    return false;
  }
  try {
    notifyRolledBack();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace qb
