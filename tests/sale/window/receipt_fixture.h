#pragma once
// A database with a receipt layout in a private folder, printers that write one PDF per job,
// and the scripted seam: for the receipt set-up window and the composers.

#include <gtest/gtest.h>

#include "pdf_tools.h"
#include "platform/cp950.h"
#include "platform/printers.h"
#include "qt_app.h"
#include "sale/receipt_layout.h"
#include "shell/database_session.h"
#include "shell/rules/database_records.h"
#include "shell/shell_context.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace qbtest {

class ReceiptFixture : public ::testing::Test {
 protected:
  ReceiptFixture() {
    qtApp();
    if (session.open() != OpenOutcome::Opened) ADD_FAILURE() << "open failed";
  }

  // Stores `layout` and commits.
  void storeLayout(const ReceiptLayout& layout) {
    layout.store();
    session.commit();
  }
  static std::string cp(const QString& s) { return qb::toCp950(s); }

  TempDir dir;
  UiScript ui;
  DatabaseSession session;
  DatabaseRecords records{session.database()};
  ShellContext ctx{session, records};
  qb::PdfPrinterSystem printers{QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen", "Bar"}, 0};
  qb::PrinterSystemScope printerScope{printers};
};

}  // namespace qbtest
