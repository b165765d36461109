#pragma once
// How the platform layer reaches the database's rollback without knowing the database.
// The program's start-up sets the hook once the database object exists:
//   qb::setRollbackHook([] { mainDatabase.rollback(); });
// The application object calls rollbackOpenTransaction() when an exception escapes an event
// handler, so that nothing the failed handler wrote is committed later by another window.

#include <functional>

namespace qb {

void setRollbackHook(std::function<void()> hook);

// Runs the hook when one is set; true when it ran without throwing. An exception thrown by the
// hook itself is caught here (the caller is already handling a failure).
bool rollbackOpenTransaction();

// Listeners told after the open transaction was rolled back: by rollbackOpenTransaction() and by
// every owner of the transaction that calls notifyRolledBack() after its rollback. A window that
// shows uncommitted records (a sale screen) listens and clears what the rollback took away.
int addRollbackListener(std::function<void()> listener);
void removeRollbackListener(int id);
void notifyRolledBack();

}  // namespace qb
