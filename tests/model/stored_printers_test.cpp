// The receipt printers kept by queue name beside their stored places.
#include "model/stored_printers.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine286/insert_record.h"
#include "failing_disk.h"
#include "model/cp950_text.h"
#include "model/pos_receipt_setup.h"
#include "model/product.h"
#include "model/receipt_design_values.h"
#include "model/receipt_printers.h"
#include "test_database.h"
#include "without_record_type.h"

namespace {

using qbtest::cp950;

const std::string kKitchen = "\xEC\xA3\xBC\xEB\xB0\xA9";  // 주방: no character of it in code page 950

// A queue's name is kept whatever its characters: as code page 950 text when that reads back as the
// same name, else in the escaped form, which reads back exactly and is plain ASCII. A stored text
// that is no escaped form reads as code page 950, as names always did.
TEST(StoredPrintersTest, AQueueNameIsKeptWhateverItsCharactersAndReadsBackAsItWas) {
  const struct {
    std::string queue;  // UTF-8
    std::string stored;
  } cases[] = {
      {"Kitchen_2", "Kitchen_2"},
      {"\xE5\xBB\x9A\xE6\x88\xBF", cp950("廚房")},
      {"\xE5\x95\xAB", cp950("啫")},  // the Hong Kong supplement
      {kKitchen, "#%EC%A3%BC%EB%B0%A9"},
      {"Bar \xF0\x9F\x98\x80 100%", "#Bar%20%F0%9F%98%80%20100%25"},
      {"#1", "##1"},  // a name that starts as the escaped form does is escaped too
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    EXPECT_EQ(storedQueueName(c.queue), c.stored);
    EXPECT_EQ(queueNameOf(c.stored), c.queue);
  }
  // Not what storedQueueName writes for any name: code page 950.
  for (const std::string stored : {"#", "#abc", "#%41", "#%E", "#%ec%a3", "#%FF", "#a b", "#%00"})
    EXPECT_EQ(queueNameOf(stored), qb::utf8FromCp950(stored)) << stored;
}

// The name decides where a job goes: a queue added before the chosen one, or the chosen one moved,
// is found by its name; a removed one is missing (never another queue); a printer stored without a
// name goes by its place as it always did, or to the default.
TEST(StoredPrintersTest, ThePrinterIsFoundByItsNameWhereverItStandsAndOnlyThere) {
  const std::vector<std::string> before = {"Bar", "Cashier", "Kitchen"};
  const std::vector<std::string> added = {"Aaa", "Bar", "Cashier", "Kitchen"};
  const std::vector<std::string> removed = {"Aaa", "Bar", "Cashier"};
  const std::vector<std::string> chinese = {"Bar", "\xE5\xBB\x9A\xE6\x88\xBF"};  // 廚房
  const std::vector<std::string> korean = {"Bar", "\xEA\xB0\x80\xEA\xB2\x8C", kKitchen, "Cashier"};  // 가게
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
      {{0, storedQueueName(kKitchen)}, korean, 0, F::Queue, kKitchen, 2},  // a name code page 950 cannot hold
      {{2, storedQueueName(kKitchen)}, {"Bar", "Cashier"}, 0, F::Missing, kKitchen, -1},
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
  chooseDefaultPrinters({kKitchen}, 0);  // kept by its name whatever its characters
  const StoredPrinter kitchen{0, storedQueueName(kKitchen)};
  EXPECT_EQ(storedPrinters(), (StoredPrinters{kitchen, kitchen, kitchen}));
}

// A file stored before names were kept takes, for each printer without a name, the name of the
// queue at its stored place, whatever its characters: none for a place outside the list or -1, a
// name already kept stays. The names are committed at once when nothing else was pending, and
// otherwise left in the open transaction; a caller that commits its own work after has them left
// in the open transaction always.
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
      {"names code page 950 cannot hold", {0, 1, 0}, {}, chinese, false, true, AtOnce,
       {"#%F0%9F%98%80", cp950("廚房"), "#%F0%9F%98%80"}},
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

// Names taken at once that cannot be stored (the disk fails) are thrown to the caller with nothing
// left pending, so that the next change commits without them; the printers go on by their places.
TEST(StoredPrintersTest, NamesThatCannotBeStoredAtOnceLeaveNothingPending) {
  qbtest::TestDatabase data;
  POSReceiptSetup setup;
  setReceiptDesignValues(setup, 0);
  setup.kPrinter = 1;
  data.insert(setup);
  data.commit();
  {
    qbtest::FailingDisk disk;
    EXPECT_ANY_THROW(takeQueueNames({"Cashier", kKitchen}));
    EXPECT_FALSE(data.db.isModified());
    EXPECT_FALSE(data.db.transactionFailed());
  }
  data.reopen();
  EXPECT_EQ(storedPrinters()[1], (StoredPrinter{1, ""}));
  EXPECT_TRUE(takeQueueNames({"Cashier", kKitchen}));
  data.reopen();
  EXPECT_EQ(storedPrinters()[1], (StoredPrinter{1, storedQueueName(kKitchen)}));
}

}  // namespace
