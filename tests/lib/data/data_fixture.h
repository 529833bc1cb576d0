// data_fixture.h: the scratch installation the data-layer tests share: a
// local drive C: and a remote drive F: under TX_TEST_TMP, empty file
// tables, no control record, no "BIO", and the message line captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace data_test {

struct Message {
  std::string text;
  int16_t level = 0;  // the trace level while it was shown
};

inline std::vector<Message>& messages() {
  static std::vector<Message> all;
  return all;
}

inline void capture(std::string_view text) {
  messages().push_back({std::string(text), lib::system::TraceBlock.TraceLevel});
}

inline std::string scratch_root() {
  const char* tmp = getenv("TX_TEST_TMP");
  return std::string(tmp != nullptr ? tmp : "/tmp") + "/" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Puts a loaded control record in memory (nothing on disk): system
// directory C:\VELTAX\PTPG92\, common directory C:\VELTAX\TXPG92\.
inline void load_control_record() {
  namespace sys = lib::system;
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  const std::pair<int16_t, const char*> fields[] = {{18, "PT"}, {50, "VELTAX"}, {51, "\\PTPG92"},
                                                    {52, "C"},  {87, "VELTAX"}, {88, "\\TXPG92"},
                                                    {89, "C"},  {139, "X"}};
  for (const auto& [n, value] : fields) sys::PutSysField(n, value, "");
}

class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace sys = lib::system;
    root_ = scratch_root();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/c/DATA");
    std::filesystem::create_directories(root_ + "/f/DATA");
    ASSERT_EQ(platform::dos::set_drive_map("C=" + root_ + "/c;F=" + root_ + "/f,remote"), 0);
    unsetenv("BIO");
    sys::ChainCommon = sys::ChainCommonBlock{};
    sys::LastErrorBlock = sys::LastErrorRecord{};
    sys::TraceBlock = sys::TraceBlockRecord{};
    messages().clear();
    sys::SetMessageHook(&capture);
  }
  void TearDown() override {
    platform::dos::close_all_files();
    lib::system::SetMessageHook(nullptr);
    lib::system::TraceBlock.TraceLevel = 0;
    unsetenv("BIO");
  }
  std::string host(std::string_view rel) const { return root_ + "/" + std::string(rel); }

  std::string root_;
};

}  // namespace data_test
