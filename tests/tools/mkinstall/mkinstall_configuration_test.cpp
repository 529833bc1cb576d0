// mkinstall's D0, CFG and BE files, read back through the sign-on
// program's readers: every D0 file of the demo's states and passes whole,
// its entries found by id and by kind, and the CFG and BE files empty
// record-manager files of their layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/data/btrieve_far.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"
#include "programs/signon/code_list_btrieve.h"
#include "programs/signon/d0_file.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace programs::signon;

// Record length, record count and key 0's length and flags of a file.
struct Stat {
  int rc = -1;
  int record_length = 0;
  int records = 0;
  int key_length = 0;
  int key_flags = 0;
  int file_flags = 0;
};
Stat stat_of(const std::string& name) {
  Stat s;
  int16_t no = 0;
  std::string key = name + " ";
  int16_t len = 0;
  s.rc = lib::data::BtrieveFar(0, no, nullptr, len, key, 0);
  if (s.rc != 0) return s;
  std::string b;
  s.rc = BtrieveStat(no, b);
  s.record_length = platform::memory::get_u16_le(b, 0);
  s.records = platform::memory::get_u16_le(b, 6);
  s.file_flags = platform::memory::get_u16_le(b, 10);
  s.key_length = platform::memory::get_u16_le(b, 18);
  s.key_flags = platform::memory::get_u16_le(b, 20);
  (void)lib::data::BtrieveFar(1, no, nullptr, len, key, 0);
  return s;
}

TEST(MkinstallConfiguration, ReadsBackThroughTheSignOnReaders) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  ASSERT_NE(tmp, nullptr);
  const fs::path dir = fs::path(tmp) / "cfg";
  fs::remove_all(dir);
  ASSERT_EQ(test_support::run_mkinstall(MKINSTALL, dir.string()), 0);
  ASSERT_EQ(platform::dos::set_drive_map("C=" + (dir / "c").string()), 0);

  const std::pair<const char*, int> files[] = {{"FD", 0}, {"FD", 1}, {"FD", 2}, {"FD", 3},
                                               {"FD", 4}, {"NY", 0}, {"NJ", 0}, {"CT", 0}};
  for (const auto& [st, p] : files) {
    SCOPED_TRACE(std::string(st) + std::to_string(p));
    std::string name = std::string("C:\\VELTAX\\PTPG92\\PT") + st + "D" + std::to_string(p) + "32";
    EXPECT_EQ(fs::file_size(dir / "c/VELTAX/PTPG92" / name.substr(17)), 8462u);
    int16_t no = 0;
    std::string state = st;
    std::string pass = std::to_string(p);
    ASSERT_EQ(OpenCloseD0File(no, name, kD0ReadShared, state, pass), 0);
    int16_t index = 0;
    std::string entry;
    std::string kind;
    ASSERT_EQ(FindD0Entry(no, 1004, index, entry, kind), 0);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(kind, "D");
    EXPECT_EQ(entry.substr(0, 3), std::string(st) + " ");
    // The iterator's position outlives a file: run it round first.
    std::string id;
    for (int i = 0; i < 5 && index != -1; ++i) ASSERT_EQ(NextD0WForm(no, entry, index, id), 0);
    ASSERT_EQ(NextD0WForm(no, entry, index, id), 0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(id, std::string(st) + "F103");
    ASSERT_EQ(OpenCloseD0File(no, name, kD0Close, state, pass), 0);
  }
  for (const char* op : {"JRS", "MKT"}) {
    const Stat s = stat_of(std::string("C:\\VELTAX\\PTPG92\\PTCFG") + op + ".BTV");
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(s.record_length, 204);
    EXPECT_EQ(s.records, 0);
    EXPECT_EQ(s.key_length, 3);
    EXPECT_EQ(s.key_flags & 3, 0);  // unique, not modifiable
  }
  for (const char* group : {"ACM", "SMI"}) {
    const Stat s = stat_of(std::string("C:\\VELTAX\\PTDT92\\BE") + group + ".BTV");
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(s.record_length, 116);
    EXPECT_EQ(s.file_flags & 1, 1);  // variable length
    EXPECT_EQ(s.key_length, 14);
    EXPECT_EQ(s.key_flags & 3, 2);  // unique, modifiable
  }
}

}  // namespace
