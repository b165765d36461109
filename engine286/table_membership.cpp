/*
 * Keeps per thread, for each table, a bitset of the object ids that are its rows, built by walking
 * the table's row list once. forThread hands out the thread's cache only while the thread holds a
 * lock, and links the cache into the database's cursor list. onTransactionEnd and onRecordChanged
 * then keep it consistent. At most eight tables are remembered, and the least recently used is
 * dropped first.
 */
#include "engine286/table_membership.h"

#include "engine286/database_internal.h"
#include "engine286/file_layout.h"

namespace {

constexpr size_t kMaxTables = 8;

bool liveRow(const dbDatabase& db, oid_t oid) {
  // An id counts as a live row only when it is nonzero, below the used entry count, and its object
  // entry carries none of the non-record bits.
  return oid != 0 && oid < db.usedEntries() && (db.objectEntry(oid) & dbLayout::kNotRecordBits) == 0;
}

bool testBit(const std::vector<uint64_t>& bits, oid_t oid) {
  // Ids past the end of the vector read as not set, so a row added since the walk is simply not
  // known.
  return oid / 64 < bits.size() && (bits[oid / 64] >> (oid % 64) & 1) != 0;
}

void setBit(std::vector<uint64_t>& bits, oid_t oid) {
  if (oid / 64 >= bits.size()) bits.resize(oid / 64 + 1, 0);
  bits[oid / 64] |= uint64_t{1} << (oid % 64);
}

}  // namespace

dbTableMembership* dbTableMembership::forThread(dbDatabase& db) {
  static thread_local dbTableMembership cache;
  if (!db.isOpened()) return nullptr;
  dbDatabaseThreadContext* ctx = dbInternal(db).threadContext();
  if (ctx->readLocked == 0 && ctx->writeLocked == 0) return nullptr;
  // Not linked: the first use in this transaction (or in another database).
  if (cache.isEmpty() || cache.db_ != &db) {
    const dbDatabaseInternal::StateMark now = dbInternal(db).stateMark();
    // Old entries survive only for the same database, when the last transaction kept them and the
    // state mark has not moved since.
    const bool stillTrue = cache.db_ == &db && cache.isKept_ && cache.kept_ == now;
    if (!stillTrue) cache.entries_.clear();
    cache.isKept_ = false;
    cache.start_ = now;
    cache.db_ = &db;
    dbInternal(db).linkCursor(&cache);
  }
  return &cache;
}

dbTableMembership::Entry* dbTableMembership::find(oid_t tableOid) {
  for (Entry& e : entries_) {
    if (e.table == tableOid) {
      e.lastUse = ++clock_;
      return &e;
    }
  }
  return nullptr;
}

dbTableMembership::Entry* dbTableMembership::build(oid_t tableOid) {
  if (!liveRow(*db_, tableOid)) return nullptr;
  const char* table = db_->objectAddress(tableOid);
  uint32_t rows = dbLayout::get32(table, dbLayout::kTableNRows);
  std::vector<uint64_t> bits((static_cast<size_t>(db_->usedEntries()) + 63) / 64, 0);
  oid_t oid = dbLayout::get32(table, dbLayout::kTableFirstRow);
  for (uint32_t k = 0; oid != 0; k++) {
    // A list longer than the row count or through a dead id is not trusted.
    if (k >= rows || !liveRow(*db_, oid) || testBit(bits, oid)) return nullptr;
    setBit(bits, oid);
    oid = dbLayout::get32(db_->objectAddress(oid), dbLayout::kRowNext);
  }
  // Evicting or pushing can move entries_, so an Entry pointer stays valid only until the next
  // build or forgetTable.
  if (entries_.size() >= kMaxTables) {
    size_t oldest = 0;
    for (size_t i = 1; i < entries_.size(); i++)
      if (entries_[i].lastUse < entries_[oldest].lastUse) oldest = i;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(oldest));
  }
  entries_.push_back(Entry{tableOid, std::move(bits), ++clock_});
  return &entries_.back();
}

bool dbTableMembership::contains(oid_t tableOid, oid_t oid) {
  Entry* e = find(tableOid);
  if (e == nullptr) e = build(tableOid);
  return e != nullptr && testBit(e->bits, oid);
}

void dbTableMembership::add(oid_t tableOid, oid_t oid) {
  // Without an entry nothing is recorded; a later build walks the list and finds the row anyway.
  if (Entry* e = find(tableOid)) setBit(e->bits, oid);
}

void dbTableMembership::forgetTable(oid_t tableOid) {
  for (size_t i = 0; i < entries_.size(); i++) {
    if (entries_[i].table == tableOid) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void dbTableMembership::onTransactionEnd() {
  // Called before the locks go: nobody else can have changed the file yet.
  const dbDatabaseInternal::StateMark now = dbInternal(*db_).stateMark();
  // Entries are kept only when no reopening and no rollback happened since this transaction first
  // used the cache.
  isKept_ = now.opening == start_.opening && now.rollbacks == start_.rollbacks;
  if (isKept_) {
    kept_ = now;
  } else {
    entries_.clear();
  }
}

void dbTableMembership::onRecordChanged(oid_t id, bool removed) {
  // Insertions are ignored, since a missing bit only means "not known".
  if (!removed) return;
  for (Entry& e : entries_)
    if (id / 64 < e.bits.size()) e.bits[id / 64] &= ~(uint64_t{1} << (id % 64));
}
