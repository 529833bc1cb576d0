// Tests of the reserved device names: which names are devices, NUL on
// every channel call, the directory rule, and that no host file of a
// device's name is ever made. The printer devices' targets are tested
// with platform/ports.
#include "platform/dos/dos_devices.h"

#include "tests/platform/dos/dos_test_support.h"

namespace {

using platform::dos::Device;
using platform::dos::device_of;
namespace dos = platform::dos;
namespace fs = std::filesystem;

TEST(DosDeviceNames, WhichNamesAreDevices) {
  struct Case {
    const char* path;
    Device device;
  };
  const Case cases[] = {
      {"NUL", Device::kNul},                      // the plain name
      {"nul", Device::kNul},                      // any case
      {"NUL.TXT", Device::kNul},                  // with any extension
      {"C:\\TAX\\NUL", Device::kNul},             // in every directory
      {"\\DEV\\NUL", Device::kNul},               // the DEV form
      {"C:NUL", Device::kNul},                    // drive, no directory
      {"NUL:", Device::kNul},                     // with a colon
      {"NUL  ", Device::kNul},                    // trailing blanks ignored
      {"PRN", Device::kLpt1},                     // PRN is LPT1
      {"AUX", Device::kCom1},                     // AUX is COM1
      {"CON", Device::kCon},                      //
      {"LPT1:BIN", Device::kLpt1},                // options after the colon
      {"LPT2", Device::kLpt2},                    //
      {"lpt3.dat", Device::kLpt3},                //
      {"COM1:9600,N,8,1", Device::kCom1},         // serial options
      {"COM4", Device::kCom4},                    //
      {"F:\\WORK\\COM2.TXT", Device::kCom2},      //
      {"F:\\COMMON\\", Device::kNone},            // a directory that begins with COM
      {"F:\\COMMON\\REPORT.TXT", Device::kNone},  // a file in it
      {"COMMON", Device::kNone},                  // begins with, is not
      {"COM", Device::kNone},                     //
      {"COM5", Device::kNone},                    // only COM1 to COM4
      {"COM0", Device::kNone},                    //
      {"LPT4", Device::kNone},                    // only LPT1 to LPT3
      {"LPT1X", Device::kNone},                   //
      {"NULL", Device::kNone},                    //
      {"XNUL", Device::kNone},                    //
      {"NUL\\X.TXT", Device::kNone},              // a directory named like a device
      {"", Device::kNone},                        //
      {"C:\\", Device::kNone},                    //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(device_of(c.path), c.device);
  }
  EXPECT_EQ(dos::device_name(Device::kLpt1), "LPT1");
  EXPECT_EQ(dos::device_name(Device::kNone), "");
}

class DosDevices : public dos_test::DosDrives {
 protected:
  void TearDown() override {
    dos::set_device_hooks(dos::DeviceHooks{});
    DosDrives::TearDown();
  }
};

TEST_F(DosDevices, NulDiscardsAndReadsEmptyAndMakesNoFile) {
  ASSERT_EQ(dos::open_file(1, "C:\\NUL", dos::kModeOutput, 0), 0);
  EXPECT_TRUE(dos::is_open(1));
  EXPECT_EQ(dos::print_text(1, "lost", true), 0);
  EXPECT_EQ(dos::close_file(1), 0);
  ASSERT_EQ(dos::open_file(2, "NUL.DAT", dos::kModeInput, 0), 0);
  std::string line;
  EXPECT_EQ(dos::line_input(2, line), 62);  // input past end at once
  EXPECT_TRUE(dos::at_end(2));
  EXPECT_EQ(dos::close_file(2), 0);
  ASSERT_EQ(dos::open_file(3, "NUL", dos::kModeBinary, 0), 0);
  std::string bytes = "x";
  EXPECT_EQ(dos::read_at(3, 0, 10, bytes), 0);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(dos::write_at(3, 0, "abc"), 0);
  EXPECT_EQ(dos::close_file(3), 0);
  EXPECT_EQ(dos::replace_file("C:\\NUL", "whole"), 0);
  EXPECT_FALSE(host_has("NUL"));
  EXPECT_FALSE(host_has("NUL.DAT"));
  EXPECT_TRUE(fs::is_empty(c_));
}

TEST_F(DosDevices, ChannelNumbersAreShared) {
  ASSERT_EQ(dos::open_file(1, "NUL", dos::kModeOutput, 0), 0);
  EXPECT_EQ(dos::free_file(), 2);
  EXPECT_EQ(dos::open_file(1, "A.TXT", dos::kModeOutput, 0), 55);
  dos::close_all_files();
  EXPECT_FALSE(dos::is_open(1));
}

TEST_F(DosDevices, FindDeleteAndTheDirectoryRule) {
  std::vector<dos::FoundEntry> found;
  ASSERT_EQ(dos::find_files("C:\\NUL", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "NUL");
  fs::create_directories(c_ / "TAX");
  EXPECT_EQ(dos::find_files("C:\\TAX\\NUL", 0, found), 0);        // IF EXIST TAX\NUL
  EXPECT_EQ(dos::find_files("C:\\NOSUCH\\NUL", 0, found), 1003);  // a missing directory
  EXPECT_EQ(dos::find_files("\\DEV\\NUL", 0, found), 0);
  EXPECT_EQ(dos::open_file(1, "C:\\NOSUCH\\NUL", dos::kModeOutput, 0), 76);
  EXPECT_EQ(dos::delete_file("NUL"), 53);
  EXPECT_EQ(dos::make_dir("C:\\LPT1"), 75);
  put("A.TXT", "a");
  EXPECT_EQ(dos::rename_file("A.TXT", "PRN"), 70);
  EXPECT_EQ(dos::copy_command("A.TXT NUL"), 0);
  EXPECT_FALSE(host_has("PRN"));
  EXPECT_FALSE(host_has("NUL"));
}

TEST_F(DosDevices, PrinterDevicesNeedTheirService) {
  EXPECT_EQ(dos::open_file(1, "LPT1:BIN", dos::kModeOutput | dos::kModeBinary, 0), 54);
  EXPECT_EQ(dos::open_file(1, "LPT1:BIN", dos::kModeOutput, 0), 68);  // no service installed
  EXPECT_FALSE(host_has("LPT1"));
  static std::string sent;
  static std::string opened;
  sent.clear();
  dos::DeviceHooks hooks;
  hooks.open = [](std::string_view device, int& handle) noexcept {
    opened = std::string(device);
    handle = 7;
    return 0;
  };
  hooks.write = [](int handle, std::string_view bytes) noexcept {
    sent += std::to_string(handle) + ":" + std::string(bytes) + ";";
    return bytes == "full" ? 61 : 0;
  };
  hooks.close = [](int) noexcept { return 0; };
  dos::set_device_hooks(hooks);
  ASSERT_EQ(dos::open_file(4, "PRN", dos::kModeOutput, 0), 0);
  EXPECT_EQ(opened, "LPT1");
  EXPECT_EQ(dos::print_text(4, "line", true), 0);
  EXPECT_EQ(dos::print_text(4, "full", false), 61);
  EXPECT_EQ(dos::close_file(4), 0);
  EXPECT_EQ(sent, "7:line\r\n;7:full;");
  EXPECT_FALSE(host_has("PRN"));
}

}  // namespace
