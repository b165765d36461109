#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sale/item_name_lines.h"

using qb::sale::itemNameLines;
using ::testing::ElementsAre;

namespace {

TEST(ItemNameLines, BreaksAtTheLastBlankOrAtFourteenBytesIntoAtMostThreeLines) {
  EXPECT_THAT(itemNameLines("Short name"), ElementsAre("Short name"));
  EXPECT_THAT(itemNameLines("Fourteen bytes"), ElementsAre("Fourteen bytes"));
  // 20 characters with a blank at position 9: the first 8 and the remaining 11.
  EXPECT_THAT(itemNameLines("Cheesebu rgerdeluxe1"), ElementsAre("Cheesebu", "rgerdeluxe1"));
  EXPECT_THAT(itemNameLines("ABCDEFGHIJKLMNOPQRST"), ElementsAre("ABCDEFGHIJKLMN", "OPQRST"));
  EXPECT_THAT(itemNameLines("AAAAAAAAAAAAAABBBBBBBBBBBBBBCCCCCCCCCCCCCCCCCC"),
              ElementsAre("AAAAAAAAAAAAAA", "BBBBBBBBBBBBBB", "CCCCCCCCCCCCCCCCCC"));
}

TEST(ItemNameLines, NeverSplitsADoubleByteCharacter) {
  // Eight two-byte characters (16 bytes) after one single byte: a cut at 14 bytes would fall
  // inside the seventh character, so the line ends after 13 bytes.
  std::string big5 = "A";
  for (int i = 0; i < 8; ++i) big5 += "\xA4\xA4";  // 中
  const auto lines = itemNameLines(big5);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 13u);
  EXPECT_EQ(lines[1].size(), 4u);
  // Only double-byte characters: the line ends after seven of them.
  std::string chinese;
  for (int i = 0; i < 9; ++i) chinese += "\xA4\x40";  // 一
  EXPECT_EQ(itemNameLines(chinese)[0].size(), 14u);
}

}  // namespace
