/*
 * Finds the first int4 value at or above a start that no row of a table holds in a given field. It
 * looks up the field's stored offset, then walks the rows under a read lock and reads each value
 * straight from the row bytes. Each value it finds is marked in a bitmap sized to the row count.
 */
#include "model/number_lookup.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "engine286/database.h"
#include "engine286/exception.h"
#include "engine286/field_descriptor.h"

std::optional<std::int32_t> firstFreeValue(dbTableDescriptor& table, const char* field, std::int32_t from) {
  const dbFieldDescriptor* fd = table.findField(field);
  // A field that is missing, or that is stored as anything other than int4, is reported through
  // dbCheckFailed.
  if (fd == nullptr || fd->storedType != dbField_int4) dbCheckFailed("%s.%s is no int4 field", table.getName(), field);
  dbDatabase* db = table.boundDatabase();
  if (db == nullptr || table.tableOid == 0) return from;  // no table, no record
  db->acquireLock(dbDatabase::readLock);
  const std::uint32_t rows = db->rowCount(&table);
  // The span [from, from + rows], cut at the largest int4: rows values cannot fill rows + 1 places.
  constexpr std::int64_t kLast = std::numeric_limits<std::int32_t>::max();
  // With 5 rows and from 10, the span is 6 (10 to 15). With from at the int4 maximum, the span is
  // 1, so no place maps past the largest int4.
  const std::int64_t span = std::min<std::int64_t>(std::int64_t{rows} + 1, kLast - from + 1);
  std::vector<bool> held(static_cast<std::size_t>(span));
  oid_t id = db->firstRow(&table);
  // The walk stops after rows steps or at a zero oid, whichever comes first, so the count read
  // under the lock bounds it.
  for (std::uint32_t k = 0; k < rows && id != 0; ++k, id = db->nextRow(id)) {
    std::size_t size = 0;
    const byte* row = db->getRow(id, size);
    if (fd->storedOffset + sizeof(std::int32_t) > size)
      dbCheckFailed("Row %u of %s does not hold its %s", id, table.getName(), field);
    std::int32_t value = 0;
    std::memcpy(&value, row + fd->storedOffset, sizeof value);
    // The subtraction is done in 64 bits, so a negative value minus a large from cannot overflow.
    // Values below from or beyond the span mark nothing.
    const std::int64_t at = std::int64_t{value} - from;
    if (at >= 0 && at < span) held[static_cast<std::size_t>(at)] = true;
  }
  for (std::int64_t at = 0; at < span; ++at) {
    if (!held[static_cast<std::size_t>(at)]) return static_cast<std::int32_t>(from + at);
  }
  // This is reached only when the span was cut at the int4 maximum; an uncut span of rows + 1
  // places always has one unmarked place.
  return std::nullopt;
}
