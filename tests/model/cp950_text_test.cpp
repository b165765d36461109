#include "model/cp950_text.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "model/vexal_cursor.h"
#include "test_database.h"
#include "trade_records.h"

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
  EXPECT_EQ(qb::utf8FromCp950("ab\xB8"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(qb::utf16FromCp950("\xFF" "a"), u"\uFFFD" u"a");
  EXPECT_EQ(qb::utf8FromCp950("\xB8\xEA"), "資");
}

// Text neither code holds is never written as "?": the checked conversions refuse it, naming the
// first such character, and the unchecked form says which one it was.
TEST(Cp950Text, TextNeitherCodeHoldsIsRefusedNamingItsFirstCharacter) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string refused;  // UTF-8
  } cases[] = {
      {"an emoji", u"a😀b", "😀"},
      {"a simplified-only character", u"鸡煲", "鸡"},
      {"a Korean syllable after an emoji", u"😀한", "😀"},
      {"a lone high surrogate", std::u16string(u"x") + char16_t(0xD800) + u"y", "\xEF\xBF\xBD"},
      {"a lone low surrogate at the end", std::u16string(u"x") + char16_t(0xDC00), "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qb::Cp950Written w = qb::writeCp950FromUtf16(c.utf16.data(), c.utf16.size());
    EXPECT_FALSE(w.stored());
    EXPECT_EQ(w.refused, c.refused);
    try {
      (void)qb::cp950FromUtf16(c.utf16.data(), c.utf16.size());
      ADD_FAILURE() << "stored";
    } catch (const qb::UnstorableText& e) {
      EXPECT_EQ(e.character(), c.refused);
      EXPECT_EQ(std::string(e.what()), "「" + c.refused + "」不能儲存.");
    }
  }
  EXPECT_THROW((void)qb::cp950FromUtf8("ok\xE4\xBD"), qb::UnstorableText);  // cut short: no UTF-8
  EXPECT_THROW((void)qb::cp950FromUtf8("a\xED\xA0\x80"), qb::UnstorableText);  // a surrogate in UTF-8
  EXPECT_EQ(qb::writeCp950FromUtf8("a😀b").refused, "😀");
  EXPECT_EQ(qb::unstorableMessage("😀"), "「😀」不能儲存.");
  // A text whose characters are all held converts after a refused one, from a fresh state.
  EXPECT_EQ(qb::cp950FromUtf8("資料"), "\xB8\xEA\xAE\xC6");
}

// Characters of the Hong Kong supplement are written as its pairs and read back as typed: the
// menu's 啫 嘅 餸 咗 啲 嘢 喺 哋, one outside the BMP, and a letter with a combining mark that shares
// one pair.
TEST(Cp950Text, HongKongCharactersAreWrittenAsTheirSupplementPairs) {
  struct Case {
    const char* utf8;
    std::string bytes;
  } cases[] = {
      {"啫啫雞煲", "\x94\xDC\x94\xDC\xC2\xFB\xDE\x73"},
      {"嘅餸咗啲嘢喺哋", "\x9D\xEF\x96\x52\x9D\xF7\x9D\xF8\x9D\xCF\x9D\xF6\x92\x5D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qb::cp950FromUtf8(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(qb::utf8FromCp950(c.bytes), c.utf8) << c.utf8;
    const std::u16string wide = qb::utf16FromCp950(c.bytes);
    EXPECT_EQ(qb::cp950FromUtf16(wide.data(), wide.size()), c.bytes) << c.utf8;
  }
  // 0xFA 0x40 is a character outside the BMP: a surrogate pair in UTF-16.
  const std::u16string astral = qb::utf16FromCp950("\xFA\x40");
  ASSERT_EQ(astral.size(), 2u);
  EXPECT_TRUE(astral[0] >= 0xD800 && astral[0] <= 0xDBFF);
  EXPECT_EQ(qb::cp950FromUtf16(astral.data(), astral.size()), "\xFA\x40");
  // 0x88 0x62 is Ê followed by a combining macron; alone, Ê is 0x88 0x66.
  EXPECT_EQ(qb::utf8FromCp950("\x88\x62"), "\xC3\x8A\xCC\x84");
  EXPECT_EQ(qb::cp950FromUtf8("\xC3\x8A\xCC\x84"), "\x88\x62");
  EXPECT_EQ(qb::cp950FromUtf8("\xC3\x8A"), "\x88\x66");
  // The byte rules take a supplement pair as one character, also where its trail byte is "@".
  EXPECT_EQ(qb::cp950Boundary("\x94\xDC\xFA\x40", 3), 2u);
  EXPECT_EQ(qb::cp950CharStart("a\xFA\x40", 2), 1u);
  EXPECT_EQ(qb::cp950Upper("\xC6\x61x"), "\xC6\x61X");
}

// The converter offers iconv the text after a supplement character in small pieces; a piece that
// ends inside a character (three bytes of UTF-8, a surrogate pair of UTF-16) must not cut it. Every
// offset of a long text after such a character converts both ways, and a text cut short at its
// very end is still refused.
TEST(Cp950Text, LongTextsOfSupplementCharactersConvertWholeAtEveryOffset) {
  const std::string astralBytes = "\xFA\x40";  // a supplement character outside the BMP
  const std::string astral = qb::utf8FromCp950(astralBytes);
  for (int k = 0; k < 70; ++k) {
    SCOPED_TRACE(k);
    std::string utf8 = "啫" + std::string(static_cast<std::size_t>(k), 'a');
    std::string bytes = "\x94\xDC" + std::string(static_cast<std::size_t>(k), 'a');
    for (int n = 0; n < 30; ++n) {
      utf8 += "雞" + astral;
      bytes += "\xC2\xFB" + astralBytes;
    }
    utf8 += "嘅";
    bytes += "\x9D\xEF";
    EXPECT_EQ(qb::cp950FromUtf8(utf8), bytes);
    EXPECT_EQ(qb::utf8FromCp950(bytes), utf8);
    const std::u16string wide = qb::utf16FromCp950(bytes);
    EXPECT_EQ(qb::cp950FromUtf16(wide.data(), wide.size()), bytes);
    EXPECT_EQ(qb::writeCp950FromUtf8(utf8 + "\xE4\xBD").refused, "\xEF\xBF\xBD");  // cut short at the end
  }
  std::string many;
  for (int n = 0; n < 300; ++n) many += "啫";
  EXPECT_EQ(qb::writeCp950FromUtf8(many + "😀" + many).refused, "😀");
}

// Bytes from outside (a file of code page 950 text) are text only when every byte belongs to a
// character one of the codes defines: an undefined pair, a lone lead byte or 0xFF would read as
// U+FFFD.
TEST(Cp950Text, BytesAreReadableOnlyWhenEveryByteBelongsToACharacter) {
  struct Case {
    std::string bytes;
    bool readable;
  } cases[] = {
      {"", true},
      {"Tea 1.5", true},
      {"\xAC\xF5\xAF\xF9", true},          // 紅茶
      {"\x94\xDC\xC2\xFB", true},          // 啫雞: a supplement pair
      {"\xAC\xF5\x81\x40", false},         // a pair neither code defines
      {"\xA3\xFE", false},
      {"ab\xAC", false},                    // a lead byte at the end
      {"\xFF" "a", false},
      {"\xF0\x9F\x98\x80", false},         // an emoji's UTF-8 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(qb::cp950Readable(c.bytes), c.readable) << qb::utf8FromCp950(c.bytes);
}

// A file's bytes are UTF-8 only when every sequence is a well-formed character; Big5 text with
// Chinese in it is not.
TEST(Cp950Text, BytesAreUtf8OnlyWhenEverySequenceIsACharacter) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"Tea,1.5\r\n", true},
      {"\xEF\xBB\xBF蘿蔔糕,啫😀", true},               // a byte-order mark, Chinese, an emoji
      {"\xC5\xDA\xBD\xB3\xBF\x7C", false},           // 蘿蔔糕 in Big5
      {"ok\xE4\xBD", false},                            // cut short at the end
      {"\xE4\xBD" "a", false},                          // cut short before an ASCII byte
      {"\x80", false},                                   // a continuation byte alone
      {"\xC0\x80", false},                              // an overlong NUL
      {"\xE0\x80\xAF", false},                          // an overlong "/"
      {"\xED\xA0\x80", false},                          // a surrogate
      {"\xF4\x90\x80\x80", false},                      // beyond U+10FFFF
      {"\xF4\x8F\xBF\xBF", true},                       // U+10FFFF itself
  };
  for (const Case& c : cases) EXPECT_EQ(qb::isUtf8(c.bytes), c.utf8) << ::testing::PrintToString(c.bytes);
}

// Every pair plain code page 950 defines reads exactly as iconv's CP950 reads it, so every text
// stored before the supplement reads as before, and every character it reads as is written back
// as the same pair (or as the pair CP950 itself writes it as). Every pair only the supplement
// defines reads as a character that is written back as that same pair.
TEST(Cp950Text, EveryPairReadsAsBeforeAndWritesBackToItself) {
  iconv_t cp950 = iconv_open("UTF-8", "CP950");
  iconv_t back = iconv_open("CP950", "UTF-8");
  ASSERT_NE(cp950, reinterpret_cast<iconv_t>(-1));
  auto convert = [](iconv_t cd, std::string in) -> std::string {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char* dst = out;
    std::size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(out, sizeof out - dstLeft);
  };
  int plain = 0, supplement = 0, wrong = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string read = qb::utf8FromCp950(pair);
      const std::string before = convert(cp950, pair);
      if (!before.empty()) {
        ++plain;
        if (read != before) ++wrong, ADD_FAILURE() << std::hex << lead << trail << " reads otherwise";
        if (qb::cp950FromUtf8(read) != convert(back, read)) ++wrong, ADD_FAILURE() << std::hex << lead << trail;
      } else if (read.find("\xEF\xBF\xBD") == std::string::npos) {
        ++supplement;
        if (qb::cp950FromUtf8(read) != pair) ++wrong, ADD_FAILURE() << std::hex << lead << trail << " writes otherwise";
      }
      if (wrong > 20) return;
    }
  iconv_close(cp950);
  iconv_close(back);
  EXPECT_GT(plain, 13000);
  EXPECT_GT(supplement, 4000);
}

// A product named with Hong Kong characters keeps its name through the database file.
TEST(Cp950Text, HongKongCharactersSurviveARealRecord) {
  qbtest::TestDatabase data;
  const std::string typed = "啫啫雞煲 嘅餸咗啲嘢喺哋";
  const std::string name = qb::cp950FromUtf8(typed);
  const dbReference<Product> ref = qbtest::addProduct({.id = "HK1", .name = name.c_str()});
  data.reopen();
  vexalCursor<Product> c;
  const Product* stored = c.moveToExisting(ref);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::string(stored->name), name);
  EXPECT_EQ(qb::utf8FromCp950(stored->name), typed);
  EXPECT_EQ(std::string(stored->name).find('?'), std::string::npos);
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
