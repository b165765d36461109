// The engine's selects against SQLite: the same random sale orders are loaded
// into both, random conditions from a small grammar are run on both, and the
// selections must agree (as sets, and in key order where ORDER BY is given).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cursor_fixture.h"

namespace {

struct Row {
  int id;
  int stamp;
  int discount;
  float receive;
  bool cancel;
  std::string remark;
};

// Writes each random condition or ORDER BY twice from the same draws, once in the engine's query
// text and once in SQLite's SQL, so both sides state the same test. It shares the test's
// generator, so its queries follow on from the rows drawn before them.
class Grammar {
 public:
  explicit Grammar(std::mt19937& rng) : rng_(rng) {}

  // Returns the engine's text in `engine` and SQLite's in `sql`.
  void condition(int depth, std::string& engine, std::string& sql) {
    // Past depth 2 only comparisons are drawn, so operators nest at most three deep; otherwise
    // picks 0 to 5 give a comparison, 6 a negation, 7 and 8 an AND, 9 an OR.
    int pick = depth > 2 ? 0 : pickOf(10);
    if (pick <= 5) return comparison(engine, sql);
    std::string a, b, sa, sb;
    if (pick == 6) {
      condition(depth + 1, a, sa);
      engine = "not (" + a + ")";
      sql = "NOT (" + sa + ")";
      return;
    }
    condition(depth + 1, a, sa);
    condition(depth + 1, b, sb);
    const char* op = pick <= 8 ? " and " : " or ";
    const char* sop = pick <= 8 ? " AND " : " OR ";
    // Leave the leftmost comparison unparenthesised now and then, so that
    // AND and OR chains reach the index paths as the program writes them.
    if (pickOf(2) == 0) {
      engine = a + op + "(" + b + ")";
      sql = sa + sop + "(" + sb + ")";
    } else {
      engine = "(" + a + ")" + op + "(" + b + ")";
      sql = "(" + sa + ")" + sop + "(" + sb + ")";
    }
  }

  void comparison(std::string& engine, std::string& sql) {
    static const char* rels[] = {"=", "!=", "<", "<=", ">", ">="};
    const char* rel = rels[pickOf(6)];
    // SQLite writes inequality as <>; the other relations are spelled the same on both sides.
    std::string srel = std::string(rel) == "!=" ? "<>" : rel;
    char buf[160];
    switch (pickOf(9)) {
      case 0:
      case 1: {
        // Ids mostly run from -5 to 124 around the stored 0 to 119; one draw in eight uses plus or
        // minus 5000000000, beyond any 32-bit int, so out-of-range constants are compared too.
        long long v = pickOf(8) == 0 ? (pickOf(2) ? 5000000000LL : -5000000000LL) : pickOf(130) - 5;
        std::snprintf(buf, sizeof buf, "id %s %lld", rel, v);
        engine = buf;
        std::snprintf(buf, sizeof buf, "id %s %lld", srel.c_str(), v);
        sql = buf;
        return;
      }
      case 2: {
        int lo = pickOf(130) - 5, hi = lo + pickOf(40);
        std::snprintf(buf, sizeof buf, "id between %d and %d", lo, hi);
        engine = sql = buf;
        return;
      }
      case 3: {
        // Stamps sit on the same 300-second grid from kStamp as the stored transDate values, so
        // equalities and range ends can hit rows exactly.
        int lo = kStamp + pickOf(200) * 300, hi = lo + pickOf(100) * 300;
        std::snprintf(buf, sizeof buf, "transDate.stamp between %d and %d", lo, hi);
        engine = buf;
        std::snprintf(buf, sizeof buf, "stamp between %d and %d", lo, hi);
        sql = buf;
        return;
      }
      case 4: {
        int v = kStamp + pickOf(200) * 300;
        std::snprintf(buf, sizeof buf, "transDate.stamp %s %d", rel, v);
        engine = buf;
        std::snprintf(buf, sizeof buf, "stamp %s %d", srel.c_str(), v);
        sql = buf;
        return;
      }
      case 5: {
        int v = pickOf(9) - 1;
        std::snprintf(buf, sizeof buf, "discount %s %d", rel, v);
        engine = buf;
        std::snprintf(buf, sizeof buf, "discount %s %d", srel.c_str(), v);
        sql = buf;
        return;
      }
      case 6: {
        // (k-20)/4 gives quarter steps from -5 to 94.75, the grid of the stored receive values;
        // one draw in three adds 0.1 to fall between them. Quarters print exactly with two
        // decimals.
        double v = (pickOf(400) - 20) / 4.0 + (pickOf(3) == 0 ? 0.1 : 0);
        std::snprintf(buf, sizeof buf, "receive %s %.2f", rel, v);
        engine = buf;
        std::snprintf(buf, sizeof buf, "receive %s %.2f", srel.c_str(), v);
        sql = buf;
        return;
      }
      case 7: {
        bool v = pickOf(2) == 0;
        engine = std::string("cancel = ") + (v ? "true" : "false");
        sql = std::string("cancel = ") + (v ? "1" : "0");
        return;
      }
      default: {
        static const char* patterns[] = {"a%", "%b%", "ab", "_b%", "%", "c_", "ba%"};
        static const char* texts[] = {"ab", "b", "", "ca", "bab"};
        // Half the time a LIKE pattern, otherwise a relation against a fixed text, the empty one
        // included.
        if (pickOf(2) == 0) {
          const char* p = patterns[pickOf(7)];
          engine = std::string("remark like '") + p + "'";
          sql = std::string("remark LIKE '") + p + "'";
        } else {
          const char* t = texts[pickOf(5)];
          engine = std::string("remark ") + rel + " '" + t + "'";
          sql = std::string("remark ") + srel + " '" + t + "'";
        }
        return;
      }
    }
  }

  void order(std::string& engine, std::string& sql, std::vector<std::string>& keys) {
    static const char* fields[][2] = {{"id", "id"}, {"transDate.stamp", "stamp"}, {"discount", "discount"},
                                      {"remark", "remark"}, {"receive", "receive"}};
    // A draw of 0 gives no ORDER BY, 1 and 3 one key, 2 two keys; keys collects SQLite's column
    // names for the key comparison in the test.
    int n = pickOf(4);
    if (n == 0) return;
    if (n == 3) n = 1;
    engine = " order by ";
    sql = " ORDER BY ";
    for (int k = 0; k < n; k++) {
      int f = pickOf(5);
      bool desc = pickOf(2) == 0;
      if (k > 0) {
        engine += ", ";
        sql += ", ";
      }
      engine += std::string(fields[f][0]) + (desc ? " desc" : "");
      sql += std::string(fields[f][1]) + (desc ? " DESC" : "");
      keys.push_back(fields[f][1]);
    }
  }

  static constexpr int kStamp = 1700000000;

 private:
  int pickOf(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  std::mt19937& rng_;
};

}  // namespace

TEST_F(CursorFixture, SelectionsAgreeWithSQLite) {
  // A fixed seed makes every run draw the same rows and queries.
  std::mt19937 rng(20261212);
  sqlite3* lite = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &lite), SQLITE_OK);
  // case_sensitive_like makes SQLite's LIKE tell case apart; the oid column keeps the engine's
  // object id so both selections compare by oid.
  sqlite3_exec(lite,
               "PRAGMA case_sensitive_like=ON;"
               "CREATE TABLE o(oid INTEGER, id INTEGER, stamp INTEGER, discount INTEGER, receive REAL, cancel INTEGER, "
               "remark TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins;
  sqlite3_prepare_v2(lite, "INSERT INTO o VALUES(?,?,?,?,?,?,?)", -1, &ins, nullptr);
  static const char* remarks[] = {"", "ab", "abc", "b", "bab", "ca", "cab", "zz"};
  std::vector<std::string> texts;
  // texts is filled completely before any insert, so the c_str() pointers given to o.remark are
  // never moved by a later push_back.
  for (int k = 0; k < 300; k++) texts.push_back(remarks[rng() % 8]);
  for (int k = 0; k < 300; k++) {
    SaleOrder o;
    o.id = static_cast<int>(rng() % 120);  // duplicates on purpose
    o.transDate = dbDateTime(Grammar::kStamp + static_cast<int>(rng() % 200) * 300);
    o.discount = static_cast<int1>(rng() % 7);
    // Quarter values are exact in float, so binding them as double gives SQLite the same number
    // the engine stores.
    o.receive = static_cast<float>(static_cast<int>(rng() % 400) - 20) / 4.0f;
    o.cancel = rng() % 4 == 0;
    o.remark = texts[k].c_str();
    oid_t oid = insert(o);
    sqlite3_bind_int64(ins, 1, oid);
    sqlite3_bind_int(ins, 2, o.id);
    sqlite3_bind_int(ins, 3, o.transDate.stamp);
    sqlite3_bind_int(ins, 4, o.discount);
    sqlite3_bind_double(ins, 5, static_cast<double>(o.receive));
    sqlite3_bind_int(ins, 6, o.cancel ? 1 : 0);
    // SQLITE_TRANSIENT makes SQLite copy the text before the statement is reset.
    sqlite3_bind_text(ins, 7, o.remark, -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);

  // Every field's value as SQLite writes it, to compare key sequences.
  std::map<std::string, std::map<oid_t, std::string>> fieldText;
  // Keys compare as the text SQLite renders for each column, so equal values give equal strings
  // whichever side the row came from.
  for (const char* f : {"id", "stamp", "discount", "remark", "receive"}) {
    sqlite3_stmt* st;
    sqlite3_prepare_v2(lite, (std::string("SELECT oid, ") + f + " FROM o").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      fieldText[f][static_cast<oid_t>(sqlite3_column_int64(st, 0))] =
          reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
  }

  Grammar g(rng);
  int withRows = 0;
  for (int round = 0; round < 3000; round++) {
    std::string cond, sqlCond, ord, sqlOrd;
    std::vector<std::string> keys;
    g.condition(0, cond, sqlCond);
    g.order(ord, sqlOrd, keys);
    std::string text = cond + ord;
    SCOPED_TRACE(text);

    dbCursor<SaleOrder> c;
    std::vector<oid_t> engineIds;
    // The cursor starts on the first selected row, so the loop collects every row in the engine's
    // order.
    if (c.selectByText(text.c_str()) > 0) {
      do engineIds.push_back(c.currentOid);
      while (c.next());
    }
    std::string sql = "SELECT oid FROM o WHERE " + sqlCond + sqlOrd;
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(lite, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    std::vector<oid_t> liteIds;
    while (sqlite3_step(s) == SQLITE_ROW) liteIds.push_back(static_cast<oid_t>(sqlite3_column_int64(s, 0)));
    sqlite3_finalize(s);
    if (!liteIds.empty()) withRows++;

    // Same rows.
    auto a = engineIds, b = liteIds;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Sorted copies compare the two selections as sets.
    ASSERT_EQ(a, b) << sql;
    // Same key order (ties may differ).
    if (!keys.empty()) {
      auto keyOf = [&](oid_t oid) {
        std::string v;
        for (const auto& k : keys) v += fieldText[k][oid] + "|";
        return v;
      };
      // Key strings, not oids, are compared position by position, so rows with equal keys may come
      // in either order; the equal sets checked above keep both indexes in range.
      for (size_t k = 0; k < engineIds.size(); k++) ASSERT_EQ(keyOf(engineIds[k]), keyOf(liteIds[k])) << k;
    }
  }
  // More than a third of the rounds must select rows, so agreement does not rest mostly on empty
  // results.
  EXPECT_GT(withRows, 1000);
  sqlite3_close(lite);
}
