// dos_test_support.h: the scratch drive map the platform/dos tests share:
// C: and D: are fresh host directories under TX_TEST_TMP, R: a remote
// drive, N: a drive that is not ready; every other letter is unmapped.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/dos.h"

namespace dos_test {

namespace fs = std::filesystem;

class DosDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr) << "TX_TEST_TMP not set";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name() + "." +
                             std::to_string(::getpid()));
    fs::remove_all(root_);
    c_ = root_ / "c";
    d_ = root_ / "d";
    fs::create_directories(c_);
    fs::create_directories(d_);
    fs::create_directories(root_ / "r");
    const std::string spec = "C=" + c_.string() + ";D=" + d_.string() +
                             ";R=" + (root_ / "r").string() +
                             ",remote;N=" + (root_ / "n").string() + ",notready";
    ASSERT_EQ(platform::dos::set_drive_map(spec), 0);
    platform::dos::reset_host_calls();
  }
  void TearDown() override {
    platform::dos::close_all_files();
    platform::dos::reset_host_calls();
    fs::remove_all(root_);
  }

  // Writes a host file (relative to drive C:'s host directory).
  void put(const std::string& rel, const std::string& bytes) const {
    const fs::path p = c_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string get(const std::string& rel) const {
    std::ifstream in(c_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool host_has(const std::string& rel) const { return fs::exists(fs::symlink_status(c_ / rel)); }

  fs::path root_;
  fs::path c_;
  fs::path d_;
};

}  // namespace dos_test
