#pragma once
// What the storage core needs from a cursor. Every cursor that selected in a
// transaction is linked into its thread's cursor list through this base; the
// cursor layer derives from it.
//
// onTransactionEnd(): called when the thread's transaction ends (commit or
//   rollback): the cursor empties its selection and clears its current record.
// onRecordChanged(id, removed): called after record `id` changed; a cursor whose
//   current id is `id` sets its current id to 0 when removed, otherwise fetches
//   its record again (unless it is the one storing it).

#include "engine286/sync.h"
#include "engine286/types.h"

class dbCursorLink : public dbL2List {
 public:
  virtual ~dbCursorLink() = default;
  virtual void onTransactionEnd() = 0;
  virtual void onRecordChanged(oid_t id, bool removed) = 0;
};
