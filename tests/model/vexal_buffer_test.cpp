/*
 * Checks that vexalBuffer copies strings into a chain of blocks. Each copy takes its length plus a
 * terminator, and a copy that does not fit goes to the next block, sized to hold it at the current
 * offset. rewind goes back to the first block without freeing anything, so later copies reuse the
 * chain already built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/vexal_buffer.h"

TEST(VexalBuffer, CopiesLiveUntilRewindAndBlocksAreReused) {
  vexalBuffer b;
  char* empty = b.put("");
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(b.put(nullptr), empty);
  EXPECT_EQ(b.fill(), 0u);

  char* a = b.put("abc");
  EXPECT_STREQ(a, "abc");
  EXPECT_EQ(a, b.firstBlock()->data);
  EXPECT_EQ(b.fill(), 4u);

  std::string big(600, 'x');
  char* c = b.put(big.c_str());
  ASSERT_NE(b.firstBlock()->next, nullptr);
  const vexalBuffer::VexBlock* second = b.firstBlock()->next;
  // 606 is the 600 characters, plus the offset 4 already used in the first block, plus 2 more.
  EXPECT_EQ(second->capacity, 600u + 4 + 2);
  EXPECT_EQ(c, second->data + 4);  // lands at the same offset in the new block
  EXPECT_EQ(std::string(c), big);
  EXPECT_STREQ(a, "abc");  // earlier copies stay

  b.rewind();
  EXPECT_EQ(b.currentBlock(), b.firstBlock());
  char* again = b.put(big.c_str());
  EXPECT_EQ(b.currentBlock(), second);  // reused, not a third block
  EXPECT_EQ(again, second->data);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(std::string(again), big);
}

TEST(VexalBuffer, ExactFitMovesToANewBlock) {
  vexalBuffer b;
  std::string t(510, 'y');  // 510 + 0 + 1 = 511 < 512 fits
  EXPECT_EQ(b.put(t.c_str()), b.firstBlock()->data);
  char* next = b.put("z");  // 1 + 511 + 1 = 513 >= 512
  EXPECT_NE(b.firstBlock()->next, nullptr);
  EXPECT_STREQ(next, "z");
}
