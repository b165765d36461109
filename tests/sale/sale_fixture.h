#pragma once
// A sale on the program's database file in the test's own folder, with the standard catalogue
// and a recorder of what the session asks of its screen and devices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine286/database.h"
#include "engine286/query.h"
#include "model/record_types.h"
#include "model/vexal_cursor.h"
#include "model/vexal_database.h"
#include "sale/sale_session.h"
#include "sale_catalogue.h"
#include "test_database.h"

namespace qbtest {

struct SaleRecorder : qb::sale::SaleEvents {
  std::vector<std::string> messages;
  std::vector<std::string> devices;  // "drawer 3", "display 2 35.00 1"
  std::vector<int> printModes;
  std::function<void(const qb::sale::PrintedSale&, int)> onPrint;
  std::function<void()> onPrintingDone;  // runs when the screen would tell the printing's outcome
  std::function<void()> onDisplay;       // runs at each write to the pole display
  bool printOk = true;  // what print gives: false for a failure the printing told itself
  std::vector<std::string> sequence;  // "print", "printing done" and each message, in order

  void message(const std::string& t) override {
    messages.push_back(t);
    sequence.push_back(t);
  }
  void openDrawer(int port) override { devices.push_back("drawer " + std::to_string(port)); }
  void poleDisplay(int port, const std::string& t, int lamp) override {
    if (onDisplay) onDisplay();
    devices.push_back("display " + std::to_string(port) + " " + t + " " + std::to_string(lamp));
  }
  bool print(const qb::sale::PrintedSale& s, int mode, NamesCommit) override {
    printModes.push_back(mode);
    sequence.push_back("print");
    if (onPrint) onPrint(s, mode);
    return printOk;
  }
  void printingDone() override {
    sequence.push_back("printing done");
    if (onPrintingDone) onPrintingDone();
  }
};

class SaleFixture : public ::testing::Test {
 protected:
  SaleFixture() {
    cat = standardSaleCatalogue(build);
    build.setting([](Setting& s) {
      s.cashier_port = 3;
      s.display_port = 2;
    });
    db.commit();
  }
  ~SaleFixture() override { session.reset(); }

  qb::sale::SaleSession& open(qb::sale::ScreenKind kind = qb::sale::ScreenKind::Main, int number = 120) {
    session = std::make_unique<qb::sale::SaleSession>(db, ui, kind, dbReference<Employee>(), number);
    return *session;
  }

  qb::sale::Cell cell(dbReference<Product> p) { return {"item", p.getOid(), false}; }
  template <class T>
  qb::sale::Cell cellOf(dbReference<T> r) {
    return {"item", r.getOid(), false};
  }

  template <class T>
  T fetch(oid_t id) {
    vexalCursor<T> c;
    c.moveToReference(id);
    return c.record;
  }
  Product product(dbReference<Product> p) { return fetch<Product>(p.getOid()); }
  SaleItem item(size_t line) { return fetch<SaleItem>(session->lines().at(line).item); }
  double cash() {
    vexalCursor<Config> c;
    return c.selectAll() > 0 ? c.record.cash : -1;
  }
  Setting setting() {
    vexalCursor<Setting> c;
    c.selectAll();
    return c.record;
  }
  // The stored sale order with that number (id 0 when there is none).
  SaleOrder order(int number) {
    vexalCursor<SaleOrder> c;
    dbQuery q;
    std::int32_t n = number;
    q.appendText("id=").addInt4(&n);
    if (c.selectByQuery(q) == 0) return SaleOrder{};
    return c.record;
  }
  // A product of the food category with a price, a stock and a cost.
  dbReference<Product> extra(const std::string& id, real4 price, double stock = 100, double cost = 1) {
    auto r = build.product(id, id, cat.food, cat.piece, [&](Product& p) {
      p.salePrice = price;
      p.isHot = true;
      p.totalQuantity = stock;
      p.averagePrice = cost;
    });
    db.commit();
    return r;
  }

  TestDatabase data;
  vexalDatabase& db = data.db;
  SaleBuilder build;
  SaleCatalogue cat;
  SaleRecorder ui;
  std::unique_ptr<qb::sale::SaleSession> session;
};

}  // namespace qbtest
