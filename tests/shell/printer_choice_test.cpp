#include "shell/printer_choice.h"

#include <gtest/gtest.h>

namespace {

// What the cashier is told when a stored printer has no queue to print on, naming it by its stored
// name or else as its role is called; a queue found by its name elsewhere is taken and said to have
// moved.
TEST(PrintersTest, AStoredPrinterIsChosenByItsNameAndAGoneOneIsToldByName) {
  const qb::PrinterList list{{"Aaa", "Cashier", "Kitchen"}, 1, qb::PrintServerFault::None};
  const qb::PrinterList none{{}, -1, qb::PrintServerFault::None};
  const qb::PrinterList silent{{}, -1, qb::PrintServerFault::NotAnswering};
  const struct {
    StoredPrinter stored;
    const qb::PrinterList& list;
    QString queue, error;
    bool moved;
  } cases[] = {
      {{1, "Kitchen"}, list, "Kitchen", "", true},
      {{2, "Kitchen"}, list, "Kitchen", "", false},
      {{0, ""}, list, "Aaa", "", false},      // stored before names were kept: by its place
      {{-1, ""}, list, "Cashier", "", false},  // none chosen: the default
      {{2, "Bar"}, list, "", QStringLiteral("列印機 Bar 已不存在, 沒有印出."), false},
      {{-1, ""}, none, "", QStringLiteral("沒有列印機, 無法列印."), false},
      {{2, "Bar"}, silent, "", QStringLiteral("列印伺服器沒有回應, 列印機 Bar 沒有印出."), false},
      // kept by its place alone: named as its role is called
      {{2, ""}, silent, "", QStringLiteral("列印伺服器沒有回應, 列印機 水吧列印機 沒有印出."), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.name + " " + std::to_string(c.stored.place));
    const qb::PrinterChoice choice = qb::choosePrinter(c.stored, c.list, qb::printerRoleName(PrinterRole::Bar));
    EXPECT_EQ(choice.queue, c.queue);
    EXPECT_EQ(choice.error, c.error);
    EXPECT_EQ(choice.moved, c.moved);
  }
}

}  // namespace
