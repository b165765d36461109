#include "platform/rollback_hook.h"

namespace qb {
namespace {
std::function<void()>& hook() {
  static std::function<void()> h;
  return h;
}
}  // namespace

void setRollbackHook(std::function<void()> h) { hook() = std::move(h); }

bool rollbackOpenTransaction() {
  if (!hook()) return false;
  try {
    hook()();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace qb
