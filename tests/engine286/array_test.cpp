// dbArray: growth, views of fetched elements, copy-on-write, deep copies and
// the index checks (on in every build).

#include <gtest/gtest.h>

#include <cstring>

#include "engine286/array.h"
#include "engine286/exception.h"
#include "engine286/reference.h"
#include "error_lines.h"

namespace {

// An empty record type that serves only as the target of Ref; these tests touch nothing of it but
// object ids.
struct Item {};
using Ref = dbReference<Item>;

// The first append allocates eight slots, and a full array doubles: the 9th append gives 16 slots
// and the 17th gives 32.
TEST(Array, AppendGrowsToEightThenDoubles) {
  dbArray<Ref> a;
  struct Step {
    int appends;
    size_t capacity;
  } steps[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}};
  int done = 0;
  for (const Step& s : steps) {
    while (done < s.appends) a.append(Ref(100 + done++));
    EXPECT_EQ(a.allocatedSlots(), s.capacity) << s.appends;
  }
  // The earlier appends keep their order and ids across each reallocation.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(a.at(i)->objectId(), nat4(100 + i));
}

TEST(Array, InsertAtAndRemoveAtKeepOrder) {
  dbArray<int> a;
  for (int v : {1, 2, 4}) a.append(v);
  // The value comes first and the index second: 3 goes in at index 2, giving {1, 2, 3, 4}, then 0
  // goes in at the front.
  a.insertAt(3, 2);
  a.insertAt(0, 0);
  ASSERT_EQ(a.length(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], i);
  // Removing index 0 leaves {1, 2, 3, 4}, and then removing index 3 leaves {1, 2, 3}.
  a.removeAt(0);
  a.removeAt(3);
  ASSERT_EQ(a.length(), 3u);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
}

TEST(Array, FetchedViewIsCopiedBeforeAnyChange) {
  Ref stored[3] = {Ref(1), Ref(2), Ref(3)};
  dbArray<Ref> a;
  // resizeForLoad points the array at the caller's three elements and allocates no slots of its
  // own.
  a.resizeForLoad(stored, 3);
  EXPECT_EQ(a.allocatedSlots(), 0u);
  EXPECT_EQ(a.elements(), stored);

  // Writing through at() never reaches the stored elements.
  *a.at(1) = Ref(20);
  EXPECT_EQ(stored[1].objectId(), 2u);
  EXPECT_EQ(a.at(1)->objectId(), 20u);
  // The write through at() first copied the three viewed elements into owned slots.
  EXPECT_EQ(a.allocatedSlots(), 3u);

  dbArray<Ref> b;
  b.resizeForLoad(stored, 3);
  b.append(Ref(4));  // 2n slots, stored elements copied first
  // The three viewed elements are copied into 2 × 3 = 6 owned slots before the fourth is appended.
  EXPECT_EQ(b.allocatedSlots(), 6u);
  EXPECT_EQ(b.at(0)->objectId(), 1u);
  EXPECT_EQ(b.at(3)->objectId(), 4u);

  dbArray<Ref> c;
  c.resizeForLoad(stored, 3);
  c.removeAt(2);  // last element: the view only gets shorter
  EXPECT_EQ(c.elements(), stored);
  EXPECT_EQ(c.length(), 2u);
  c.removeAt(0);  // inner element: owned copy of exactly the new length
  EXPECT_NE(c.elements(), stored);
  EXPECT_EQ(c.allocatedSlots(), 1u);
  EXPECT_EQ(c.at(0)->objectId(), 2u);
  EXPECT_EQ(stored[0].objectId(), 1u);

  dbArray<signed char> bytes;
  signed char image[4] = {1, 2, 3, 4};
  bytes.resizeForLoad(image, 4);
  // writableElements also copies before handing out a pointer, so image keeps its 1.
  bytes.writableElements()[0] = 9;
  EXPECT_EQ(image[0], 1);
}

TEST(Array, CopiesOwnTheirElements) {
  dbArray<signed char> a;
  signed char src[5] = {1, 2, 3, 4, 5};
  // The true flag copies src into an owned buffer; the view at 607 passes false and keeps src
  // itself.
  a.assign(src, 5, true);
  {
    dbArray<signed char> b(a);
    dbArray<signed char> c;
    c = a;
    EXPECT_NE(b.elements(), a.elements());
    EXPECT_NE(c.elements(), a.elements());
    EXPECT_EQ(std::memcmp(c.elements(), src, 5), 0);
    // Self-assignment keeps all five elements.
    c = c;
    EXPECT_EQ(c.length(), 5u);
  }  // b and c free their own buffers; a's stays valid
  EXPECT_EQ(a.at(4)[0], 5);

  dbArray<signed char> empty;
  a = empty;  // frees the owned buffer
  EXPECT_EQ(a.length(), 0u);
  EXPECT_EQ(a.allocatedSlots(), 0u);

  dbArray<signed char> view;
  view.assign(src, 5, false);
  EXPECT_EQ(view.elements(), src);
  EXPECT_EQ(view.allocatedSlots(), 0u);
  // Clearing a view drops its pointer to null and leaves src alone.
  view.clear();
  EXPECT_EQ(view.length(), 0u);
  EXPECT_EQ(view.elements(), nullptr);
}

struct Holder {
  int4 id = 0;
  dbArray<Ref> lines;
};

// The implicit copy and move of a struct with a dbArray member give each copy its own buffer.
TEST(Array, RecordsHoldingArraysCopyAndMoveSafely) {
  Holder a;
  a.lines.append(Ref(7));
  Holder b = a;
  Holder c;
  c = b;
  Holder d = std::move(c);
  EXPECT_EQ(b.lines.at(0)->objectId(), 7u);
  EXPECT_EQ(d.lines.at(0)->objectId(), 7u);
  EXPECT_NE(b.lines.elements(), a.lines.elements());
}

TEST(Array, AtOutOfRangeThrowsCheckFailedWithItsText) {
  dbArray<int> a;
  a.append(1);
  const dbArray<int>& ca = a;
  // Both the const and non-const at() throw for each index past the single element, up to a very
  // large one.
  for (size_t i : {size_t(1), size_t(2), size_t(1000000)}) {
    qbtest::ErrorLines errors;
    const std::string text = "Array index " + std::to_string(i) + " is out of range (1 elements)";
    try {
      ca.at(i);
      FAIL() << i;
    } catch (const dbException& e) {
      EXPECT_EQ(e.getErrCode(), checkFailed);
      EXPECT_STREQ(e.getMsg(), text.c_str());
      EXPECT_EQ(e.what(), text);
    }
    EXPECT_EQ(errors.take(), text + "\n");  // also written to the error stream
    EXPECT_THROW(a.at(i), dbException);
  }
}

// insertAt takes the value first, so the bad index here is 2 against a length of 1; both checks
// are assertions that name their condition.
TEST(ArrayDeathTest, BadInsertAndRemoveStopTheProgram) {
  dbArray<int> a;
  a.append(1);
  EXPECT_DEATH(a.insertAt(5, 2), "index <= len");
  EXPECT_DEATH(a.removeAt(1), "index < len");
}

// The default reference holds object id 0, so it is null and equal to Ref(0).
TEST(Reference, CompareByObjectId) {
  EXPECT_EQ(Ref(), Ref(0));
  EXPECT_TRUE(Ref().isNull());
  EXPECT_NE(Ref(8194), Ref());
  Ref r;
  r.setFromAny(dbAnyReference(8195));
  EXPECT_EQ(r, Ref(8195));
  EXPECT_EQ(r.objectId(), 8195u);
}

}  // namespace
