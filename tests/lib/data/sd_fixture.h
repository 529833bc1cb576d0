// sd_fixture.h: the demo format file as mkinstall writes it, in the
// common directory of the data fixture's drive C:, a record-manager entry
// that counts the calls (and keeps the key of each), and a fresh reader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "lib/data/btrieve_far.h"
#include "lib/data/sd_cache.h"
#include "lib/data/sd_format.h"
#include "platform/btrieve/btrieve.h"
#include "platform/ems/ems.h"
#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"
#include "tools/mkinstall/sd_formats.h"

namespace data_test {

inline constexpr const char* kSDFile = "C:\\VELTAX\\TXPG92\\TXUPFMNT.BTV";

struct CallLog {
  int op = 0;
  std::string key;
};

inline std::vector<CallLog>& calls() {
  static std::vector<CallLog> all;
  return all;
}

inline int counting_call(int op, std::string& pos_block, uint8_t* data, uint16_t& data_len,
                         std::string& key, int key_no) noexcept {
  try {
    calls().push_back({op, key});
  } catch (...) {
  }
  return platform::btrieve::call(op, pos_block, data, data_len, key, key_no);
}

// Writes a format file from a table at a DOS path (its directory must
// exist); "" when written, else the reason.
inline std::string write_sd_file(const std::string& dos_path, std::string_view table) {
  std::vector<std::string> records;
  std::string error;
  if (tools::mkinstall::sd_format_records(table, records, error) != 0) return error;
  tools::mkinstall::RecordFileSpec spec;
  spec.record_length = 13;
  spec.keys = 1;
  spec.variable_length = true;
  spec.segments = {tools::mkinstall::RecordKeySegment{1, 4, false, false, false, 0}};
  if (tools::mkinstall::write_record_file(dos_path, spec, records, error) != 0) return error;
  return {};
}

class SDFixture : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    load_control_record();
    lib::system::PutSysField(7, "32", "");
    std::filesystem::create_directories(host("c/VELTAX/TXPG92"));
    std::filesystem::create_directories(host("c/VELTAX/PTPG92"));
    tools::mkinstall::InstallLayout layout;  // common directory C:\VELTAX\TXPG92
    std::string error;
    ASSERT_EQ(tools::mkinstall::write_sd_formats(layout, error), 0) << error;
    unsetenv("TXEMSPAGES");
    platform::ems::shutdown();
    lib::data::ResetSDFormat();
    lib::data::ResetSDFCache();
    calls().clear();
    lib::data::set_record_manager_call(&counting_call);
  }
  void TearDown() override {
    lib::data::set_record_manager_call(nullptr);
    int16_t none = 0, len = 0;
    std::string key;
    (void)lib::data::BtrieveFar(28, none, nullptr, len, key, 0);
    platform::ems::shutdown();
    lib::data::ResetSDFormat();
    lib::data::ResetSDFCache();
    DataFixture::TearDown();
  }

  // Opens a format file; its slot.
  int16_t open_sd(std::string name = kSDFile) {
    int16_t file = 0;
    EXPECT_EQ(lib::data::OpenSDFile(0, file, name, 0), 0) << name;
    return file;
  }

  // Record-manager calls of one operation (lock biases removed) so far.
  static int count(int op) {
    int n = 0;
    for (const CallLog& c : calls())
      if (c.op % 100 == op) ++n;
    return n;
  }

  static lib::data::SDHeader wanted(const char* type, int16_t number) {
    lib::data::SDHeader h;
    h.Type = type;
    h.Number = number;
    return h;
  }
};

}  // namespace data_test
