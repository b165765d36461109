// Sorted object ids: every held id is found at its sorted index, absent ids
// give -1, and the search never leaves the ids it holds.

#include <gtest/gtest.h>

#include <vector>

#include "engine286/sorted_oids.h"

namespace {

TEST(SortedOids, FindsEveryIdAtItsSortedIndex) {
  std::vector<std::vector<oid_t>> inputs = {
      {8194}, {9000, 8194}, {8300, 8200, 8250, 9999, 8194, 8201}, {8196, 8195, 8194, 8197}, {10, 20, 30, 40, 50},
      {2000000, 8194, 70000}};  // ids far apart are searched, ids close together looked up
  for (const auto& input : inputs) {
    dbSortedOids s;
    ASSERT_TRUE(s.build(input));
    ASSERT_EQ(s.size(), input.size());
    for (size_t i = 1; i < s.size(); ++i) EXPECT_LT(s[i - 1], s[i]);
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s.find(s[i]), int4(i));
    for (oid_t absent : {oid_t(0), oid_t(8193), oid_t(8195 + 100000), oid_t(15), oid_t(45), oid_t(1999999), oid_t(2000001)}) {
      bool held = false;
      for (oid_t id : input) held = held || id == absent;
      if (!held) {
        EXPECT_EQ(s.find(absent), -1) << absent;
      }
    }
  }
}

TEST(SortedOids, EmptyAndRebuiltHoldOnlyTheirOwnIds) {
  dbSortedOids s;
  EXPECT_FALSE(s.build({}));
  EXPECT_EQ(s.find(8194), -1);
  ASSERT_TRUE(s.build({8300, 8200, 8250}));
  ASSERT_TRUE(s.build({8194}));  // a smaller selection: the old ids are gone
  EXPECT_EQ(s.find(8300), -1);
  EXPECT_EQ(s.find(8194), 0);
  s.clear();
  EXPECT_EQ(s.find(8194), -1);
}

}  // namespace
