/*
 * Keeps a persistent balanced tree index whose nodes each hold 1 to kPageItems row ids in key
 * order, with left and right links and an AVL balance byte. Keys are not stored in nodes: each
 * comparison reads the key from the row through dbStoredKey, using the key type, size, comparator
 * and offset each public function packs into a Tree. Every public operation starts from the root
 * in the index header object and writes any new root back through setRoot. Each recursive visit
 * opens a Level that counts depth and steps in bounds shared by the operation.
 */
#include "engine286/tree_index.h"

#include <cstring>
#include <utility>

#include "engine286/database_internal.h"
#include "engine286/field_type.h"

using namespace dbLayout;

namespace {

using T = dbTreeIndex;

struct Tree {
  dbDatabaseInternal* db;
  int type;
  size_t size;
  dbFieldDescriptor::KeyCompare comparator;
  size_t offset;
  // bounds is built from db by its default initializer, so db must stay declared before it.
  mutable T::Bounds bounds{db};

  // The key of a row as the comparison takes it.
  const void* key(oid_t rowId) const { return dbStoredKey(db, rowId, type, size, offset); }
  int compare(const void* a, const void* b) const { return dbCompareKeys(type, size, comparator, a, b); }

  const char* node(oid_t n) const { return T::node(db, n); }
  char* wnode(oid_t n) const { return db->writableObject(n); }
  static oid_t left(const char* p) { return get32(p, T::kLeft); }
  static oid_t right(const char* p) { return get32(p, T::kRight); }
  // Balance is a signed byte: -1 when the left side is higher, 1 when the right is, 0 when even.
  static int balance(const char* p) { return static_cast<int8_t>(p[T::kBalance]); }
  static int count(const char* p) { return get16(p, T::kCount); }
  static oid_t item(const char* p, int i) { return get32(p, T::kItems + 4 * uint32_t(i)); }
  // Node changes are written through the database (see writeThroughFile).
  void put(const char* p, uint32_t field, const void* data, size_t bytes) const {
    // The node pointer becomes a file offset from the base address for the write.
    db->writeThroughFile(size_t(p - db->baseAddress()) + field, data, bytes);
  }
  void setItem(const char* p, int i, oid_t v) const { db->putWord(p, T::kItems + 4 * uint32_t(i), v); }
  void setBalance(const char* p, int b) const {
    const int8_t v = static_cast<int8_t>(b);
    put(p, T::kBalance, &v, 1);
  }
  void setCount(const char* p, int c) const {
    char v[2];
    put16(v, 0, static_cast<uint16_t>(c));
    put(p, T::kCount, v, 2);
  }
  void setLeft(oid_t n, oid_t v) const {
    // Links are written only when they change, saving a write per untouched node.
    if (left(node(n)) != v) db->putWord(wnode(n), T::kLeft, v);
  }
  void setRight(oid_t n, oid_t v) const {
    if (right(node(n)) != v) db->putWord(wnode(n), T::kRight, v);
  }

  oid_t newNode(oid_t rowId) const {
    // The whole 512-byte image is written at once: count 1, the row as item 0, links and balance
    // zero.
    oid_t n = db->allocateInternalObject(kTreeNodeObject);
    char fresh[512] = {};
    put16(fresh, T::kCount, 1);
    put32(fresh, T::kItems, rowId);
    put(db->internalObjectAddress(n), 0, fresh, sizeof fresh);
    return n;
  }

  // Puts `rowId` at place `pos` of a node of `cnt` items, those after it
  // moving up one place: the items and the count go in one write.
  void insertItem(const char* p, int pos, int cnt, oid_t rowId) const {
    // The tail items follow the new id in one buffer; pos 2 in a node of 5 writes the new id and
    // old items 2..4 from place 2, with count 6. cnt must be below kPageItems.
    char items[4 * T::kPageItems];
    put32(items, 0, rowId);
    std::memcpy(items + 4, p + T::kItems + 4 * pos, size_t(cnt - pos) * 4);
    char count[2];
    put16(count, 0, static_cast<uint16_t>(cnt + 1));
    const size_t at = size_t(p - db->baseAddress());
    db->writeTogether({{at + T::kItems + 4 * uint32_t(pos), items, size_t(cnt - pos + 1) * 4},
                       {at + T::kCount, count, sizeof count}});
  }

  // Items [from, from+n) of a node move by `delta` places.
  void moveItems(const char* p, int from, int n, int delta) const {
    if (n > 0) {
      char items[512];
      // Copying into a buffer first lets source and destination overlap; the 512-byte buffer holds
      // up to 128 ids.
      std::memcpy(items, p + T::kItems + 4 * from, size_t(n) * 4);
      put(p, T::kItems + 4 * uint32_t(from + delta), items, size_t(n) * 4);
    }
  }

  // ---- rotations; each returns the new root of the subtree
  oid_t rotateAfterRightGrew(oid_t n) const {
    // Called when n was already right-higher and its right side grew: a right-higher child takes a
    // single rotation, otherwise a double one through the child's left node.
    const oid_t r = right(node(n));
    if (balance(node(r)) == 1) {
      setRight(n, left(node(r)));
      setLeft(r, n);
      setBalance(wnode(n), 0);
      setBalance(wnode(r), 0);
      return r;
    }
    return doubleRight(n, r);
  }
  oid_t doubleRight(oid_t n, oid_t r) const {
    const oid_t r2 = left(node(r));
    const int b2 = balance(node(r2));
    setLeft(r, right(node(r2)));
    setRight(r2, r);
    setRight(n, left(node(r2)));
    setLeft(r2, n);
    // r2 becomes the root and its old balance sets the others: b2 of 1 leaves n at -1, b2 of -1
    // leaves r at 1, and 0 evens both.
    setBalance(wnode(n), b2 == 1 ? -1 : 0);
    setBalance(wnode(r), b2 == -1 ? 1 : 0);
    setBalance(wnode(r2), 0);
    return r2;
  }
  oid_t rotateAfterLeftGrew(oid_t n) const {
    const oid_t l = left(node(n));
    if (balance(node(l)) == -1) {
      setLeft(n, right(node(l)));
      setRight(l, n);
      setBalance(wnode(n), 0);
      setBalance(wnode(l), 0);
      return l;
    }
    return doubleLeft(n, l);
  }
  oid_t doubleLeft(oid_t n, oid_t l) const {
    const oid_t l2 = right(node(l));
    const int b2 = balance(node(l2));
    setRight(l, left(node(l2)));
    setLeft(l2, l);
    setLeft(n, right(node(l2)));
    setRight(l2, n);
    setBalance(wnode(n), b2 == -1 ? 1 : 0);
    setBalance(wnode(l), b2 == 1 ? -1 : 0);
    setBalance(wnode(l2), 0);
    return l2;
  }

  // Inserts into the subtree at n; returns its new root and whether it grew.
  std::pair<oid_t, bool> insert(oid_t n, oid_t rowId, const void* k) const {
    T::Level level(bounds, n);
    const char* p = node(n);
    const int cnt = count(p);
    // Keys above the first and below the last go into this node; keys above the last go right or
    // are appended; keys at or below the first go left or are prepended.
    const int cmpFirst = compare(k, key(item(p, 0)));
    if (cmpFirst > 0) {
      const int cmpLast = compare(k, key(item(p, cnt - 1)));
      if (cmpLast < 0) {
        // Binary search over places 1..cnt-1 for the first item not below the key, stopping early
        // on an equal key, so pos lies in 1..cnt-1.
        int l = 1, r = cnt - 1;
        while (l < r) {
          int m = (l + r) / 2;
          int c = compare(k, key(item(p, m)));
          if (c == 0) {
            r = m;
            break;
          }
          if (c > 0) {
            l = m + 1;
          } else {
            r = m;
          }
        }
        const int pos = r;
        char* w = wnode(n);
        if (cnt < T::kPageItems) {
          insertItem(w, pos, cnt, rowId);
          return {n, false};
        }
        oid_t reinsert;
        // A full node pushes out an edge item and reinserts it: the last when left-higher, which
        // then goes right, otherwise the first, which then goes left.
        if (balance(w) < 0) {
          reinsert = item(w, cnt - 1);
          moveItems(w, pos, cnt - 1 - pos, 1);
          setItem(w, pos, rowId);
        } else {
          reinsert = item(w, 0);
          moveItems(w, 1, pos - 1, -1);
          setItem(w, pos - 1, rowId);
        }
        return insert(n, reinsert, key(reinsert));
      }
      const oid_t rc = right(p);
      // A key equal to the last stays here while there is room, keeping equal keys together;
      // otherwise it goes right.
      if ((rc != 0 && cmpLast != 0) || cnt == T::kPageItems) {
        bool grew;
        if (rc == 0) {
          setRight(n, newNode(rowId));
          grew = true;
        } else {
          auto res = insert(rc, rowId, k);
          setRight(n, res.first);
          grew = res.second;
        }
        if (!grew) return {n, false};
        // After the right side grew, a left-higher node evens out, an even one becomes
        // right-higher and taller, and a right-higher one rotates.
        const int b = balance(node(n));
        if (b < 0) {
          setBalance(wnode(n), 0);
          return {n, false};
        }
        if (b == 0) {
          setBalance(wnode(n), 1);
          return {n, true};
        }
        return {rotateAfterRightGrew(n), false};
      }
      insertItem(wnode(n), cnt, cnt, rowId);
      return {n, false};
    }
    const oid_t lc = left(p);
    // With room, a key goes first in this node when there is no left child or it equals the first
    // key.
    if (cnt < T::kPageItems && (lc == 0 || cmpFirst == 0)) {
      insertItem(wnode(n), 0, cnt, rowId);
      return {n, false};
    }
    bool grew;
    if (lc == 0) {
      setLeft(n, newNode(rowId));
      grew = true;
    } else {
      auto res = insert(lc, rowId, k);
      setLeft(n, res.first);
      grew = res.second;
    }
    if (!grew) return {n, false};
    const int b = balance(node(n));
    if (b > 0) {
      setBalance(wnode(n), 0);
      return {n, false};
    }
    if (b == 0) {
      setBalance(wnode(n), -1);
      return {n, true};
    }
    return {rotateAfterLeftGrew(n), false};
  }

  // Rebalancing after one side became lower; returns the new root and 1 when
  // the subtree became lower, 0 otherwise.
  std::pair<oid_t, int> leftLower(oid_t n) const {
    // A left-higher node evens out and is lower, an even one turns right-higher at the same
    // height, and a right-higher one rotates, keeping its height only when the right child was
    // even.
    const int b = balance(node(n));
    if (b < 0) {
      setBalance(wnode(n), 0);
      return {n, 1};
    }
    if (b == 0) {
      setBalance(wnode(n), 1);
      return {n, 0};
    }
    const oid_t r = right(node(n));
    const int rb = balance(node(r));
    if (rb < 0) return {doubleRight(n, r), 1};
    setRight(n, left(node(r)));
    setLeft(r, n);
    if (rb == 0) {
      setBalance(wnode(n), 1);
      setBalance(wnode(r), -1);
      return {r, 0};
    }
    setBalance(wnode(n), 0);
    setBalance(wnode(r), 0);
    return {r, 1};
  }
  std::pair<oid_t, int> rightLower(oid_t n) const {
    const int b = balance(node(n));
    if (b > 0) {
      setBalance(wnode(n), 0);
      return {n, 1};
    }
    if (b == 0) {
      setBalance(wnode(n), -1);
      return {n, 0};
    }
    const oid_t l = left(node(n));
    const int lb = balance(node(l));
    if (lb > 0) return {doubleLeft(n, l), 1};
    setLeft(n, right(node(l)));
    setRight(l, n);
    if (lb == 0) {
      setBalance(wnode(n), -1);
      setBalance(wnode(l), 1);
      return {l, 0};
    }
    setBalance(wnode(n), 0);
    setBalance(wnode(l), 0);
    return {l, 1};
  }

  // Removes from the subtree at n; returns its new root and 1 (lower),
  // 0 (removed, same height) or -1 (not found).
  std::pair<oid_t, int> remove(oid_t n, oid_t rowId, const void* k) const {
    T::Level level(bounds, n);
    const char* p = node(n);
    const int cmpFirst = compare(k, key(item(p, 0)));
    const oid_t lc = left(p);
    // Rows with keys equal to the first may also lie in the left subtree, so it is tried first; -1
    // from there sends the search on into this node.
    if (cmpFirst <= 0 && lc != 0) {
      auto res = remove(lc, rowId, k);
      setLeft(n, res.first);
      if (res.second == 1) return leftLower(n);
      if (res.second == 0) return {n, 0};
    }
    p = node(n);
    const int cnt = count(p);
    const int cmpLast = compare(k, key(item(p, cnt - 1)));
    if (cmpLast <= 0) {
      int pos = -1;
      // Several rows may share a key, so the items are scanned for the exact row id.
      for (int i = 0; i < cnt; i++) {
        if (item(p, i) == rowId) {
          pos = i;
          break;
        }
      }
      if (pos >= 0) {
        const oid_t l = left(p), r = right(p);
        // A node losing its only item with at most one child is freed, and that child, or 0, takes
        // its place.
        if (cnt == 1 && (r == 0 || l == 0)) {
          db->freeInternalObject(n);
          return {r == 0 ? l : r, 1};
        }
        // A thin node refills instead of shrinking: the greatest item of the left subtree enters
        // at place 0, or the smallest of the right at the end, and is then removed from that
        // subtree by its own key.
        if (cnt <= T::kBorrowThreshold) {
          if (l != 0 && balance(p) <= 0) {
            oid_t m = l;
            for (uint64_t steps = 0; right(node(m)) != 0; m = right(node(m))) db->walkStep(steps, m);
            const oid_t greatest = item(node(m), count(node(m)) - 1);
            char* w = wnode(n);
            moveItems(w, 0, pos, 1);
            setItem(w, 0, greatest);
            auto res = remove(l, greatest, key(greatest));
            setLeft(n, res.first);
            if (res.second == 1) return leftLower(n);
            return {n, 0};
          }
          if (r != 0) {
            oid_t m = r;
            for (uint64_t steps = 0; left(node(m)) != 0; m = left(node(m))) db->walkStep(steps, m);
            const oid_t smallest = item(node(m), 0);
            char* w = wnode(n);
            moveItems(w, pos + 1, cnt - 1 - pos, -1);
            setItem(w, cnt - 1, smallest);
            auto res = remove(r, smallest, key(smallest));
            setRight(n, res.first);
            if (res.second == 1) return rightLower(n);
            return {n, 0};
          }
        }
        char* w = wnode(n);
        moveItems(w, pos + 1, cnt - 1 - pos, -1);
        setCount(w, cnt - 1);
        return {n, 0};
      }
      // Rows sharing the last key may continue in the right subtree.
      if (cmpLast < 0) return {n, -1};
    }
    const oid_t rc = right(node(n));
    if (rc == 0) return {n, -1};
    auto res = remove(rc, rowId, k);
    setRight(n, res.first);
    if (res.second == 1) return rightLower(n);
    // 0 or -1 from the right subtree passes up unchanged.
    return {n, res.second};
  }

  void freeAll(oid_t n) const {
    if (n == 0) return;
    T::Level level(bounds, n);
    const char* p = node(n);
    // Both links are read before the node is freed; children go first.
    const oid_t l = left(p), r = right(p);
    freeAll(l);
    freeAll(r);
    db->freeInternalObject(n);
  }

  // ---- searches; each returns false when the search must stop
  bool belowHigh(oid_t rowId, const dbSearchContext& sc) const {
    if (sc.lastKey == nullptr) return true;
    int c = compare(key(rowId), sc.lastKey);
    return c < 0 || (c == 0 && sc.lastKeyInclusive);
  }
  bool take(oid_t rowId, dbSearchContext& sc) const {
    // A row failing the condition is skipped and the search goes on; add returning false stops it.
    if (sc.condition && !sc.condition(rowId)) return true;
    return sc.add(rowId);
  }
  // The rows a search reads next are read from memory ahead: their entries
  // some steps before, the rows a few steps before.
  static constexpr int kEntriesAhead = 16, kRowsAhead = 8;
  void readAhead(const char* p, int i, int cnt) const {
    // Entries are prefetched 16 items ahead and rows 8; readAheadFrom primes the first window.
    if (i + kEntriesAhead < cnt) db->prefetchEntry(item(p, i + kEntriesAhead));
    if (i + kRowsAhead < cnt) db->prefetchObject(item(p, i + kRowsAhead));
  }
  void readAheadFrom(const char* p, int start, int cnt) const {
    for (int i = start; i < start + kEntriesAhead && i < cnt; i++) db->prefetchEntry(item(p, i));
    for (int i = start; i < start + kRowsAhead && i < cnt; i++) db->prefetchObject(item(p, i));
  }
  bool passesLow(oid_t rowId, const dbSearchContext& sc) const {
    int c = compare(key(rowId), sc.firstKey);
    return c > 0 || (c == 0 && sc.firstKeyInclusive);
  }
  bool find(oid_t n, dbSearchContext& sc) const {
    if (n == 0) return true;
    T::Level level(bounds, n);
    sc.probes += 1;
    const char* p = node(n);
    const int cnt = count(p);
    int start = 0;
    // If the first item fails the low bound, the left subtree is skipped, as its keys are lower
    // still; if the last fails too, the whole node is.
    if (sc.firstKey != nullptr && !passesLow(item(p, 0), sc)) {
      if (!passesLow(item(p, cnt - 1), sc)) return find(right(p), sc);
      int l = 1, r = cnt - 1;
      while (l < r) {
        int m = (l + r) / 2;
        if (passesLow(item(p, m), sc)) {
          r = m;
        } else {
          l = m + 1;
        }
      }
      start = r;
    } else if (!find(left(p), sc)) {
      return false;
    }
    p = node(n);
    const int items = count(p);
    readAheadFrom(p, start, items);
    // Keys ascend within the node: when its last lies below the high bound,
    // so do all of them.
    const bool whole = belowHigh(item(p, items - 1), sc);
    for (int i = start; i < items; i++) {
      readAhead(p, i, items);
      // The first item failing the high bound ends the whole search, since every later item is
      // greater.
      if (!whole && !belowHigh(item(p, i), sc)) return false;
      if (!take(item(p, i), sc)) return false;
    }
    return find(right(node(n)), sc);
  }
  bool walk(oid_t n, dbSearchContext& sc, bool ascending) const {
    if (n == 0) return true;
    T::Level level(bounds, n);
    sc.probes += 1;
    const char* p = node(n);
    // Descending walks visit the right side first and read items from the end.
    if (!walk(ascending ? left(p) : right(p), sc, ascending)) return false;
    p = node(n);
    const int cnt = count(p);
    readAheadFrom(p, 0, cnt);
    for (int i = 0; i < cnt; i++) {
      if (ascending) readAhead(p, i, cnt);
      oid_t rowId = item(p, ascending ? i : cnt - 1 - i);
      if (sc.condition && !sc.condition(rowId)) continue;
      if (!sc.add(rowId)) return false;
    }
    p = node(n);
    return walk(ascending ? right(p) : left(p), sc, ascending);
  }
};

void setRoot(dbDatabaseInternal* db, oid_t treeId, oid_t root) {
  // The header is written only when the root changes.
  if (T::rootOf(db, treeId) != root) put32(db->writableObject(treeId), kTreeRoot, root);
}

}  // namespace

oid_t dbTreeIndex::rootOf(const dbDatabaseInternal* db, oid_t treeId) {
  return get32(db->linkedObject(treeId, kTreeHeaderObject), kTreeRoot);
}

const char* dbTreeIndex::node(const dbDatabaseInternal* db, oid_t node) {
  const char* p = db->linkedObject(node, kTreeNodeObject);
  const int count = get16(p, kCount);
  if (count < 1 || count > kPageItems) db->reportCorruption("tree index node %u holds %d items", node, count);
  return p;
}

dbTreeIndex::Level::Level(Bounds& bounds, oid_t node) : bounds_(bounds) {
  // depth and steps belong to the bounds shared by one operation, so both limits cover all its
  // recursive visits.
  if (++bounds_.depth > kMaxDepth) bounds_.db->reportCorruption("tree index node %u lies too deep", node);
  bounds_.db->walkStep(bounds_.steps, node);
}

oid_t dbTreeIndex::create(dbDatabaseInternal* db) {
  oid_t id = db->allocateInternalObject(kTreeHeaderObject);
  // A root of 0 means an empty tree throughout this file.
  put32(db->internalObjectAddress(id), kTreeRoot, 0);
  return id;
}

void dbTreeIndex::insert(dbDatabaseInternal* db, oid_t treeId, oid_t rowId, int keyType, size_t keySize,
                         dbFieldDescriptor::KeyCompare comparator, size_t keyOffset) {
  Tree t{db, keyType, keySize, comparator, keyOffset};
  const oid_t root = rootOf(db, treeId);
  if (root == 0) {
    setRoot(db, treeId, t.newNode(rowId));
    return;
  }
  // The key is read from the row, so the row must already hold the key it is indexed under.
  setRoot(db, treeId, t.insert(root, rowId, t.key(rowId)).first);
}

void dbTreeIndex::remove(dbDatabaseInternal* db, oid_t treeId, oid_t rowId, int keyType, size_t keySize,
                         dbFieldDescriptor::KeyCompare comparator, size_t keyOffset) {
  Tree t{db, keyType, keySize, comparator, keyOffset};
  const oid_t root = rootOf(db, treeId);
  if (root == 0) db->reportCorruption("row %u is missing from tree index %u", rowId, treeId);
  // The key is read from the row, so a row must be removed while it still holds the key it was
  // inserted with; -1 means no node held it.
  auto res = t.remove(root, rowId, t.key(rowId));
  if (res.second == -1) db->reportCorruption("row %u is missing from tree index %u", rowId, treeId);
  setRoot(db, treeId, res.first);
}

void dbTreeIndex::find(dbDatabaseInternal* db, oid_t treeId, dbSearchContext& sc) {
  Tree t{db, sc.type, sc.sizeofType, sc.comparator, sc.offs};
  t.find(rootOf(db, treeId), sc);
}

void dbTreeIndex::walkAscending(dbDatabaseInternal* db, oid_t treeId, dbSearchContext& sc) {
  Tree t{db, sc.type, sc.sizeofType, sc.comparator, sc.offs};
  t.walk(rootOf(db, treeId), sc, true);
}

void dbTreeIndex::walkDescending(dbDatabaseInternal* db, oid_t treeId, dbSearchContext& sc) {
  Tree t{db, sc.type, sc.sizeofType, sc.comparator, sc.offs};
  t.walk(rootOf(db, treeId), sc, false);
}

void dbTreeIndex::clear(dbDatabaseInternal* db, oid_t treeId) {
  // freeAll never compares keys, so no key description is needed.
  Tree t{db, 0, 0, nullptr, 0};
  t.freeAll(rootOf(db, treeId));
  setRoot(db, treeId, 0);
}

void dbTreeIndex::drop(dbDatabaseInternal* db, oid_t treeId) {
  // Nodes are freed before the header that holds the root.
  clear(db, treeId);
  db->freeInternalObject(treeId);
}
