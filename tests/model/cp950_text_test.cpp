#include "model/cp950_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Cp950Text, BoundariesNeverSplitACharacter) {
  const std::string s = "a\xB8\xEA" "b\xAE\xC6";  // a 資 b 料
  struct Case {
    std::string bytes;
    std::size_t n, boundary;
  } cases[] = {
      {s, 0, 0}, {s, 1, 1}, {s, 2, 1}, {s, 3, 3}, {s, 4, 4}, {s, 5, 4}, {s, 6, 6}, {s, 9, 6},
      // Trail bytes in the ASCII range (兀 is 0xA4 "a", 叭 0xA5 "z"): a cut after the "a" would split 兀.
      {"\xA4\x61\xA5\x7A", 1, 0}, {"\xA4\x61\xA5\x7A", 2, 2}, {"\xA4\x61\xA5\x7A", 3, 2},
      {"x\xA4\x40y", 2, 1},  // 一 (trail 0x40, "@")
      // The last byte a lead byte: it stands alone.
      {"ab\xB8", 2, 2}, {"ab\xB8", 3, 3},
      // A lead byte whose next byte is no trail byte stands alone, and so does that byte.
      {"\xA4 b", 1, 1}, {"\xA4\x7F" "b", 1, 1}, {"\xA4\xFF" "b", 2, 2},
      // Bytes that lead nothing (0x80, 0xFF) are one-byte characters.
      {"\x80\xFF\xA4\x40", 1, 1}, {"\x80\xFF\xA4\x40", 2, 2}, {"\x80\xFF\xA4\x40", 3, 2},
      // Hong Kong supplementary characters (lead bytes 0x87..0xA0) are double-byte characters too.
      {"\x88\x40\x88\xA1", 1, 0}, {"\x88\x40\x88\xA1", 3, 2}, {"\x88\x40\x88\xA1", 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(qb::cp950Boundary(c.bytes, c.n), c.boundary) << c.bytes << " n=" << c.n;
  const std::size_t starts[] = {0, 1, 1, 3, 4, 4};  // the character each byte belongs to
  for (std::size_t pos = 0; pos < s.size(); ++pos) EXPECT_EQ(qb::cp950CharStart(s, pos), starts[pos]) << pos;
  const std::string odd = "\xA4 \xA4\x61\xB8";  // a lone lead, a blank, 兀, a lead at the end
  const std::size_t oddStarts[] = {0, 1, 2, 2, 4};
  for (std::size_t pos = 0; pos < odd.size(); ++pos) EXPECT_EQ(qb::cp950CharStart(odd, pos), oddStarts[pos]) << pos;
  EXPECT_EQ(qb::cp950CharStart(s, 9), 9u);  // beyond the end
}

TEST(Cp950Text, UpperCaseLeavesTrailBytesAlone) {
  const std::string mixed = "ab\xA4\x61z\xA5\x7A" "c";  // a b 兀 z 叭 c
  EXPECT_EQ(qb::cp950Upper(mixed), "AB\xA4\x61Z\xA5\x7A" "C");
  EXPECT_EQ(qb::cp950Lower("AB\xA4\x41Z"), "ab\xA4\x41z");
}

TEST(Cp950Text, ConvertsToAndFromUtf8AndUtf16) {
  struct Case {
    const char* utf8;
    const char16_t* utf16;
    std::string cp950;
  } cases[] = {
      {"資料", u"資料", "\xB8\xEA\xAE\xC6"},
      {"A1 兀叭.", u"A1 兀叭.", "A1 \xA4\x61\xA5\x7A."},
      {"€", u"€", "\xA3\xE1"},
      {"", u"", ""},
  };
  for (const Case& c : cases) {
    const std::u16string utf16(c.utf16);
    EXPECT_EQ(qb::cp950FromUtf8(c.utf8), c.cp950) << c.utf8;
    EXPECT_EQ(qb::utf8FromCp950(c.cp950), c.utf8) << c.utf8;
    EXPECT_EQ(qb::cp950FromUtf16(utf16.data(), utf16.size()), c.cp950) << c.utf8;
    EXPECT_EQ(qb::utf16FromCp950(c.cp950), utf16) << c.utf8;
  }
  // What the code page cannot hold becomes one "?" per character, what is no code page 950 text
  // U+FFFD per byte; the rest goes on. A call after a broken one starts afresh.
  EXPECT_EQ(qb::cp950FromUtf8("a😀b한c\xE4\xBD"), "a?b?c?");
  const std::u16string astral = u"a😀b\xD800";
  EXPECT_EQ(qb::cp950FromUtf16(astral.data(), astral.size()), "a?b?");
  EXPECT_EQ(qb::utf8FromCp950("ab\xB8"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(qb::utf16FromCp950("\xFF" "a"), u"\uFFFD" u"a");
  EXPECT_EQ(qb::utf8FromCp950("\xB8\xEA"), "資");
}

// Each thread converts with converters of its own: many threads converting at once get what one
// thread alone gets.
TEST(Cp950Text, ThreadsConvertAtOnce) {
  const std::string text = "A1 資料庫開啟錯誤. 兀叭 €";
  const std::string bytes = qb::cp950FromUtf8(text);
  const std::u16string wide = qb::utf16FromCp950(bytes);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (qb::cp950FromUtf8(text) != bytes || qb::utf8FromCp950(bytes) != text) ++wrong;
        if (qb::utf16FromCp950(bytes) != wide || qb::cp950FromUtf16(wide.data(), wide.size()) != bytes) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
