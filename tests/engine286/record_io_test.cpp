// Stored rows written from application records and read back: strings,
// arrays that point into the row, arrays of structures that are converted
// element by element, and the method trampolines that read a date inside a row.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine286/date_time.h"
#include "engine286/describers.h"
#include "engine286/symbol_table.h"

namespace {

struct Line {
  int4 id = 0;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() { return DB_FIELD(Line, id, 0); }
};
DB_REGISTER(Line);

// A structure with a string: its array cannot be shared with the row.
struct Note {
  int2 kind = 0;
  const char* text = "";
  static dbFieldDescriptor* describeComponents() {
    return dbFieldList(DB_FIELD(Note, kind, 0), DB_FIELD(Note, text, 0));
  }
};

struct Sheet {
  const char* title = "";
  dbArray<dbReference<Line>> lines;
  dbDateTime when;
  dbArray<int1> logo;
  dbArray<Note> notes;
  bool done = false;
  real8 total = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Sheet, title, 0), DB_FIELD(Sheet, lines, 0), DB_FIELD(Sheet, when, INDEXED),
                       DB_FIELD(Sheet, logo, 0), DB_FIELD(Sheet, notes, 0), DB_FIELD(Sheet, done, 0),
                       DB_FIELD(Sheet, total, 0));
  }
};
DB_REGISTER(Sheet);

std::vector<byte> storeRow(const Sheet& s) {
  const dbTableDescriptor& t = Sheet::dbDescriptor;
  size_t size = t.firstField->recordSize(&s, t.fixedSize);
  std::vector<byte> row(size + 16, 0xEE);
  size_t end = t.firstField->storeRecord(row.data(), &s, t.fixedSize);
  EXPECT_EQ(end, size);
  row.resize(size);
  return row;
}

nat4 u32At(const std::vector<byte>& row, size_t off) {
  nat4 v;
  std::memcpy(&v, row.data() + off, 4);
  return v;
}

TEST(RecordIo, RoundTripOfStringsArraysAndStructures) {
  Sheet s;
  s.title = "\xA6\xAD\xB1\x62";  // code page 950 bytes
  s.lines.append(dbReference<Line>(8200));
  s.lines.append(dbReference<Line>(8201));
  s.when = dbDateTime(1700000000);
  signed char font[60];
  for (int i = 0; i < 60; ++i) font[i] = static_cast<signed char>(i * 5 - 100);
  s.logo.assign(font, 60, true);
  s.notes.append(Note{3, "first"});
  s.notes.append(Note{-4, nullptr});
  s.done = true;
  s.total = 12.5;

  std::vector<byte> row = storeRow(s);

  Sheet back;
  Sheet::dbDescriptor.firstField->copyStoredFields(&back, row.data());
  EXPECT_STREQ(back.title, s.title);
  ASSERT_EQ(back.lines.length(), 2u);
  EXPECT_EQ(std::as_const(back.lines).at(1)->objectId(), 8201u);
  EXPECT_EQ(back.when.getStamp(), 1700000000);
  ASSERT_EQ(back.logo.length(), 60u);
  EXPECT_EQ(std::memcmp(back.logo.elements(), font, 60), 0);
  ASSERT_EQ(back.notes.length(), 2u);
  EXPECT_EQ(back.notes.at(0)->kind, 3);
  EXPECT_STREQ(back.notes.at(0)->text, "first");
  EXPECT_EQ(back.notes.at(1)->kind, -4);
  EXPECT_STREQ(back.notes.at(1)->text, "");
  EXPECT_TRUE(back.done);
  EXPECT_EQ(back.total, 12.5);

  // Reference and byte arrays are views into the row; the structure array owns a copy.
  const byte* begin = row.data();
  const byte* end = row.data() + row.size();
  auto inRow = [&](const void* p) { return p >= static_cast<const void*>(begin) && p < static_cast<const void*>(end); };
  EXPECT_TRUE(inRow(back.lines.base()));
  EXPECT_EQ(back.lines.allocatedSlots(), 0u);
  EXPECT_TRUE(inRow(back.logo.base()));
  EXPECT_FALSE(inRow(back.notes.base()));
  EXPECT_EQ(back.notes.allocatedSlots(), 2u);
  EXPECT_TRUE(inRow(back.title));
}

TEST(RecordIo, RowFormatOfStringsAndArrays) {
  Sheet s;
  s.title = nullptr;  // stored as the empty text
  s.notes.append(Note{1, "ab"});
  std::vector<byte> row = storeRow(s);
  const dbTableDescriptor& t = Sheet::dbDescriptor;
  size_t titleAt = t.findField("title")->storedOffset;
  EXPECT_EQ(u32At(row, titleAt), 1u);
  EXPECT_EQ(u32At(row, titleAt + 4), t.fixedSize);
  EXPECT_EQ(row[t.fixedSize], 0);
  // Empty arrays: count 0.
  EXPECT_EQ(u32At(row, t.findField("lines")->storedOffset), 0u);
  // The note element: its string offset counts from the element start.
  size_t notesAt = t.findField("notes")->storedOffset;
  ASSERT_EQ(u32At(row, notesAt), 1u);
  size_t elem = u32At(row, notesAt + 4);
  EXPECT_EQ(elem % 4, 0u);
  size_t textAt = t.findField("notes[].text")->storedOffset;
  EXPECT_EQ(u32At(row, elem + textAt), 3u);
  EXPECT_EQ(std::memcmp(row.data() + elem + u32At(row, elem + textAt + 4), "ab", 3), 0);
  EXPECT_EQ(t.findField("notes[]")->storedWidth, 12u);
  EXPECT_FALSE(t.findField("notes")->attr & dbAttr_oneToOneMapped);
  EXPECT_TRUE(t.findField("notes")->attr & dbAttr_hasVariableComponents);
}

TEST(RecordIo, EqualRecordsGiveEqualRows) {
  Sheet a, b;
  a.total = b.total = 3;
  a.title = b.title = "x";
  std::vector<byte> ra = storeRow(a), rb = storeRow(b);
  // Bytes past the frame are fully determined (padding is zero).
  EXPECT_TRUE(std::equal(ra.begin() + 12, ra.end(), rb.begin() + 12));
}

TEST(RecordIo, DateMethodsReadTheStampInsideTheRow) {
  Sheet s;
  s.when = dbDateTime(2026, 12, 31, 23, 59, 58);
  std::vector<byte> row = storeRow(s);
  dbFieldDescriptor* when = Sheet::dbDescriptor.findField("when");
  struct Case {
    const char* method;
    int expected;
  } cases[] = {{"year", 2026}, {"month", 12}, {"day", 31}, {"hour", 23}, {"minute", 59},
               {"second", 58}, {"dayOfWeek", 5}, {"dayOfYear", 365}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    dbFieldDescriptor* m = when->findComponent(dbSymbolTable::intern(c.method));
    ASSERT_NE(m, nullptr);
    int result = -99;
    m->methodHook->callMethod(row.data(), &result);
    EXPECT_EQ(result, c.expected);
  }
  // The general form, through a copy of the structure, agrees with the direct one.
  dbFieldDescriptor* year = when->findComponent(dbSymbolTable::intern("year"));
  dbMethodTrampoline<dbDateTime, int> general(year, &dbDateTime::year);
  int result = 0;
  general.callMethod(row.data(), &result);
  EXPECT_EQ(result, 2026);
}

}  // namespace
