#include "sale/window/device_output.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "sale/devices.h"
#include "shell/database_session.h"
#include "shell/rules/database_records.h"
#include "shell/services.h"
#include "shell/shell_context.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"
#include "window_test.h"

namespace {

class DeviceOutputTest : public qbtest::WindowTest {};

TEST_F(DeviceOutputTest, TheProgramsDeviceOutputReachesPortsPrintersSeamAndRoot) {
  ASSERT_EQ(session.open(), OpenOutcome::Opened);
  qb::PdfPrinterSystem printers(QString::fromStdString(dir.path().string()), {"Cashier", "Receipt"}, 1);
  qb::PrinterSystemScope printerScope(printers);

  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  devices::DeviceEnvironmentScope scope(devices::defaultDeviceEnvironment());
  registerDeviceOutput(ctx);
  devices::deviceEnvironment().ports["COM2"] = name;

  deviceOutput().poleDisplay(2, "35.00", 4);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  std::string got;
  char buf[64];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(got, "\x1B\x73\x34\x1B\x51\x41 35.00\r");

  // The printer kick goes to the default printer as a raw job; a failed one says nothing (the
  // script fails on any message).
  deviceOutput().openCashDrawer(14);
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "Receipt");
  EXPECT_EQ(printers.jobs[0].raw, std::string("\x1B\x70\x00\x19\xFA\x00", 6));
  printers.failRaw = true;
  deviceOutput().openCashDrawer(14);
  EXPECT_EQ(printers.jobs.size(), 1u);

  // Drawer programs lie under the database's root and start through the seam.
  const QString program = ctx.rootPath() + "/drawer/D_COM3.exe";
  ui.expectMessage(QStringLiteral("找不到檔案: ") + program);
  deviceOutput().openCashDrawer(11);
  std::filesystem::create_directory(dir.path() / "drawer");
  std::ofstream(dir.file("drawer/D_COM3.exe")) << "#!/bin/sh\n";
  deviceOutput().openCashDrawer(11);
  EXPECT_EQ(ui.startedPrograms(), QStringList{program});
  ui.startSucceeds = false;
  ui.expectMessage(QStringLiteral("無法執行: ") + program);
  deviceOutput().openCashDrawer(11);
  ::close(master);
  ::close(slave);
}

// Printers whose list takes 6 s of the run's time for the server to give, and which note the
// time left in the run when a raw job comes.
struct SlowListing : qb::PrinterSystem {
  explicit SlowListing(qb::PdfPrinterSystem& pdf) : pdf(pdf) {}
  qb::PrinterList listPrinters() override {
    qb::PrintRun run;
    qb::PrintRun::current().spendServerTime(std::chrono::seconds(6));
    return pdf.listPrinters();
  }
  bool printPages(const qb::PageJob& job, QString* error) override { return pdf.printPages(job, error); }
  bool writeRawJob(const QString& printer, std::string_view bytes) override {
    qb::PrintRun run;
    leftAtRawJob.push_back(qb::PrintRun::current().serverTimeLeft());
    return pdf.writeRawJob(printer, bytes);
  }
  qb::PdfPrinterSystem& pdf;
  std::vector<std::chrono::milliseconds> leftAtRawJob;
};

// Finding the current printer and kicking the drawer through it share one time for the print
// server; each kick has its own.
TEST_F(DeviceOutputTest, APrinterKickFindsThePrinterAndSendsWithinOneRun) {
  ASSERT_EQ(session.open(), OpenOutcome::Opened);
  qb::PdfPrinterSystem pdf(QString::fromStdString(dir.path().string()), {"Receipt"}, 0);
  SlowListing slow(pdf);
  qb::PrinterSystemScope printerScope(slow);
  devices::DeviceEnvironmentScope scope(devices::defaultDeviceEnvironment());
  registerDeviceOutput(ctx);

  deviceOutput().openCashDrawer(14);
  deviceOutput().openCashDrawer(14);
  using std::chrono::milliseconds;
  EXPECT_EQ(slow.leftAtRawJob, (std::vector<milliseconds>{milliseconds(4000), milliseconds(4000)}));
  EXPECT_EQ(pdf.jobs.size(), 2u);
}

}  // namespace
