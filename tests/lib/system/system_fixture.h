// A scratch drive C: under TX_TEST_TMP for the tests of lib/system, with
// the shared block, the trace block and the settings the layer reads put
// back to a known state, and the message line captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::system::testing {

inline std::vector<std::string>& shown_messages() {
  static std::vector<std::string> shown;
  return shown;
}
inline void capture_message(std::string_view text) {
  shown_messages().emplace_back(text);
}

// A record of 300 fields, each filled with its number's last digit, with
// NULs and high bytes in field 300 so byte-exactness shows.
inline std::string sample_record() {
  std::string r;
  for (int n = 1; n <= 300; ++n) r += std::string(10, static_cast<char>('0' + n % 10));
  r.replace(2990, 10, std::string("\0\xFF\x01 A\0\0 \x80\0", 10));
  return r;
}

inline std::string with_field(std::string record, int n, std::string value) {
  value.resize(10, ' ');
  record.replace(static_cast<size_t>(n - 1) * 10, 10, value);
  return record;
}

class SystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr) << "TX_TEST_TMP is not set";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ =
        std::filesystem::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "c");
    ASSERT_EQ(platform::dos::set_drive_map("C=" + (root_ / "c").string()), 0);
    for (const char* name : {"WSID", "WK", "SP", "TMP", "TEMP", "TESTFLAG", "BIO", "TXCHAINFD",
                             "TXKEYS", "TXSCREENDUMP"}) {
      unsetenv(name);
    }
    setenv("WSID", "01", 1);
    ChainCommon = ChainCommonBlock{};
    TraceBlock = TraceBlockRecord{};
    ModuleErr = 0;
    shown_messages().clear();
    SetMessageHook(capture_message);
  }
  void TearDown() override {
    SetMessageHook(nullptr);
    platform::dos::close_all_files();
  }

  // Host path of a file on C: ("TAX/PTFDSC01").
  std::filesystem::path host(const std::string& rel) const { return root_ / "c" / rel; }
  void write_host(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories(host(rel).parent_path());
    std::ofstream out(host(rel), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read_host(const std::string& rel) const {
    std::ifstream in(host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool host_exists(const std::string& rel) const { return std::filesystem::exists(host(rel)); }
  // Names of the host directory, sorted, to see that nothing else appeared.
  std::vector<std::string> host_names(const std::string& rel = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(host(rel))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path root_;
};

}  // namespace lib::system::testing
