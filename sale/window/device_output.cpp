/*
 * Fills the device environment with callbacks that send messages, raw print jobs, the current
 * printer queue, paths under the context's root and detached program starts to the platform. It
 * then fills deviceOutput() with the cash drawer kick and the pole display, whose text is
 * converted to CP950 before it is sent.
 */
#include "sale/window/device_output.h"

#include "platform/cp950.h"
#include "platform/printers.h"
#include "platform/seam.h"
#include "platform/shell_open.h"
#include "sale/devices.h"
#include "shell/printer_choice.h"
#include "shell/services.h"
#include "shell/shell_context.h"

void registerDeviceOutput(ShellContext& context) {
  devices::DeviceEnvironment& env = devices::deviceEnvironment();
  env.message = [](const std::string& text) { qb::seam().message(QString::fromUtf8(text), nullptr); };
  env.rawJob = [](const std::string& printer, std::string_view bytes) {
    return qb::writeRawJob(QString::fromStdString(printer), bytes);
  };
  env.currentPrinter = [] { return qb::choosePrinter({}).queue.toStdString(); };
  // The context is captured by reference, so it must outlive every later call of pathUnderRoot.
  env.pathUnderRoot = [&context](const std::string& relative) {
    return qb::pathUnderRoot(context.rootPath(), QString::fromStdString(relative)).toStdString();
  };
  env.startDetached = [](const std::string& path) { return qb::seam().startDetached(QString::fromStdString(path)); };

  DeviceOutput& out = deviceOutput();
  // Finding the current printer and sending a kick through it are one print run.
  out.openCashDrawer = [](int port) {
    qb::PrintRun run;
    devices::openCashDrawer(port);
  };
  out.poleDisplay = [](int port, const QString& text, int lamp) {
    devices::showOnPoleDisplay(port, qb::toCp950(text), lamp);
  };
}
