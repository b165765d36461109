#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine286/oid_sort.h"
#include "engine286/selection.h"

namespace {

std::vector<oid_t> ids(const dbSelection& s) {
  std::vector<oid_t> v;
  s.toVector(v);
  return v;
}

std::vector<uint32_t> segmentCounts(const dbSelection& s) {
  std::vector<uint32_t> v;
  for (auto* g = s.first; g != nullptr; g = g->next) v.push_back(g->nRows);
  return v;
}

void fill(dbSelection& s, oid_t from, oid_t count) {
  for (oid_t k = 0; k < count; k++) s.add(from + k);
}

// Ids whose key is id / 10: ten ids share each key; sorting by key shows
// exactly where equal keys end up.
int byTens(oid_t a, oid_t b) { return static_cast<int>(a / 10) - static_cast<int>(b / 10); }

}  // namespace

TEST(Selection, SegmentsOf1024AndReverseKeepsLinks) {
  dbSelection s;
  fill(s, 1, 1025);
  EXPECT_EQ(s.nRows, 1025u);
  EXPECT_EQ(segmentCounts(s), (std::vector<uint32_t>{1024, 1}));
  s.reverse();
  auto v = ids(s);
  ASSERT_EQ(v.size(), 1025u);
  EXPECT_EQ(v.front(), 1025u);
  EXPECT_EQ(v.back(), 1u);
  EXPECT_EQ(segmentCounts(s), (std::vector<uint32_t>{1, 1024}));
  EXPECT_EQ(s.first->prev, nullptr);
  EXPECT_EQ(s.last->next, nullptr);
  EXPECT_EQ(s.first->next->prev, s.first);
  // Appending after a reversal goes behind the new last segment.
  s.add(7);
  EXPECT_EQ(ids(s).back(), 7u);
}

TEST(Selection, SeekLandsInTheRightSegment) {
  dbSelection s;
  fill(s, 100, 2500);
  ASSERT_TRUE(s.seek(2499));
  EXPECT_EQ(s.curr, s.last);
  EXPECT_EQ(s.current(), 100u + 2499);
  ASSERT_TRUE(s.seek(1024));
  EXPECT_EQ(s.curr, s.first->next);
  EXPECT_EQ(s.pos, 0u);
  EXPECT_FALSE(s.seek(2500));
}

TEST(Selection, RemoveAtPositionMovesOnAndFreesEmptySegments) {
  struct Case {
    const char* name;
    oid_t count;
    uint64_t at;
    oid_t nextCurrent;  // 0: nothing current afterwards
    std::vector<uint32_t> segments;
  } cases[] = {
      {"middle of a segment", 5, 2, 4, {4}},
      {"last of a segment with others", 5, 4, 4, {4}},
      {"only id", 1, 0, 0, {}},
      {"lone id of the last segment", 1025, 1024, 1024, {1024}},
      {"first of a full segment", 1025, 0, 2, {1023, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dbSelection s;
    fill(s, 1, c.count);
    ASSERT_TRUE(s.seek(c.at));
    EXPECT_EQ(s.removeAtPosition(), c.nextCurrent);
    EXPECT_EQ(s.nRows, c.count - 1);
    EXPECT_EQ(segmentCounts(s), c.segments);
  }
  // A segment emptied in the middle hands over to the next one.
  dbSelection s;
  fill(s, 1, 2049);
  for (int k = 0; k < 1024; k++) {
    ASSERT_TRUE(s.seek(1024));
    s.removeAtPosition();
  }
  EXPECT_EQ(segmentCounts(s), (std::vector<uint32_t>{1024, 1}));
  EXPECT_EQ(s.current(), 2049u);
  EXPECT_TRUE(s.seek(1024));
  EXPECT_EQ(s.current(), 2049u);
}

TEST(Selection, SpliceMovesSegments) {
  dbSelection a, b;
  fill(a, 1, 3);
  fill(b, 10, 1030);
  a.splice(b);
  EXPECT_EQ(a.nRows, 1033u);
  EXPECT_EQ(b.nRows, 0u);
  EXPECT_EQ(b.first, nullptr);
  EXPECT_EQ(segmentCounts(a), (std::vector<uint32_t>{3, 1024, 6}));
  auto v = ids(a);
  EXPECT_EQ(v[3], 10u);
  EXPECT_EQ(v.back(), 1039u);
}

TEST(SelectionSort, SmallInputsTakeTheInsertionPass) {
  // Keys 2,1,2,1,0 with tie markers; std::stable_sort would give 0 1a 1b 2a 2b.
  // The insertion pass first swaps the smallest to the front, moving 2a last.
  std::vector<oid_t> v = {20, 11, 21, 12, 1};  // key = id / 10
  oidsort::sort(v.data(), v.size(), byTens);
  EXPECT_EQ(v, (std::vector<oid_t>{1, 11, 12, 21, 20}));
}

TEST(SelectionSort, SortedAndReversedInputs) {
  std::vector<oid_t> asc = {1, 2, 10, 11, 25};
  auto copy = asc;
  oidsort::sort(copy.data(), copy.size(), byTens);
  EXPECT_EQ(copy, asc);
  // Non-increasing keys are reversed whole: equal keys swap places.
  std::vector<oid_t> desc = {30, 31, 20, 21, 22, 5};
  oidsort::sort(desc.data(), desc.size(), byTens);
  EXPECT_EQ(desc, (std::vector<oid_t>{5, 22, 21, 20, 31, 30}));
}

TEST(SelectionSort, EveryPathSortsAndKeepsAPermutation) {
  std::mt19937 rng(42);
  for (size_t n : {2u, 3u, 50u, 51u, 52u, 300u, 5000u}) {
    for (int round = 0; round < 5; round++) {
      std::vector<oid_t> v(n);
      for (auto& x : v) x = rng() % (n * 3 + 1);
      auto want = v;
      std::sort(want.begin(), want.end());
      auto got = v;
      oidsort::sort(got.data(), got.size(), [](oid_t a, oid_t b) { return a < b ? -1 : a > b ? 1 : 0; });
      EXPECT_EQ(got, want) << "n=" << n;
      auto heap = v;
      oidsort::heapSort(heap.data(), heap.size(), *+[](oid_t a, oid_t b) { return a < b ? -1 : a > b ? 1 : 0; });
      EXPECT_EQ(heap, want) << "heap n=" << n;
    }
  }
}

TEST(SelectionSort, TieOrderOfTheLargeSortIsFixed) {
  // 400 ids, 40 distinct keys, shuffled by a fixed generator. The order of
  // equal keys after the sort is part of what every grid shows; these values
  // pin it down. A library sort gives a different order.
  std::vector<oid_t> v(400);
  std::iota(v.begin(), v.end(), 0);
  std::mt19937 rng(7);
  for (size_t k = v.size() - 1; k > 0; k--) std::swap(v[k], v[rng() % (k + 1)]);
  auto stable = v;
  std::stable_sort(stable.begin(), stable.end(), [](oid_t a, oid_t b) { return a / 10 < b / 10; });
  oidsort::sort(v.data(), v.size(), byTens);
  for (size_t k = 1; k < v.size(); k++) ASSERT_LE(v[k - 1] / 10, v[k] / 10);
  EXPECT_NE(v, stable);
  uint64_t h = 0;
  for (oid_t x : v) h = h * 1000003u + x;
  EXPECT_EQ((std::vector<oid_t>(v.begin(), v.begin() + 10)), (std::vector<oid_t>{4, 6, 1, 0, 2, 9, 7, 8, 3, 5}));
  EXPECT_EQ(h, 11646985202765937090ull);
}

TEST(SelectionSort, HeapSortOrderOfEqualKeys) {
  // Element 0 heads the heap with element 1 as its only child.
  std::vector<oid_t> v = {10, 11, 0};
  oidsort::heapSort(v.data(), v.size(), *+[](oid_t a, oid_t b) { return byTens(a, b); });
  EXPECT_EQ(v, (std::vector<oid_t>{0, 11, 10}));
}

TEST(SelectionSort, HeapSortTakesOverWhenTheDepthBudgetRunsOut) {
  // A comparator that counts calls: an input built so that the fixed pivot
  // index always picks a poor pivot must still finish in n log n comparisons.
  const size_t n = 20000;
  std::vector<oid_t> v(n);
  for (size_t k = 0; k < n; k++) v[k] = static_cast<oid_t>((k * 7919) % n);
  uint64_t calls = 0;
  auto cmp = [&calls](oid_t a, oid_t b) {
    calls++;
    return a < b ? -1 : a > b ? 1 : 0;
  };
  oidsort::sort(v.data(), v.size(), cmp);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  EXPECT_LT(calls, 40ull * n * 15);
}

TEST(SelectionSort, InconsistentComparatorStaysInRange) {
  // NaN compared naively is "after" everything and everything is after it.
  std::mt19937 rng(3);
  std::vector<double> keys(600);
  for (auto& k : keys) k = (rng() % 5 == 0) ? std::nan("") : static_cast<double>(rng() % 50);
  std::vector<oid_t> v(keys.size());
  std::iota(v.begin(), v.end(), 0);
  oidsort::sort(v.data(), v.size(), [&](oid_t a, oid_t b) {
    double x = keys[a], y = keys[b];
    return x < y ? -1 : x == y ? 0 : 1;
  });
  std::vector<oid_t> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (size_t k = 0; k < sorted.size(); k++) EXPECT_EQ(sorted[k], k);
}

TEST(SelectionSort, SelectionSortKeepsSegmentSizes) {
  dbSelection s;
  fill(s, 1, 1030);
  ASSERT_TRUE(s.seek(3));
  s.removeAtPosition();
  s.sort([](oid_t a, oid_t b) { return a > b ? -1 : a < b ? 1 : 0; });
  auto v = ids(s);
  EXPECT_EQ(v.front(), 1030u);
  EXPECT_EQ(v.back(), 1u);
  EXPECT_EQ(segmentCounts(s), (std::vector<uint32_t>{1023, 6}));
}
