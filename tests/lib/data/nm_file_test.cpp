// The menu-option file: its default name, reading a record by key with
// and without the process list, records of exactly the fixed part, and
// options that are not there.
#include "lib/data/nm_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "platform/memory/byte_layout.h"
#include "tests/lib/data/data_fixture.h"

namespace {

namespace data = lib::data;
namespace sys = lib::system;

// A record of option number with processes (number, flag A, flag B) and
// text; no processes and no text gives a record of the fixed part alone.
std::string nm_record(int option, const std::vector<std::tuple<int, char, char>>& processes,
                      const std::string& text) {
  std::string r(166, '.');
  std::string n = std::to_string(option);
  r.replace(0, 5, "0" + std::string(4 - n.size(), '0') + n);
  if (!processes.empty() || !text.empty()) {
    std::string list(30, '\0');
    std::string a(15, ' ');
    std::string b(15, ' ');
    for (size_t k = 0; k < processes.size(); ++k) {
      platform::memory::put_u16_le(list, 2 * k, static_cast<uint16_t>(std::get<0>(processes[k])));
      a[k] = std::get<1>(processes[k]);
      b[k] = std::get<2>(processes[k]);
    }
    r += list + a + b + text;
  }
  platform::memory::put_u16_le(r, 5, static_cast<uint16_t>(r.size()));
  return r;
}

class NMFileTest : public data_test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    std::filesystem::create_directories(host("c/VELTAX/PTPG92"));
    data_test::load_control_record();
    sys::PutSysField(7, "32", "");
    const data::BtrieveSpec spec =
        data::BtrieveFileSpec(166, 1, 0, 0, 1) + data::BtrieveKeySpec(1, 5, 0, 0, 0, 0);
    ASSERT_EQ(data::CreateBtrieveFile(data::NMFileName(), spec, 0), 0);
    std::string name;
    ASSERT_EQ(data::OpenCloseNMFile(0, file_, name, 0), 0);
    EXPECT_EQ(name, "C:\\VELTAX\\PTPG92\\PTFSNM32.BTV");
    insert(nm_record(1, {{401, ' ', ' '}}, "Delete work files"));
    insert(nm_record(3, {}, ""));
    insert(nm_record(12, {{101, 'F', 'X'}, {205, 'B', ' '}}, "Twelve"));
  }
  void TearDown() override {
    std::string name;
    (void)data::OpenCloseNMFile(1, file_, name, 0);
    DataFixture::TearDown();
  }
  void insert(std::string record) {
    int16_t len = static_cast<int16_t>(record.size());
    std::string key(5, ' ');
    ASSERT_EQ(data::BtrieveFar(2, file_, record.data(), len, key, 0), 0);
  }
  // Reads by condition from a key of "0" + option (as QueueMenuOption
  // puts it: left-justified, blank-padded).
  sys::ProcStatus read(const std::string& option, const std::string& condition, int16_t read_all) {
    record_ = std::string(166, ' ');
    std::string key = option;
    key.resize(4, ' ');
    record_.replace(0, 5, "0" + key);
    return data::GetNMRecord(file_, record_, processes_, text_, read_all, condition, 0);
  }

  int16_t file_ = 0;
  std::string record_;
  data::NMProcessList processes_;
  std::string text_;
};

TEST_F(NMFileTest, ReadsAnOptionWithItsProcesses) {
  ASSERT_EQ(read("12", "=", 2), 0);
  EXPECT_EQ(record_.substr(0, 5), "00012");  // the key's form
  EXPECT_EQ(record_.size(), 166u);
  EXPECT_EQ(processes_.Numbers[0], 101);
  EXPECT_EQ(processes_.Numbers[1], 205);
  EXPECT_EQ(processes_.Numbers[2], 0);
  EXPECT_EQ(processes_.FlagsA.substr(0, 3), "FB ");
  EXPECT_EQ(processes_.FlagsB.substr(0, 2), "X ");
  EXPECT_EQ(text_, "Twelve");
}

TEST_F(NMFileTest, FixedPartOnlyAndNoProcessList) {
  ASSERT_EQ(read("3", "=", 2), 0);
  for (int16_t n : processes_.Numbers) EXPECT_EQ(n, 0);
  EXPECT_EQ(processes_.FlagsA, std::string(15, ' '));
  EXPECT_EQ(text_, "");
  // read all 1: the fixed part only; a longer record counts as read.
  processes_.Numbers[0] = 77;
  ASSERT_EQ(read("12", "=", 1), 0);
  EXPECT_EQ(processes_.Numbers[0], 77);
  EXPECT_EQ(record_.substr(0, 5), "00012");
}

TEST_F(NMFileTest, MissingOptionsAndNeighbours) {
  EXPECT_EQ(read("77", "=", 2), data::kBtrKeyNotFound);
  ASSERT_EQ(read("0007", ">", 2), 0);  // "0007" is option 7
  EXPECT_EQ(record_.substr(0, 5), "00012");
  EXPECT_EQ(read("12", ">", 2), data::kBtrEndOfFile);
  ASSERT_EQ(read("1", "=", 2), 0);
  ASSERT_EQ(data::GetNMRecord(file_, record_, processes_, text_, 2, "+", 0), 0);
  EXPECT_EQ(record_.substr(0, 5), "00003");  // the next in the file's own order
  EXPECT_EQ(read("1", "?", 2), 5);           // no such condition
}

}  // namespace
