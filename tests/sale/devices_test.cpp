/*
 * Tests the device layer that opens cash drawers and drives pole displays, without real hardware.
 * Each test builds a Recorder, takes its env(), fills in ports or a printer, and installs the
 * environment with a DeviceEnvironmentScope before calling openCashDrawer, showOnPoleDisplay or
 * layoutDisplayText. Port names map to pseudo-terminals, files or missing paths, so whatever the
 * code writes can be read back from the pty's master side. Messages, raw printer jobs and program
 * starts land in the Recorder's vectors instead of reaching a user, a spooler or the system. The
 * type number passed in picks the route: a serial port, the parallel port, a raw job to the
 * current printer, or a drawer program.
 */
#include "sale/devices.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using devices::DeviceEnvironment;

// A pseudo-terminal standing in for a port: what the program writes to the slave side is read
// back from the master side.
struct Pty {
  // Both descriptors start at -1 and stay so if openpty fails. Tests detect that failure through
  // an empty slavePath.
  int master = -1, slave = -1;
  std::string slavePath;
  Pty() {
    char name[256] = {};
    // name receives the slave's device path and is copied only on success.
    if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) slavePath = name;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  // Drains everything buffered on the master. Because the master is non-blocking, read returns -1
  // when nothing is left, which ends the loop instead of waiting. A port nothing was written to
  // therefore reads as an empty string.
  std::string read() const {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  // Reads back the line settings the code under test applied to the slave side, such as speed,
  // character size, parity and output processing.
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
};

// An environment whose ports all lead nowhere unless a test points them somewhere, and which
// records messages, raw jobs and program starts.
struct Recorder {
  std::vector<std::string> messages;
  std::vector<std::pair<std::string, std::string>> rawJobs;
  std::vector<std::string> started;
  // Returned by rawJob, so a test can make the printer refuse a job.
  bool rawSucceeds = true;
  // Returned by startDetached, so a test can make a program start fail.
  bool startSucceeds = true;
  // pathUnderRoot joins this, a "/" and the relative path, so drawer programs are looked up under
  // a test's temporary directory.
  std::string root;

  // Every callback captures this, so the Recorder must outlive any use of the returned
  // environment.
  DeviceEnvironment env() {
    DeviceEnvironment e;
    e.message = [this](const std::string& m) { messages.push_back(m); };
    e.rawJob = [this](const std::string& printer, std::string_view bytes) {
      rawJobs.emplace_back(printer, std::string(bytes));
      return rawSucceeds;
    };
    // A fixed printer name that tests compare with the printer of a recorded raw job.
    e.currentPrinter = [] { return std::string("Receipt"); };
    e.pathUnderRoot = [this](const std::string& rel) { return root + "/" + rel; };
    e.startDetached = [this](const std::string& path) {
      started.push_back(path);
      return startSucceeds;
    };
    return e;
  }
};

// Each int is cast to char, so values above 0x7F such as 0xFA become the matching single byte.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(DevicesTest, SerialDrawerAndDisplaysWriteTheirBytesAtTheirLineSettings) {
  Pty com1, com2;
  ASSERT_FALSE(com1.slavePath.empty());
  Recorder rec;
  DeviceEnvironment env = rec.env();
  // Type 1 below reaches COM1 and type 2 reaches COM2 through this map.
  env.ports = {{"COM1", com1.slavePath}, {"COM2", com2.slavePath}};
  devices::DeviceEnvironmentScope scope(env);

  ASSERT_TRUE(devices::openCashDrawer(1));
  EXPECT_EQ(com1.read(), bytes({0x07}));
  termios t = com1.settings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_oflag & OPOST);

  // With a third argument of 4, the output carries three more leading bytes than the calls with 1
  // below.
  ASSERT_TRUE(devices::showOnPoleDisplay(2, "35.00", 4));
  EXPECT_EQ(com2.read(), bytes({0x1B, 0x73, 0x34, 0x1B, 0x51, 0x41}) + " 35.00\r");
  t = com2.settings();
  EXPECT_EQ(cfgetospeed(&t), B2400);

  // Types 9 and 10 route to COM1 and COM2 at 9600 baud and pad the text with leading blanks.
  struct Case {
    int type;
    std::string text;
    const Pty* port;
    std::string sent;
  } cases[] = {
      {9, "35.00", &com1, std::string(8, ' ') + "35.00"},
      {9, "350", &com1, std::string(9, ' ') + "350"},
      {10, "1234567890123", &com2, "1234567890123"},  // already wide enough
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(devices::showOnPoleDisplay(c.type, c.text, 1));
    EXPECT_EQ(c.port->read(), "\x1B\x51\x41" + c.sent + "\r");  // no lamp command
    termios s = c.port->settings();
    EXPECT_EQ(cfgetospeed(&s), B9600);
  }
  // None of the successful calls above reported anything.
  EXPECT_TRUE(rec.messages.empty());

  // A text is cut at 79 bytes, never inside a two-byte character.
  const std::string longText = "9" + std::string(100, '\xA4');
  EXPECT_EQ(devices::layoutDisplayText(3, longText).size(), 78u);
  EXPECT_EQ(devices::layoutDisplayText(3, std::string(100, '1')).size(), 79u);
}

TEST(DevicesTest, ParallelPortAndPrinterKicks) {
  Pty lpt;
  Recorder rec;
  DeviceEnvironment env = rec.env();
  env.ports = {{"lpt1", lpt.slavePath}};
  devices::DeviceEnvironmentScope scope(env);

  // Type 13 writes its bytes to lpt1 directly.
  ASSERT_TRUE(devices::openCashDrawer(13));
  EXPECT_EQ(lpt.read(), bytes({0x1B, 0x70, 0x01, 0x64, 0x64}));

  // Type 14 goes to no port but becomes a raw job to the printer that currentPrinter names.
  ASSERT_TRUE(devices::openCashDrawer(14));
  ASSERT_EQ(rec.rawJobs.size(), 1u);
  EXPECT_EQ(rec.rawJobs[0].first, "Receipt");
  EXPECT_EQ(rec.rawJobs[0].second, bytes({0x1B, 0x70, 0x00, 0x19, 0xFA, 0x00}));
  EXPECT_TRUE(rec.messages.empty());

}

TEST(DevicesTest, PrinterKickFailsSilentlyAndCountsAsSent) {
  // The kick goes to the current printer when there is one; a refused job and no printer at all
  // are said by nobody and still give true.
  struct Case {
    const char* name;
    bool rawSucceeds;
    std::string printer;
    std::size_t jobs;
  } cases[] = {
      {"sent", true, "Receipt", 1},
      {"refused", false, "Receipt", 1},
      {"no printer", true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    rec.rawSucceeds = c.rawSucceeds;
    DeviceEnvironment env = rec.env();
    // The case's printer name, empty included, is what openCashDrawer sees. Capturing c by
    // reference is sound because the scope and the call both end within the iteration.
    env.currentPrinter = [&c] { return c.printer; };
    devices::DeviceEnvironmentScope scope(env);
    EXPECT_TRUE(devices::openCashDrawer(14));
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_EQ(rec.rawJobs.size(), c.jobs);
    if (c.jobs == 1) {
      EXPECT_EQ(rec.rawJobs[0].first, c.printer);
      EXPECT_EQ(rec.rawJobs[0].second, bytes({0x1B, 0x70, 0x00, 0x19, 0xFA, 0x00}));
    }
  }
}

// Each port leads to a different failure: a regular file, a pty another descriptor holds, a
// missing path, /dev/full where writes fail, COM4 absent from the map, and a drawer program that
// is not there. Every call must return false and report exactly one message.
TEST(DevicesTest, EachFailedStepIsToldAndReportedAsFailure) {
  qbtest::TempDir dir;
  std::ofstream(dir.file("regular")) << "x";
  Pty held;
  Recorder rec;
  rec.root = dir.path().string();
  DeviceEnvironment env = rec.env();
  env.ports = {{"COM1", dir.file("regular")}, {"COM2", held.slavePath}, {"COM3", dir.file("missing")},
               {"lpt1", "/dev/full"}};
  devices::DeviceEnvironmentScope scope(env);

  // Another program holds COM2.
  const int other = ::open(held.slavePath.c_str(), O_WRONLY | O_NOCTTY);
  // The expected "Unable to open COM2" shows that openCashDrawer(2) is refused while this
  // exclusive lock is held.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);

  struct Case {
    std::function<bool()> call;
    std::string message;
  } cases[] = {
      {[] { return devices::openCashDrawer(1); }, "COM1 is not available."},
      {[] { return devices::showOnPoleDisplay(9, "1", 1); }, "COM1 is not available."},
      {[] { return devices::openCashDrawer(2); }, "Unable to open COM2"},
      {[] { return devices::openCashDrawer(3); }, "Unable to open COM3"},
      {[] { return devices::showOnPoleDisplay(3, "1", 1); }, "Unable to open COM3"},
      {[] { return devices::openCashDrawer(4); }, "Unable to open COM4"},  // no such port
      {[] { return devices::openCashDrawer(13); }, "Unable to writelpt1"},
      {[] { return devices::openCashDrawer(11); }, "找不到檔案: " + dir.path().string() + "/drawer/D_COM3.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared so each case's message is compared on its own.
    rec.messages.clear();
    EXPECT_FALSE(c.call());
    EXPECT_EQ(rec.messages, std::vector<std::string>{c.message});
  }
  ::close(other);
  // Closing the other descriptor releases the lock, so this try succeeds and writes the one byte
  // checked at the end.
  EXPECT_TRUE(devices::openCashDrawer(2));  // free again
  // Type 11 failed on the missing file before any start was attempted.
  EXPECT_TRUE(rec.started.empty());

  // Nothing at all for no device and for types out of range.
  rec.messages.clear();
  // These types return false without any message, raw job or write.
  for (int type : {0, 15, -1}) EXPECT_FALSE(devices::openCashDrawer(type)) << type;
  for (int type : {0, 11, -1}) EXPECT_FALSE(devices::showOnPoleDisplay(type, "1", 1)) << type;
  EXPECT_TRUE(rec.messages.empty());
  EXPECT_TRUE(rec.rawJobs.empty());
  EXPECT_TRUE(held.read().size() == 1u);  // only the kick of the second try on COM2
}

TEST(DevicesTest, DrawerProgramsStartDetachedOrSayWhyNot) {
  qbtest::TempDir dir;
  // The script only needs to exist; startDetached is recorded, so it is never run.
  std::filesystem::create_directory(dir.path() / "drawer");
  std::ofstream(dir.file("drawer/D_COM1.exe")) << "#!/bin/sh\n";
  Recorder rec;
  rec.root = dir.path().string();
  devices::DeviceEnvironmentScope scope(rec.env());

  EXPECT_TRUE(devices::openCashDrawer(9));
  ASSERT_EQ(rec.started.size(), 1u);
  EXPECT_EQ(rec.started[0], dir.path().string() + "/drawer/D_COM1.exe");
  EXPECT_TRUE(rec.messages.empty());

  // A failed start turns into false and one message naming the program's full path.
  rec.startSucceeds = false;
  EXPECT_FALSE(devices::openCashDrawer(9));
  EXPECT_EQ(rec.messages, std::vector<std::string>{"無法執行: " + dir.path().string() + "/drawer/D_COM1.exe"});
}

}  // namespace
