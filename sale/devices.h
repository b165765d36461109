#pragma once
// The counter hardware that is not a page printer: the cash drawer, the customer pole display
// and raw printer output.
//
// Contract:
// - Every call is synchronous: it opens the device, writes, closes it on every path and
//   returns whether its bytes went out. A failure is told by the message of the failed step
//   through the environment's `message` (texts in UTF-8):
//     "Unable to open " + port            the device cannot be opened or another program holds it
//     port + " is not available."         a serial port whose line settings cannot be read
//     "Unable to write" + port            (no blank) the write or the drain failed
//     "找不到檔案: " + path                a drawer program that does not exist
//     "無法執行: " + path                  a drawer program that exists but could not start
//   A drawer kick through the printer (type 14) is the exception: it fails silently and gives
//   true whatever the raw job gives (no current printer included).
// - Ports are reached by name ("COM1".."COM8", "lpt1") through the environment's `ports` table
//   (COMn -> /dev/ttyS(n-1), lpt1 -> /dev/lp0), which tests point at a pseudo-terminal or a
//   file. A port is opened write-only without becoming the controlling terminal, held
//   exclusively (TIOCEXCL and flock) while the call lasts, set to raw output; a serial port
//   gets its baud rate, 8 data bits, no parity, one stop bit; the output is drained before
//   the port is closed.
// - Raw printer jobs, the name of the current printer, the start of a drawer program and the
//   place of the drawer programs under the program's root are the environment's, filled by the
//   program's start-up (the platform's printers and seam).
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace devices {

struct DeviceEnvironment {
  std::map<std::string, std::string> ports;  // port name -> device path
  std::function<void(const std::string& utf8)> message;
  // Sends a raw job; true when every byte was accepted.
  std::function<bool(const std::string& printer, std::string_view bytes)> rawJob;
  // The queue of the platform's current printer (empty when none).
  std::function<std::string()> currentPrinter;
  // The path of `relative` ("drawer/D_COM1.exe") under the program's root.
  std::function<std::string(const std::string& relative)> pathUnderRoot;
  // Starts a program without waiting for it; false when it could not be started.
  std::function<bool(const std::string& path)> startDetached;
};

// The table every call uses.
DeviceEnvironment& deviceEnvironment();
// The default table: the system's ports, messages to the standard error stream, no printer,
// no program start, the current directory as root.
DeviceEnvironment defaultDeviceEnvironment();

// Installs an environment for the lifetime of the object (tests).
class DeviceEnvironmentScope {
 public:
  explicit DeviceEnvironmentScope(DeviceEnvironment env);
  ~DeviceEnvironmentScope();
  DeviceEnvironmentScope(const DeviceEnvironmentScope&) = delete;
  DeviceEnvironmentScope& operator=(const DeviceEnvironmentScope&) = delete;

 private:
  DeviceEnvironment previous_;
};

// The drawer kick, the display command and friends as bytes.
inline constexpr std::string_view kSerialDrawerKick{"\x07", 1};
inline constexpr std::string_view kParallelDrawerKick{"\x1B\x70\x01\x64\x64", 5};
inline constexpr std::string_view kPrinterDrawerKick{"\x1B\x70\x00\x19\xFA\x00", 6};
inline constexpr std::size_t kDisplayTextLimit = 79;  // bytes of a laid-out display text

// The port name of a drawer or display type ("" for none).
std::string drawerPortName(int type);
// The display text as sent (before the command bytes): see showOnPoleDisplay.
std::string layoutDisplayText(int type, const std::string& text);

bool writeRawToPrinter(const std::string& printer, const char* bytes, int count);
// 0 none; 1..8 COM1..COM8 (0x07 at 9600 8N1); 9..12 the drawer programs D_COM1.exe..D_COM4.exe;
// 13 lpt1 (1B 70 01 64 64); 14 a raw job 1B 70 00 19 FA 00 on the current printer.
bool openCashDrawer(int type);
// 0 none; 1..8 COM1..COM8 at 2400 with the lamp command; 9 COM1, 10 COM2 at 9600, right
// aligned to 12 (13 with a ".") characters, no lamp. Text is code page 950 bytes.
bool showOnPoleDisplay(int type, const std::string& text, int lamp);

}  // namespace devices
