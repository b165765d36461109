// The first free number of a record type (model/number_lookup.h): the number asked for when no
// record has it, else the first one after it that no record has, found in one walk over the
// table's numbers; nothing when every number up to the largest int4 is taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "model/number_lookup.h"
#include "model/purchase_order.h"
#include "model/sale_order.h"
#include "test_database.h"

namespace {

constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();

class FirstFreeNumber : public ::testing::Test {
 protected:
  template <class T>
  oid_t add(std::int32_t number) {
    T r;
    r.id = number;
    return data.insert(r);
  }

  qbtest::TestDatabase data;
};

// Taken numbers on both sides of the asked one, a run, a number stored twice, the last ones.
TEST_F(FirstFreeNumber, StepsOverTheTakenNumbersFromTheOneAskedFor) {
  for (const std::int32_t n : {-3, 1, 2, 3, 5, 7, 7, 8, 100, kLast - 2, kLast}) add<SaleOrder>(n);
  data.commit();
  const struct {
    std::int32_t from;
    std::optional<std::int32_t> free;
  } cases[] = {{-5, -5},    {-3, -2},        {0, 0},          {1, 4},          {4, 4},     {5, 6},
               {7, 9},      {100, 101},      {99, 99},        {kLast - 3, kLast - 3},      {kLast - 2, kLast - 1},
               {kLast - 1, kLast - 1},       {kLast, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(firstFreeNumber<SaleOrder>(c.from), c.free) << c.from;

  // The open transaction's own changes count: a number just stored is taken, a removed one free.
  add<SaleOrder>(kLast - 1);
  EXPECT_EQ(firstFreeNumber<SaleOrder>(kLast - 2), std::nullopt);
  {
    vexalCursor<SaleOrder> c(cursorWritable);
    ASSERT_EQ(c.selectByQuery(byIntNumber<SaleOrder>(2)), 1);
    c.removeCurrent();
  }
  EXPECT_EQ(firstFreeNumber<SaleOrder>(1), 2);
  // Each record type has its own numbers.
  EXPECT_EQ(firstFreeNumber<PurchaseOrder>(1), 1);
  add<PurchaseOrder>(1);
  EXPECT_EQ(firstFreeNumber<PurchaseOrder>(1), 2);
  EXPECT_EQ(firstFreeNumber<SaleOrder>(1), 2);
}

// Numbers stored out of order: the free one is found wherever the taken ones lie in the table,
// right after a run that fills as many places as the table has rows, and in a run ending at the
// largest int4.
TEST_F(FirstFreeNumber, FindsTheGapOfALongRunStoredOutOfOrder) {
  std::vector<std::int32_t> numbers;
  for (std::int32_t n = 1; n <= 3000; ++n)
    if (n != 1234) numbers.push_back(n);
  for (std::int32_t k = 0; k < 500; ++k) numbers.push_back(kLast - k);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  for (const std::int32_t n : numbers) add<SaleOrder>(n);
  data.commit();
  EXPECT_EQ(firstFreeNumber<SaleOrder>(1), 1234);
  EXPECT_EQ(firstFreeNumber<SaleOrder>(1235), 3001);
  EXPECT_EQ(firstFreeNumber<SaleOrder>(kLast - 600), kLast - 600);
  EXPECT_EQ(firstFreeNumber<SaleOrder>(kLast - 499), std::nullopt);
  add<SaleOrder>(1234);
  EXPECT_EQ(firstFreeNumber<SaleOrder>(1), 3001) << "every row's number fills the span searched";
}

}  // namespace
