#pragma once
// What an index search needs from its caller: the key or key range, how keys
// compare, and where matching rows go.
//
// Keys given to a search are, for a string field, a pointer to its NUL-terminated
// text, and for any other field a pointer to a value of the field's stored size.
// `condition` (optional) filters rows; `add` receives each matching row id and
// returns false to stop the search (the cursor refused more).

#include <cstddef>
#include <functional>

#include "engine286/field_descriptor.h"
#include "engine286/types.h"

class dbDatabaseInternal;

struct dbSearchContext {
  const void* firstKey = nullptr;  // hash: the key; tree: low bound (null = none)
  bool firstKeyInclusive = true;
  const void* lastKey = nullptr;  // tree: high bound (null = none)
  bool lastKeyInclusive = true;
  int type = 0;           // stored type code of the key field
  size_t sizeofType = 0;  // stored size of the key (non-strings)
  size_t offs = 0;        // stored offset of the key field in the row
  dbFieldDescriptor::KeyCompare comparator = nullptr;  // raw binary keys
  std::function<bool(oid_t)> condition;  // null = every row
  std::function<bool(oid_t)> add;
  int probes = 0;  // hash items probed or tree nodes visited
};

// Compares two keys of one stored type (see above for what a key points at):
// bool as unsigned byte, integers signed, reals numerically (a pair that is
// neither greater nor equal counts as less), references unsigned, arrays by
// their element count (the first u32 of the stored field), strings byte by
// byte, raw binary by the comparator. The one order of keys: the T-tree's, and
// the ORDER BY of a field (which only places NaN after every number).
// A hash index matches a key by its bytes (its code is over them), raw binary
// by the comparator.
int dbCompareKeys(int type, size_t size, dbFieldDescriptor::KeyCompare comparator, const void* a, const void* b);

// The stored key of row `rowId` for the key field of stored `type`, `width`
// and `offset`, as an index reads it from the row: for a string its characters
// (NUL-terminated) with their count without the NUL in `*length`, for any
// other type its `width` bytes. The row is reached as a stored link and its
// key checked to lie inside it: anything else is a damaged file.
const byte* dbStoredKey(const dbDatabaseInternal* db, oid_t rowId, int type, size_t width, size_t offset,
                        size_t* length = nullptr);
