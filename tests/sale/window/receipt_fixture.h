#pragma once
// The window test's database, open, with printers that write one PDF per job: for the receipt
// set-up window and the composers.

#include <gtest/gtest.h>

#include "pdf_tools.h"
#include "platform/cp950.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "sale/receipt_layout.h"
#include "window_test.h"

namespace qbtest {

class ReceiptFixture : public WindowTest {
 protected:
  ReceiptFixture() { openDatabase(); }

  // Stores `layout` and commits.
  void storeLayout(const ReceiptLayout& layout) {
    layout.store();
    session.commit();
  }
  static std::string cp(const QString& s) { return qb::toCp950(s); }

  qb::PdfPrinterSystem printers{QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen", "Bar"}, 0};
  qb::PrinterSystemScope printerScope{printers};
};

}  // namespace qbtest
