/*
 * Maintains the segment chain behind a selection. Ids are appended into the last segment, put in a
 * new order in place by reverse and sort, moved wholesale between selections by splice, and
 * removed one at a time at the read position. clear keeps at most one emptied segment aside for
 * the next add. sort works on a flat copy and writes it back segment by segment, so segment sizes
 * never change.
 */
#include "engine286/selection.h"

#include <utility>

#include "engine286/oid_sort.h"

void dbSelection::add(oid_t oid) {
  // A new segment starts when there is none or the last is full; for example, the 1025th id opens
  // a second segment.
  if (last == nullptr || last->nRows == segmentCapacity) {
    segment* s = spare_ != nullptr ? spare_ : new segment;
    spare_ = nullptr;
    s->nRows = 0;
    s->next = nullptr;
    s->prev = last;
    if (last != nullptr) {
      last->next = s;
    } else {
      first = s;
    }
    last = s;
  }
  last->rows[last->nRows++] = oid;
  nRows++;
}

void dbSelection::reverse() {
  for (segment* s = first; s != nullptr;) {
    segment* next = s->next;
    oidsort::reverse(s->rows, s->nRows);
    std::swap(s->prev, s->next);
    s = next;
  }
  // Reversing each segment's ids, swapping each segment's links and then swapping the chain's ends
  // reverses the whole order without moving ids between segments.
  std::swap(first, last);
}

void dbSelection::clear() {
  for (segment* s = first; s != nullptr;) {
    segment* next = s->next;
    if (spare_ == nullptr) {
      spare_ = s;
    } else {
      delete s;
    }
    s = next;
  }
  first = last = curr = nullptr;
  nRows = 0;
  pos = 0;
}

void dbSelection::splice(dbSelection& other) {
  if (other.first == nullptr) {
    nRows += other.nRows;
    other.nRows = 0;
    return;
  }
  if (last == nullptr) {
    first = other.first;
  } else {
    last->next = other.first;
    other.first->prev = last;
  }
  last = other.last;
  nRows += other.nRows;
  other.first = other.last = other.curr = nullptr;
  other.nRows = 0;
  other.pos = 0;
}

void dbSelection::toVector(std::vector<oid_t>& out) const {
  out.clear();
  out.reserve(nRows);
  for (const segment* s = first; s != nullptr; s = s->next) out.insert(out.end(), s->rows, s->rows + s->nRows);
}

void dbSelection::fromVector(const std::vector<oid_t>& ids) {
  size_t k = 0;
  for (segment* s = first; s != nullptr && k < ids.size(); s = s->next)
    for (uint32_t i = 0; i < s->nRows && k < ids.size(); i++) s->rows[i] = ids[k++];
}

void dbSelection::sort(const std::function<int(oid_t, oid_t)>& cmp) {
  if (nRows < 2) return;
  std::vector<oid_t> ids;
  toVector(ids);
  struct Restore {
    dbSelection* self;
    std::vector<oid_t>* ids;
    ~Restore() { self->fromVector(*ids); }
  } restore{this, &ids};
  oidsort::sort(ids.data(), ids.size(), cmp);
}

oid_t dbSelection::removeAtPosition() {
  segment* s = curr;
  if (s == nullptr || pos >= s->nRows) return 0;
  if (nRows > 0) nRows--;
  s->nRows--;
  if (s->nRows == 0) {
    segment* next = s->next;
    segment* prev = s->prev;
    if (prev != nullptr) {
      prev->next = next;
    } else {
      first = next;
    }
    if (next != nullptr) {
      next->prev = prev;
    } else {
      last = prev;
    }
    delete s;
    if (next != nullptr) {
      curr = next;
      pos = 0;
      return curr->rows[0];
    }
    curr = prev;
    if (prev == nullptr) {
      pos = 0;
      return 0;
    }
    pos = prev->nRows - 1;
    return prev->rows[pos];
  }
  // If the removed id was not the last in its segment, the later ids shift down by one and the
  // position stays on the id that followed. Otherwise the position steps back to the segment's new
  // last id.
  if (pos < s->nRows) {
    for (uint32_t i = pos; i < s->nRows; i++) s->rows[i] = s->rows[i + 1];
    return s->rows[pos];
  }
  pos--;
  return s->rows[pos];
}

bool dbSelection::seek(uint64_t n) {
  for (segment* s = first; s != nullptr; s = s->next) {
    if (n < s->nRows) {
      curr = s;
      pos = static_cast<uint32_t>(n);
      return true;
    }
    n -= s->nRows;
  }
  return false;
}
