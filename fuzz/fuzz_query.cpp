// Fuzz target for the condition compiler and evaluator.
//
// The input is a query: pieces separated by byte 0x01 are text elements; a
// piece that starts with byte 0x02 is a bound parameter whose kind is chosen by
// its second byte (integers, reals, texts, references, an array of references).
// The first byte picks the table. Every query that compiles is run over a few
// fixed records (null references, empty and filled arrays, double-byte text)
// and its ORDER BY keys are compared; engine faults (dbException) are expected
// results, anything else the sanitizers or libFuzzer catch is a finding.
// After a byte 0x03 the rest of the input overwrites stored bytes, three bytes
// per change (row, offset, value), so that damaged lengths and offsets are run
// too: they must fail the consistency check, never read outside their row.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace {

using qtest::Good;
using qtest::Kind;
using qtest::Line;
using qtest::Ticket;

// Faults end the evaluation quietly.
class QuietStore : public qtest::RowStore {
 public:
  [[noreturn]] void reportError(int kind, const char* message, int argument) const override {
    throw dbException(kind, message, argument);
  }
};

struct World {
  QuietStore store;
  bool flag = true;
  int1 i1 = -3;
  int2 i2 = 300;
  int4 i4 = 5;
  int8 i8 = INT64_MIN;
  real4 r4 = 2.5f;
  real8 r8 = -0.0;
  char text[16] = "%a\\_";
  const char* textPtr = "\xA4\x40";
  oid_t ref = 0;
  oid_t nullRef = 0;
  dbArray<dbReference<Good>> refs;
  const dbAnyArray* refsPtr = &refs;
  byte raw[8] = {1, 2, 3};
  std::vector<oid_t> all;  // every stored row

  World() {
    Kind k;
    k.name = "fruit";
    const oid_t kind = store.insert(k);
    int4 codes[] = {1, -2, 2147483647};
    Good a;
    a.name = "apple";
    a.id = "A1";
    a.totalQuantity = 3;
    a.salePrice = 1e300;
    a.category = dbReference<Kind>(kind);
    a.codes.assign(codes, 3, true);
    ref = store.insert(a);
    Good b;
    b.name = "\xA4\x40\xA5\x5C%_";
    b.big = INT64_MIN;
    b.averagePrice = -1e-300;
    const oid_t second = store.insert(b);
    Good c;
    c.name = "";
    store.insert(c);
    refs.append(dbReference<Good>(ref));
    refs.append(dbReference<Good>(second));
    refs.append(dbReference<Good>(0));
    Line l;
    l.product = dbReference<Good>(ref);
    l.ordered = 2;
    const oid_t line = store.insert(l);
    Line empty;
    const oid_t orphan = store.insert(empty);
    for (int n = 0; n < 3; n++) {
      Ticket t;
      t.id = n;
      std::vector<dbReference<Line>> items;
      for (int m = 0; m < n; m++) items.push_back(dbReference<Line>(m == 0 ? line : orphan));
      t.saleItems.assign(items.data(), items.size(), true);
      t.remark = n == 1 ? "x'y" : "";
      t.transDate = dbDateTime(n * 86400);
      store.insert(t);
    }
    for (const dbTableDescriptor* t : {&Kind::dbDescriptor, &Good::dbDescriptor, &Line::dbDescriptor,
                                       &Ticket::dbDescriptor}) {
      for (oid_t oid : store.rowsOf(*t)) all.push_back(oid);
    }
  }

  // `selector` "0".."9" and "a".."d" pick kinds 0..13 (readable seeds); other bytes modulo 14.
  void append(dbQuery& q, std::uint8_t selector) {
    unsigned k = selector;
    if (selector >= '0' && selector <= '9') k = selector - '0';
    if (selector >= 'a' && selector <= 'd') k = 10 + selector - 'a';
    switch (k % 14) {
      case 0: q.appendElement(dbqBool, &flag); break;
      case 1: q.appendElement(dbqInt1, &i1); break;
      case 2: q.appendElement(dbqInt2, &i2); break;
      case 3: q.appendInt4(&i4); break;
      case 4: q.appendInt8(&i8); break;
      case 5: q.appendElement(dbqReal4, &r4); break;
      case 6: q.appendReal8(&r8); break;
      case 7: q.appendElement(dbqString, text); break;
      case 8: q.appendElement(dbqStringPtr, &textPtr); break;
      case 9: q.appendReference(&ref, &Good::dbDescriptor); break;
      case 10: q.appendReference(&nullRef, &Kind::dbDescriptor); break;
      case 11: q.appendElement(dbqArrayOfRef, &refs, &Good::dbDescriptor); break;
      case 12: q.appendElement(dbqArrayOfRefPtr, &refsPtr, &Good::dbDescriptor); break;
      default: q.bindText("\xA5\x5C'--"); break;
    }
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  World& w = world();
  static const dbTableDescriptor* tables[] = {&Good::dbDescriptor, &Ticket::dbDescriptor, &Line::dbDescriptor,
                                              &Kind::dbDescriptor};
  const dbTableDescriptor& table = *tables[data[0] % 4];
  const std::uint8_t* damage = static_cast<const std::uint8_t*>(std::memchr(data, 0x03, size));
  const std::size_t querySize = damage != nullptr ? static_cast<std::size_t>(damage - data) : size;
  dbQuery q;
  std::string piece;
  auto flush = [&]() {
    if (!piece.empty() && piece[0] == '\x02') {
      w.append(q, piece.size() > 1 ? static_cast<std::uint8_t>(piece[1]) : 0);
    } else {
      q.appendText(piece.c_str());  // a zero byte ends the text element early, as it would
    }
    piece.clear();
  };
  for (std::size_t i = 1; i < querySize; i++) {
    if (data[i] == 0x01) {
      flush();
    } else {
      piece.push_back(static_cast<char>(data[i]));
    }
  }
  flush();

  dbQueryCompiler compiler;
  compiler.errorSink = [](const char*, int) {};
  if (!compiler.compile(&table, q)) return 0;

  QuietStore damaged;
  const QuietStore* store = &w.store;
  if (damage != nullptr) {
    damaged = w.store;
    store = &damaged;
    const auto& all = w.all;
    for (const std::uint8_t* d = damage + 1; d + 3 <= data + size; d += 3) {
      std::vector<byte>& row = damaged.bytes(all[d[0] % all.size()]);
      row[d[1] % row.size()] = d[2];
    }
  }
  const auto& rows = w.store.rowsOf(table);
  for (oid_t oid : rows) {
    try {
      dbEvaluateCondition(q.tree, *store, oid, rows.front(), rows.back());
    } catch (const dbException&) {
    }
  }
  for (const dbOrderByNode* key = q.order; key != nullptr; key = key->next) {
    if (key->expr == nullptr) continue;
    for (std::size_t i = 0; i + 1 < rows.size(); i++) {
      try {
        dbCompareExpressionKey(key->expr, *store, rows[i], rows[i + 1], rows.front(), rows.back());
      } catch (const dbException&) {
      }
    }
  }
  return 0;
}
