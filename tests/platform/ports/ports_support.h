// ports_support.h: a scratch folder and drive C: for the ports tests, the
// port settings cleared before and after each test, and file readers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/dos.h"
#include "platform/ports/ports.h"

namespace ports_test {

namespace fs = std::filesystem;

// SetUp and TearDown unset each name in this list, so a port setting that is absent here would
// carry over from one test to the next in the same process.
inline const char* const kSettings[] = {"TXLPT1",   "TXLPT2",      "TXLPT3",       "TXCOM1",
                                        "TXCOM2",   "TXCOM3",      "TXCOM4",       "TXSPOOLDIR",
                                        "TXQUEUES", "TXPORTFAULT", "TXPORTJOURNAL"};

class PortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_NE(tmp, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test and process id make the folder unique among runs at the same time; remove_all
    // then clears what an earlier run with a reused id may have left.
    root_ = fs::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name() + "." +
                             std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "c");
    ASSERT_EQ(platform::dos::set_drive_map("C=" + (root_ / "c").string()), 0);
    for (const char* s : kSettings) unsetenv(s);
    platform::ports::end_all_captures();
    platform::ports::attach_to_dos();
  }
  void TearDown() override {
    platform::dos::close_all_files();
    for (const char* s : kSettings) unsetenv(s);
    platform::ports::end_all_captures();
    fs::remove_all(root_);
  }
  std::string path(const std::string& rel) const { return (root_ / rel).string(); }
  // Binary mode keeps CR LF pairs as written. A file that cannot be opened reads as "", just like
  // an empty one.
  static std::string read_path(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string read(const std::string& rel) const { return read_path(root_ / rel); }
  // Writes one job of bytes to device through the port calls.
  static int job(const char* device, const std::string& bytes) {
    int h = -1;
    int rc = platform::ports::open_device(device, h);
    if (rc != 0) return rc;
    // The device is closed even after a failed write, so no handle stays open. The write's error
    // wins; the close result is returned only when the write gave 0.
    rc = platform::ports::write_device(h, bytes);
    const int close_rc = platform::ports::close_device(h);
    return rc != 0 ? rc : close_rc;
  }

  fs::path root_;
};

}  // namespace ports_test
