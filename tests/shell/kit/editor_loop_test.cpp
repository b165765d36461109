// The editor loop of the list windows: a taken number or a refused store shows the editor again,
// a stored record ends it, and the transaction is committed after a store and rolled back after a
// cancel, on the real database file.

#include "shell/kit/editor_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/option.h"
#include "platform/modal_result.h"
#include "../shell_fixture.h"

namespace {

using qb::kit::Store;

class EditorLoopTest : public qbtest::ShellFixture {
 protected:
  EditorLoopTest() { upgradeDone(); }

  static std::vector<std::string> optionNames() {
    std::vector<std::string> names;
    vexalCursor<Option> c;
    c.selectAll();
    for (const Option* o = c.fetchFirst(); o != nullptr; o = c.fetchNext()) names.emplace_back(o->name);
    return names;
  }
};

// One showing of the editor: its modal result, whether the typed number is taken, and what the
// store answers (not asked after a cancel or a taken number).
struct Pass {
  int modal;
  bool taken = false;
  Store store = Store::Stored;
};

TEST_F(EditorLoopTest, ShowsTheEditorAgainUntilStoredOrClosed) {
  struct Case {
    const char* what;
    std::vector<Pass> passes;
    bool stored;
    int stores;
  };
  const Case cases[] = {
      {"closed at once", {{qb::mrCancel}}, false, 0},
      {"stored at the first save", {{qb::mrOk}}, true, 1},
      {"a taken number is refused and the editor kept", {{qb::mrOk, true}, {qb::mrOk}}, true, 1},
      {"taken, then closed", {{qb::mrOk, true}, {qb::mrCancel}}, false, 0},
      {"a refused store shows the editor again", {{qb::mrOk, false, Store::Again}, {qb::mrOk}}, true, 2},
      {"refused, then closed", {{qb::mrOk, false, Store::Again}, {qb::mrCancel}}, false, 1},
      {"a record gone ends the loop", {{qb::mrOk, false, Store::Gone}}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t shown = 0;
    int stores = 0;
    for (const Pass& p : c.passes)
      if (p.modal == qb::mrOk && p.taken) ui.expectMessage("編號已存在");
    const bool stored = qb::kit::editUntilStored(
        {.show = [&] { return c.passes.at(shown++).modal; },
         .taken = [&] { return qb::kit::refuseIf(c.passes.at(shown - 1).taken, "編號已存在"); },
         .store =
             [&] {
               ++stores;
               return c.passes.at(shown - 1).store;
             }});
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(shown, c.passes.size()) << "shown once a pass, no more";
    EXPECT_EQ(stores, c.stores);
  }
}

TEST_F(EditorLoopTest, CommitsAStoredRecordAndRollsBackWhatACancelledEditorWrote) {
  // The editor writes a record of its own at each showing (as one adding a category does); it is
  // saved at its first showing and gives `later` after that.
  int showings = 0;
  const auto editor = [&](int later) {
    return [&, later] {
      Option side;
      side.name = showings == 0 ? "side 1" : "side 2";
      insertRecord(side);
      return showings++ == 0 ? qb::mrOk : later;
    };
  };
  const auto fill = [](const char* name) {
    return [name](Option& o) {
      if (name == nullptr) return false;  // refused: nothing goes in
      o.name = name;
      return true;
    };
  };

  // Refused, then closed: the editor's work goes too.
  bool stored = qb::kit::editUntilStored(
      {.show = editor(qb::mrCancel),
       .store = [&] { return qb::kit::storeNew<Option>(fill(nullptr)); }});
  qb::kit::endEdit(ctx, stored);
  EXPECT_FALSE(stored);
  EXPECT_EQ(showings, 2);
  committed();
  EXPECT_TRUE(optionNames().empty());

  // Stored: the record and the editor's work stay.
  showings = 0;
  dbReference<Option> added;
  stored = qb::kit::editUntilStored({.show = editor(qb::mrCancel),
                                     .store = [&] { return qb::kit::storeNew(fill("Tea"), &added); }});
  qb::kit::endEdit(ctx, stored);
  EXPECT_TRUE(stored);
  committed();
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"side 1", "Tea"}));
  ASSERT_FALSE(added.isNull());

  // A change: refused writes nothing, stored writes in place, a removed record is gone.
  EXPECT_EQ(qb::kit::storeChange(added, fill(nullptr)), Store::Again);
  EXPECT_EQ(qb::kit::storeChange(added, fill("Milk tea")), Store::Stored);
  ctx.commit();
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"side 1", "Milk tea"}));
  {
    vexalCursor<Option> c(cursorWritable);
    ASSERT_NE(c.moveToExisting(added), nullptr);
    c.removeCurrent();
  }
  EXPECT_EQ(qb::kit::storeChange(added, fill("Coffee")), Store::Gone);
  EXPECT_EQ(qb::kit::storeChange(dbReference<Option>(), fill("Coffee")), Store::Gone);
}

}  // namespace
