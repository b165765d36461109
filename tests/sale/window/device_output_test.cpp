#include "sale/window/device_output.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

  // The printer kick goes to the default printer as a raw job.
  deviceOutput().openCashDrawer(14);
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "Receipt");
  EXPECT_EQ(printers.jobs[0].raw, std::string("\x1B\x70\x00\x19\xFA\x00", 6));
  printers.failRaw = true;
  ui.expectMessage("Unable to writeReceipt");
  deviceOutput().openCashDrawer(14);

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

}  // namespace
