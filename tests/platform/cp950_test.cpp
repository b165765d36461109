#include <gtest/gtest.h>

#include "platform/cp950.h"

namespace {

using qb::fromCp950;
using qb::toCp950;

TEST(Cp950, ConvertsBothWays) {
  struct Case {
    const char* utf8;
    std::string cp950;
  } cases[] = {
      {"資料", "\xB8\xEA\xAE\xC6"},
      {"A1 資料.", "A1 \xB8\xEA\xAE\xC6."},
      {"兀叭", "\xA4\x61\xA5\x7A"},  // trail bytes that look like "a" and "z"
      {"€", "\xA3\xE1"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toCp950(QString::fromUtf8(c.utf8)), c.cp950) << c.utf8;
    EXPECT_EQ(fromCp950(c.cp950), QString::fromUtf8(c.utf8)) << c.utf8;
  }
}

TEST(Cp950, TextThatCannotBeStoredIsNamedNeverWrittenAsAQuestionMark) {
  struct Case {
    QString text;
    QString refused;
  } cases[] = {
      {QString::fromUtf8("a😀b한c"), QString::fromUtf8("😀")},
      {QString::fromUtf8("鸡"), QString::fromUtf8("鸡")},
      {QString(QChar(0xD800)) + "x", QString(QChar(0xFFFD))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qb::unstorableCharacter(c.text), c.refused) << c.text.toStdString();
    EXPECT_EQ(qb::unstorableMessage(c.text), QString::fromUtf8("「") + c.refused + QString::fromUtf8("」不能儲存."));
    EXPECT_THROW((void)toCp950(c.text), qb::UnstorableText);
    EXPECT_EQ(qb::searchCp950(c.text), std::nullopt);
  }
  // Hong Kong characters are stored; so is everything code page 950 holds.
  const QString hk = QString::fromUtf8("啫啫雞煲");
  EXPECT_TRUE(qb::unstorableCharacter(hk).isEmpty());
  EXPECT_TRUE(qb::unstorableMessage(hk).isEmpty());
  EXPECT_EQ(fromCp950(toCp950(hk)), hk);
  EXPECT_EQ(qb::searchCp950(hk), toCp950(hk));
  // Bytes that are not code page 950: a lead byte cut off at the end, an invalid lead byte.
  EXPECT_EQ(fromCp950("ab\xB8"), QString("ab") + QChar(0xFFFD));
  EXPECT_EQ(fromCp950("\xFF" "a"), QString(QChar(0xFFFD)) + "a");
}

TEST(Cp950, LengthsCountBytes) {
  EXPECT_EQ(qb::cp950Length(QString::fromUtf8("資料庫開啟錯誤.")), 15u);
  EXPECT_EQ(qb::cp950Length(QString::fromUtf8("ab")), 2u);
  // a yes/no question is measured in bytes: 24 Chinese characters and one "." are 49 bytes
  EXPECT_EQ(qb::cp950Length(QString(24, QChar(0x8CC7)) + "."), 49u);
}

}  // namespace
