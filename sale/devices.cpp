/*
 * Drives the drawer and pole display by writing command bytes to ports named in a replaceable
 * environment table, or through the table's raw printer job and program start. A function-local
 * static holds that table. DeviceEnvironmentScope swaps a table in and moves the earlier one back
 * on destruction, so nested scopes must end in reverse order. Port opens, locks and configures one
 * device, then writes and drains, and its destructor releases it. The display sends its lamp and
 * text commands through one open Port.
 */
#include "sale/devices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>

#include "model/cp950_text.h"

namespace devices {

namespace {

DeviceEnvironment& current() {
  // The defaults are built on first use; every later call and every scope works on this one
  // object.
  static DeviceEnvironment env = defaultDeviceEnvironment();
  return env;
}

void say(const std::string& text) {
  const DeviceEnvironment& env = deviceEnvironment();
  // Without a message handler, texts go to the standard error stream.
  if (env.message)
    env.message(text);
  else
    std::cerr << text << '\n';
}

speed_t speedOf(int baud) {
  switch (baud) {
    case 2400: return B2400;
    case 9600: return B9600;
    // Any rate other than 2400 gets 9600.
    default: return B9600;
  }
}

// One port held for the length of a call; closed (and released) on every path.
class Port {
 public:
  ~Port() {
    if (fd_ < 0) return;
    // Exclusive mode is cleared only when open set it; the flock is released before the descriptor
    // closes.
    if (exclusive_) ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

  // Opens `name`; serial ports get their line settings (baud > 0). Reports the failed step.
  bool open(const std::string& name, int baud) {
    name_ = name;
    const auto& ports = deviceEnvironment().ports;
    const auto it = ports.find(name);
    // A name missing from the table leaves the path empty, so fd_ stays -1 and the check below
    // reports "Unable to open".
    const std::string path = it == ports.end() ? std::string() : it->second;
    if (!path.empty()) fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The non-blocking flock makes a port locked by another process fail at once instead of
    // waiting.
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      say("Unable to open " + name);
      return false;
    }
    // Blocking writes from here on (the open alone must not wait for modem lines).
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    termios tio{};
    const bool tty = ::tcgetattr(fd_, &tio) == 0;
    // Only a serial request (baud > 0) needs a terminal; with baud 0 a parallel port or plain file
    // is written without line settings.
    if (baud > 0 && !tty) {
      say(name + " is not available.");
      return false;
    }
    if (tty) {
      isTty_ = true;
      exclusive_ = ::ioctl(fd_, TIOCEXCL) == 0;
      // Clearing OPOST sends the bytes unchanged, with no output translation such as newline to CR
      // LF.
      tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      if (baud > 0) {
        cfsetispeed(&tio, speedOf(baud));
        cfsetospeed(&tio, speedOf(baud));
        // 8N1: clear size, parity and two-stop bits, then set 8 data bits; CLOCAL ignores modem
        // control lines.
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
        tio.c_cflag |= CS8 | CLOCAL;
      }
      ::tcsetattr(fd_, TCSANOW, &tio);  // its result does not stop the output
    }
    return true;
  }

  bool write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      // An interrupted write retries the remaining range; a short write continues from `done`.
      if (n < 0 && errno == EINTR) continue;
      // Zero bytes written also fails, so the loop cannot spin without progress.
      if (n <= 0) return fail();
      done += static_cast<std::size_t>(n);
    }
    // tcdrain waits until the output has left the line, so closing cannot cut it; a plain file has
    // nothing to drain.
    if (isTty_) {
      int r;
      do r = ::tcdrain(fd_);
      while (r != 0 && errno == EINTR);
      if (r != 0) return fail();
    }
    return true;
  }

 private:
  bool fail() {
    say("Unable to write" + name_);
    return false;
  }

  std::string name_;
  int fd_ = -1;
  bool isTty_ = false;
  bool exclusive_ = false;
};

bool writeToPort(const std::string& name, int baud, std::string_view bytes) {
  Port port;
  return port.open(name, baud) && port.write(bytes);
}


}  // namespace

DeviceEnvironment& deviceEnvironment() { return current(); }

DeviceEnvironment defaultDeviceEnvironment() {
  DeviceEnvironment env;
  for (int n = 1; n <= 8; ++n) env.ports["COM" + std::to_string(n)] = "/dev/ttyS" + std::to_string(n - 1);
  env.ports["lpt1"] = "/dev/lp0";
  env.pathUnderRoot = [](const std::string& relative) { return (std::filesystem::current_path() / relative).string(); };
  return env;
}

// The old table is moved out before the new one goes in; the destructor moves it back the same
// way.
DeviceEnvironmentScope::DeviceEnvironmentScope(DeviceEnvironment env) : previous_(std::move(current())) {
  current() = std::move(env);
}
DeviceEnvironmentScope::~DeviceEnvironmentScope() { current() = std::move(previous_); }

std::string drawerPortName(int type) {
  if (type >= 1 && type <= 8) return "COM" + std::to_string(type);
  if (type == 13) return "lpt1";
  return {};
}

std::string layoutDisplayText(int type, const std::string& text) {
  std::string out;
  if (type >= 1 && type <= 8) {
    out = " " + text;
  } else if (type == 9 || type == 10) {
    // Example: "123.45" is 6 bytes and has a '.', so 7 blanks pad it to 13; "12345" gets 7 blanks
    // to 12.
    const std::size_t width = text.find('.') != std::string::npos ? 13 : 12;
    out = text.size() < width ? std::string(width - text.size(), ' ') + text : text;
  }
  // Types outside 1..10 give an empty text; the cut keeps at most kDisplayTextLimit bytes.
  return out.substr(0, qb::cp950Boundary(out, kDisplayTextLimit));  // never splits a character
}

bool writeRawToPrinter(const std::string& printer, const char* bytes, int count) {
  const DeviceEnvironment& env = deviceEnvironment();
  // A negative count, null bytes with a non-zero count, no printer or no rawJob all give false
  // without calling the job.
  if (count < 0 || (count > 0 && !bytes) || printer.empty() || !env.rawJob) return false;
  return env.rawJob(printer, std::string_view(bytes, static_cast<std::size_t>(count)));
}

bool openCashDrawer(int type) {
  const DeviceEnvironment& env = deviceEnvironment();
  if (type >= 1 && type <= 8) return writeToPort(drawerPortName(type), 9600, kSerialDrawerKick);
  if (type == 13) return writeToPort(drawerPortName(type), 0, kParallelDrawerKick);
  if (type >= 9 && type <= 12) {
    // Types 9..12 name the programs 1..4, e.g. 10 gives "drawer/D_COM2.exe".
    const std::string relative = "drawer/D_COM" + std::to_string(type - 8) + ".exe";
    const std::string path = env.pathUnderRoot ? env.pathUnderRoot(relative) : relative;
    std::error_code ec;
    // The error_code form makes a path that cannot be checked count as missing instead of
    // throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
      say("找不到檔案: " + path);
      return false;
    }
    if (!env.startDetached || !env.startDetached(path)) {
      say("無法執行: " + path);
      return false;
    }
    return true;
  }
  if (type == 14) {
    // Silent: whatever the raw job gives (or no current printer), the kick counts as sent and
    // nothing is said.
    const std::string printer = env.currentPrinter ? env.currentPrinter() : std::string();
    writeRawToPrinter(printer, kPrinterDrawerKick.data(), static_cast<int>(kPrinterDrawerKick.size()));
    return true;
  }
  return false;
}

bool showOnPoleDisplay(int type, const std::string& text, int lamp) {
  if (type < 1 || type > 10) return false;
  const bool lampCommand = type <= 8;
  // Types 9 and 10 reuse COM1 and COM2 at 9600, e.g. 10 gives "COM2".
  const std::string port = type <= 8 ? "COM" + std::to_string(type) : "COM" + std::to_string(type - 8);
  Port device;
  if (!device.open(port, lampCommand ? 2400 : 9600)) return false;
  if (lampCommand) {
    // A lamp outside 0..9 sends '0'.
    const char digit = static_cast<char>('0' + (lamp >= 0 && lamp <= 9 ? lamp : 0));
    const char command[3] = {'\x1B', 's', digit};
    if (!device.write(std::string_view(command, 3))) return false;
  }
  // The command bytes, the laid-out text and a carriage return go out in one write, after the lamp
  // command.
  return device.write("\x1B\x51\x41" + layoutDisplayText(type, text) + "\r");
}

}  // namespace devices
