// The receipt printers kept by queue name beside their stored places.
#include "model/stored_printers.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine286/insert_record.h"
#include "model/pos_receipt_setup.h"
#include "model/product.h"
#include "model/receipt_design_values.h"
#include "model/receipt_printers.h"
#include "test_database.h"
#include "without_record_type.h"

namespace {

using qbtest::cp950;

// The name decides where a job goes: a queue added before the chosen one, or the chosen one moved,
// is found by its name; a removed one is missing (never another queue); a printer stored without a
// name goes by its place as it always did, or to the default.
TEST(StoredPrintersTest, ThePrinterIsFoundByItsNameWhereverItStandsAndOnlyThere) {
  const std::vector<std::string> before = {"Bar", "Cashier", "Kitchen"};
  const std::vector<std::string> added = {"Aaa", "Bar", "Cashier", "Kitchen"};
  const std::vector<std::string> removed = {"Aaa", "Bar", "Cashier"};
  const std::vector<std::string> chinese = {"Bar", "\xE5\xBB\x9A\xE6\x88\xBF"};  // 廚房
  using F = PrinterFound;
  const struct {
    StoredPrinter stored;
    const std::vector<std::string>& queues;
    int defaultPlace;
    F::Kind kind;
    std::string queue;
    int place;
  } cases[] = {
      {{2, "Kitchen"}, before, 0, F::Queue, "Kitchen", 2},
      {{2, "Kitchen"}, added, 0, F::Queue, "Kitchen", 3},       // a queue added before it
      {{3, "Kitchen"}, removed, 0, F::Missing, "Kitchen", -1},  // removed: not the default
      {{0, "kitchen"}, before, 0, F::Missing, "kitchen", -1},   // a name is exact
      {{0, cp950("廚房")}, chinese, 0, F::Queue, "\xE5\xBB\x9A\xE6\x88\xBF", 1},
      {{2, ""}, added, 0, F::Queue, "Cashier", 2},  // stored before names were kept: its place
      {{9, ""}, added, 1, F::Queue, "Bar", 1},      // a place beyond the list: the default
      {{-1, ""}, added, 3, F::Queue, "Kitchen", 3},
      {{-1, ""}, added, -1, F::NoPrinter, "", -1},
      {{0, ""}, {}, -1, F::NoPrinter, "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.name + " at " + std::to_string(c.stored.place));
    const PrinterFound found = findPrinter(c.stored, c.queues, c.defaultPlace);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(found.queue, c.queue);
    EXPECT_EQ(found.place, c.place);
  }
}

// A file written before the names were kept has no ReceiptPrinters table: it opens with the table
// added and empty, reads the stored places without names, takes names and a followed place when
// they are stored, and keeps them. A new database starts on the default queue, or on none.
TEST(StoredPrintersTest, AFileStoredBeforeNamesWereKeptReadsItsPlacesAndTakesNames) {
  std::optional<qbtest::WithoutRecordType> older(std::in_place, ReceiptPrinters::dbDescriptor);
  qbtest::TestDatabase data;
  POSReceiptSetup setup;
  setReceiptDesignValues(setup, 0);
  setup.kPrinter = 1;
  setup.bPrinter = 2;
  data.insert(setup);
  older.reset();
  data.reopen();

  EXPECT_EQ(data.db.rowCount(&ReceiptPrinters::dbDescriptor), 0u);
  StoredPrinters stored = storedPrinters();
  EXPECT_EQ(stored, (StoredPrinters{StoredPrinter{0, ""}, StoredPrinter{1, ""}, StoredPrinter{2, ""}}));

  storePrinterNames({"Cashier", "Kitchen", cp950("水吧")});
  storePrinterPlace(PrinterRole::Kitchen, 3);
  data.reopen();
  stored = storedPrinters();
  EXPECT_EQ(stored, (StoredPrinters{StoredPrinter{0, "Cashier"}, StoredPrinter{3, "Kitchen"},
                                    StoredPrinter{2, cp950("水吧")}}));
  EXPECT_EQ(data.db.rowCount(&ReceiptPrinters::dbDescriptor), 1u);

  chooseDefaultPrinters({"Bar", "Cashier"}, 1);
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{1, "Cashier"}, StoredPrinter{1, "Cashier"},
                                              StoredPrinter{1, "Cashier"}}));
  chooseDefaultPrinters({"Bar", "Cashier"}, -1);
  EXPECT_EQ(storedPrinters(), StoredPrinters{});
  chooseDefaultPrinters({"\xF0\x9F\x98\x80"}, 0);  // a name no stored text can hold goes by its place
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{0, ""}, StoredPrinter{0, ""}, StoredPrinter{0, ""}}));
}

// A file stored before names were kept takes, for each printer without a name, the name of the
// queue at its stored place: none for a place outside the list or -1, none for a name code page
// 950 cannot hold, a name already kept stays. The names are committed at once when nothing else
// was pending, and otherwise left in the open transaction; a caller that commits its own work
// after has them left in the open transaction always.
TEST(StoredPrintersTest, PrintersWithoutNamesTakeTheNamesOfTheQueuesAtTheirPlaces) {
  using enum NamesCommit;
  const std::string kitchen = "\xE5\xBB\x9A\xE6\x88\xBF";  // 廚房
  const std::vector<std::string> queues = {"Cashier", "Kitchen", "Bar"};
  const std::vector<std::string> chinese = {"\xF0\x9F\x98\x80", kitchen, "Bar"};  // an emoji first
  const struct {
    const char* what;
    std::array<int, 3> places;
    std::array<std::string, 3> names;  // kept before
    const std::vector<std::string>& queues;
    bool pending;  // another change waits in the transaction
    bool wrote;
    NamesCommit commit;
    std::array<std::string, 3> after;
  } cases[] = {
      {"places in the list", {0, 1, 2}, {}, queues, false, true, AtOnce, {"Cashier", "Kitchen", "Bar"}},
      {"the same place twice", {2, 2, 0}, {}, queues, false, true, AtOnce, {"Bar", "Bar", "Cashier"}},
      {"outside the list, or none", {3, -1, 1}, {}, queues, false, true, AtOnce, {"", "", "Kitchen"}},
      {"none inside the list", {3, -1, 7}, {}, queues, false, false, AtOnce, {"", "", ""}},
      {"no queues", {0, 1, 2}, {}, {}, false, false, AtOnce, {"", "", ""}},
      {"some names kept already", {0, 1, 2}, {"Aaa", "", "Bbb"}, queues, false, true, AtOnce, {"Aaa", "Kitchen", "Bbb"}},
      {"all names kept already", {0, 1, 2}, {"Aaa", "Kitchen", "Bbb"}, queues, false, false, AtOnce, {"Aaa", "Kitchen", "Bbb"}},
      {"a name code page 950 cannot hold", {0, 1, 0}, {}, chinese, false, true, AtOnce, {"", cp950("廚房"), ""}},
      {"another change pending", {0, 1, 2}, {}, queues, true, true, AtOnce, {"Cashier", "Kitchen", "Bar"}},
      {"the caller commits", {0, 1, 2}, {}, queues, false, true, ByCaller, {"Cashier", "Kitchen", "Bar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::TestDatabase data;
    POSReceiptSetup setup;
    setReceiptDesignValues(setup, 0);
    setup.printer = c.places[0];
    setup.kPrinter = c.places[1];
    setup.bPrinter = c.places[2];
    data.insert(setup);
    if (c.names != std::array<std::string, 3>{}) storePrinterNames(c.names);
    data.commit();
    Product other;
    if (c.pending) data.insert(other);

    EXPECT_EQ(takeQueueNames(c.queues, c.commit), c.wrote);
    StoredPrinters expected;
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = {c.places[i], c.after[i]};
    EXPECT_EQ(storedPrinters(), expected);
    // Committed at once, or left with the change pending or for the caller.
    const bool left = c.pending || (c.commit == NamesCommit::ByCaller && c.wrote);
    EXPECT_EQ(data.db.isModified(), left);
    data.rollback();
    StoredPrinters kept = expected;
    if (left)
      for (std::size_t i = 0; i < kept.size(); ++i) kept[i].name = c.names[i];
    EXPECT_EQ(storedPrinters(), kept);
    EXPECT_EQ(data.db.rowCount(&Product::dbDescriptor), 0u);
  }
}

}  // namespace
