// Layout of table descriptors: stored offsets from stored widths and
// alignments in describe order, the flattened field list, index lists, and the
// warning for undescribed members.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine286/date_time.h"
#include "engine286/describers.h"
#include "engine286/symbol_table.h"
#include "error_lines.h"

namespace {

// A one-field table that the reference and array members of LayoutSample name as their target;
// DB_REGISTER supplies the static dbDescriptor that later tests compare against.
struct LayoutTarget {
  int4 id = 0;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() { return DB_FIELD(LayoutTarget, id, 0); }
};
DB_REGISTER(LayoutTarget);

// Members in description order, one of every kind.
struct LayoutSample {
  bool flag = false;
  real8 amount = 0;
  const char* text = "";
  int2 small = 0;
  dbReference<LayoutTarget> target;
  dbDateTime when;
  dbArray<int1> bytes;
  int1 tiny = 0;
  dbArray<dbReference<LayoutTarget>> targets;
  real4 ratio = 0;
  int8 big = 0;
  int4 count = 0;
  dbDateTime plain;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(LayoutSample, flag, 0), DB_FIELD(LayoutSample, amount, 0),
                       DB_FIELD(LayoutSample, text, HASHED), DB_FIELD(LayoutSample, small, 0),
                       DB_FIELD(LayoutSample, target, 0), DB_FIELD(LayoutSample, when, INDEXED),
                       DB_FIELD(LayoutSample, bytes, 0), DB_FIELD(LayoutSample, tiny, 0),
                       DB_FIELD(LayoutSample, targets, 0), DB_FIELD(LayoutSample, ratio, 0),
                       DB_FIELD(LayoutSample, big, 0), DB_FIELD(LayoutSample, count, 0),
                       DB_FIELD(LayoutSample, plain, 0));
  }
};
DB_REGISTER(LayoutSample);

struct Entry {
  std::string path;
  int type;
  size_t offset;
  size_t size;
};

// Walks the nextInTable chain from firstField, so components such as when.stamp and elements such
// as bytes[] appear right after the field that owns them.
std::vector<Entry> flattened(const dbTableDescriptor& t) {
  std::vector<Entry> out;
  for (dbFieldDescriptor* fd = t.firstField; fd != nullptr; fd = fd->nextInTable)
    out.push_back({fd->pathName, fd->storedType, fd->storedOffset, fd->storedWidth});
  return out;
}

TEST(TableLayout, StoredOffsetsFollowStoredWidthsInDescribeOrder) {
  const dbTableDescriptor& t = LayoutSample::dbDescriptor;
  // Offsets start at 12 and each field moves up to its own alignment: flag 12, amount aligns from
  // 13 to 16, text 24, small 32, target aligns from 34 to 36, when 40, bytes 44, tiny 52, targets
  // aligns from 53 to 56, ratio 64, big aligns from 68 to 72, count 80, plain 84, ending at
  // fixedSize 88. Element entries have offset 0, relative to one element, and a component shares
  // its owner's offset.
  std::vector<Entry> expected = {
      {"flag", 0, 12, 1},       {"amount", 6, 16, 8},    {"text", 7, 24, 8},
      {"small", 2, 32, 2},      {"target", 8, 36, 4},    {"when", 19, 40, 4},
      {"when.stamp", 3, 40, 4}, {"bytes", 9, 44, 8},     {"bytes[]", 1, 0, 1},
      {"tiny", 1, 52, 1},       {"targets", 9, 56, 8},   {"targets[]", 8, 0, 4},
      {"ratio", 5, 64, 4},      {"big", 4, 72, 8},       {"count", 3, 80, 4},
      {"plain", 19, 84, 4},     {"plain.stamp", 3, 84, 4},
  };
  std::vector<Entry> actual = flattened(t);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(actual[i].path, expected[i].path);
    EXPECT_EQ(actual[i].type, expected[i].type);
    EXPECT_EQ(actual[i].offset, expected[i].offset);
    EXPECT_EQ(actual[i].size, expected[i].size);
  }
  EXPECT_EQ(t.fixedSize, 88u);
  EXPECT_EQ(t.fieldCount, expected.size());
  // nColumns counts the 13 described members, fieldCount all 17 flattened entries; memorySize is
  // the C++ object size, independent of the 88 stored bytes.
  EXPECT_EQ(t.nColumns, 13u);
  EXPECT_EQ(t.memorySize, sizeof(LayoutSample));
  int ordinal = 0;
  // Ordinals number the flattened chain 0, 1, 2, ... in walk order.
  for (dbFieldDescriptor* fd = t.firstField; fd != nullptr; fd = fd->nextInTable) EXPECT_EQ(fd->ordinal, ordinal++);
}

// Only text and when carry index flags, so each list holds one entry; the tree key is the
// component when.stamp rather than when, and plain.stamp stays unflagged because plain has no
// flag.
TEST(TableLayout, IndexFlagsOfComponentsAreMaskedByTheirField) {
  const dbTableDescriptor& t = LayoutSample::dbDescriptor;
  ASSERT_NE(t.hashedFields, nullptr);
  EXPECT_EQ(t.hashedFields->pathName, "text");
  EXPECT_EQ(t.hashedFields->nextHashKey, nullptr);
  ASSERT_NE(t.indexedFields, nullptr);
  EXPECT_EQ(t.indexedFields->pathName, "when.stamp");
  EXPECT_EQ(t.indexedFields->nextTreeKey, nullptr);
  EXPECT_EQ(t.findField("plain.stamp")->indexFlags, 0u);
  EXPECT_EQ(t.findField("when")->indexFlags, unsigned(INDEXED));
}

TEST(TableLayout, ReferencesAndArraysNameTheirTargetTable) {
  const dbTableDescriptor& t = LayoutSample::dbDescriptor;
  EXPECT_EQ(t.findField("target")->targetTable, &LayoutTarget::dbDescriptor);
  EXPECT_EQ(t.findField("targets")->targetTable, &LayoutTarget::dbDescriptor);
  EXPECT_EQ(t.findField("targets[]")->targetTable, &LayoutTarget::dbDescriptor);
  EXPECT_EQ(t.findField("bytes")->targetTable, nullptr);
  // Element layouts equal in memory and on file: arrays can point into the row.
  EXPECT_TRUE(t.findField("targets")->attr & dbAttr_oneToOneMapped);
  EXPECT_TRUE(t.findField("bytes")->attr & dbAttr_oneToOneMapped);
  EXPECT_TRUE(t.findField("bytes[]")->attr & dbAttr_componentOfArray);
  EXPECT_FALSE(t.findField("text")->attr & dbAttr_oneToOneMapped);
}

// Each date accessor is a method component of when: it reads at when's stored offset, points back
// to when through parts, and has ordinal 0 because it is not in the stored chain.
TEST(TableLayout, DateMethodsAreComponentsButNotStoredFields) {
  const dbTableDescriptor& t = LayoutSample::dbDescriptor;
  dbFieldDescriptor* when = t.findField("when");
  const char* names[] = {"year", "month", "day", "dayOfYear", "dayOfWeek", "hour", "minute", "second"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    dbFieldDescriptor* m = when->findComponent(dbSymbolTable::intern(n));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->storedType, dbField_methodInt4);
    EXPECT_EQ(m->storedOffset, when->storedOffset);
    EXPECT_EQ(m->parts, when);
    EXPECT_EQ(m->ordinal, 0);
  }
  EXPECT_EQ(when->findComponent(dbSymbolTable::intern("week")), nullptr);
  EXPECT_EQ(t.findSymbol(dbSymbolTable::intern("when")), when);
}

// Constructing a descriptor puts it at the head of the registered list; leaving the inner block
// destroys temp, and the later walk must not meet its name.
TEST(TableLayout, RegisteredTablesListIsNewestFirstAndDestructorUnlinks) {
  {
    struct Temp {
      int4 a = 0;
      static dbFieldDescriptor* describeFields() { return DB_FIELD(Temp, a, 0); }
    };
    dbTableDescriptor temp("TempTable", nullptr, sizeof(Temp), &Temp::describeFields);
    EXPECT_EQ(dbTableDescriptor::registeredTables(), &temp);
    EXPECT_STREQ(temp.getName(), "TempTable");
  }
  for (dbTableDescriptor* t = dbTableDescriptor::registeredTables(); t != nullptr; t = t->nextRegistered)
    EXPECT_STRNE(t->getName(), "TempTable");
}

// describeA leaves b and c out, while describeAll covers all three members.
struct Partial {
  int4 a = 0;
  real8 b = 0;
  const char* c = "";
  static dbFieldDescriptor* describeA() { return DB_FIELD(Partial, a, 0); }
  static dbFieldDescriptor* describeAll() {
    return dbFieldList(DB_FIELD(Partial, a, 0), DB_FIELD(Partial, b, 0), DB_FIELD(Partial, c, 0));
  }
};

TEST(TableLayout, WarnsWhenMembersAreLeftUndescribed) {
  qbtest::ErrorLines errorLines;
  { dbTableDescriptor t("Partial", nullptr, sizeof(Partial), &Partial::describeA); }
  EXPECT_EQ(errorLines.take(),
            "Warning: may be not all fields of the class 'Partial' were described\n");
  { dbTableDescriptor t("Partial", nullptr, sizeof(Partial), &Partial::describeAll); }
  EXPECT_EQ(errorLines.take(), "");
}

// dbFieldList links its arguments into a circular doubly linked sibling list headed by the first;
// shiftOffsets then adds 16 to each memoryOffset, moving c from 8 to 24.
TEST(FieldList, JoinKeepsDescribeOrderAndCircularLinks) {
  dbFieldDescriptor* a = new dbFieldDescriptor("a", 0, 4, 0);
  dbFieldDescriptor* b = new dbFieldDescriptor("b", 4, 4, 0);
  dbFieldDescriptor* c = new dbFieldDescriptor("c", 8, 4, 0);
  dbFieldDescriptor* list = dbFieldList(a, b, c);
  EXPECT_EQ(list, a);
  EXPECT_EQ(a->nextSibling, b);
  EXPECT_EQ(b->nextSibling, c);
  EXPECT_EQ(c->nextSibling, a);
  EXPECT_EQ(a->prevSibling, c);
  EXPECT_EQ(c->prevSibling, b);
  dbFieldDescriptor::shiftOffsets(list, 16);
  EXPECT_EQ(c->memoryOffset, 24u);
  delete a;
  delete b;
  delete c;
}

// intern yields one pointer per distinct spelling, whatever buffer the text comes from, and tells
// case apart.
TEST(SymbolTable, EqualNamesInternToOnePointer) {
  std::string dynamic = "transDate";
  const char* first = dbSymbolTable::intern("transDate");
  EXPECT_EQ(dbSymbolTable::intern(dynamic.c_str()), first);
  EXPECT_NE(dbSymbolTable::intern("transdate"), first);
  const char* keyword = "betweenX";
  // A second add of equal text keeps the first tag 42 and ignores 7, and the test expects again to
  // equal keyword afterwards.
  EXPECT_EQ(dbSymbolTable::add(keyword, 42), 42);
  const char* again = "betweenX";
  EXPECT_EQ(dbSymbolTable::add(again, 7), 42);  // the first tag stays
  EXPECT_EQ(again, keyword);
}

}  // namespace
