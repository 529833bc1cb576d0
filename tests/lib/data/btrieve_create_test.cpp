// The creation block's bytes, and the create: replace or refuse an
// existing file, and what reaches the record manager.

#include "lib/data/btrieve_create.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_fixture.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/trace.h"

namespace {

using lib::data::BtrieveFileSpec;
using lib::data::BtrieveKeySpec;
using lib::data::CreateBtrieveFile;

// Sixteen bytes written as "lo hi" pairs, for readable golden images.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  // Values above 127, such as the 250 in the low byte of 506, keep their bit pattern in a char.
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(BtrieveFileSpec, Bytes) {
  struct Case {
    const char* rule;
    int16_t rec_len, n_keys, n_dup, auto_key, var_len;
    std::string expected;
  };
  // Bytes 0-1 hold the record length, 2-3 the page size, 4-5 the number of keys and 10-11 the
  // flags, low byte first. The page is the smallest listed size that holds the record length, 8
  // bytes per duplicate key, 6 more, and another 4 for variable length: 204 + 16 + 6 = 226 gives
  // 512, stored as 0, 2, while 507 + 6 = 513 needs 1024, stored as 0, 4.
  const Case cases[] = {
      {"variable length: 116 + 6 + 4 rounds up to 512, flags 9", 116, 1, 0, 0, 1,
       bytes({116, 0, 0, 2, 1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0})},
      {"506 + 6 is exactly 512 and stays", 506, 0, 0, 0, 0,
       bytes({250, 1, 0, 2, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0})},
      {"507 + 6 goes to 1024", 507, 0, 0, 0, 0,
       bytes({251, 1, 0, 4, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0})},
      {"8 bytes per duplicate key: 204 + 16 + 6", 204, 2, 2, 0, 0,
       bytes({204, 0, 0, 2, 2, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0})},
      {"varLen counts only when exactly 1", 116, 1, 0, 0, -1,
       bytes({116, 0, 0, 2, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0})},
      {"automatic key: one more key and its description", 102, 1, 0, 1, 0,
       bytes({102, 0, 0, 2, 2, 0, 0, 0, 0, 0, 8,  0, 0, 0, 0, 0,
              1,   0, 4, 0, 0, 1, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(BtrieveFileSpec(c.rec_len, c.n_keys, c.n_dup, c.auto_key, c.var_len), c.expected);
  }
}

TEST(BtrieveKeySpec, Bytes) {
  struct Case {
    const char* rule;
    int16_t pos, len, dup, modifiable, ext_type, segmented;
    std::string expected;
  };
  // Position and length are 16-bit words, low byte first, so position 300 is 44, 1 (44 + 256). The
  // flags word follows: 13h is 1 for duplicates, 2 for modifiable and 10h for segmented. An
  // extended type adds 100h, which shows as a 1 in the high byte.
  const Case cases[] = {
      {"plain string key", 1, 3, 0, 0, 0, 0,
       bytes({1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"duplicates, modifiable, segmented", 300, 14, 1, 1, 0, 1,
       bytes({44, 1, 14, 0, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"extended type sets 100h and the type byte", 5, 4, 0, 1, 1, 0,
       bytes({5, 0, 4, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})},
      {"only exactly 1 counts as yes", 1, 2, -1, 2, 0, -1,
       bytes({1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(BtrieveKeySpec(c.pos, c.len, c.dup, c.modifiable, c.ext_type, c.segmented),
              c.expected);
  }
}

// What the create hands the record manager, seen through a fake.
struct CreateCall {
  // The starting values tell a call that never came from one that passed zeros. A key_no of 0 is
  // also a valid argument, so tests that expect it check calls as well.
  int calls = 0;
  int op = -1;
  int key_no = 0;
  std::string key;
  std::string data;
  bool old_file_present = false;
};
// These are globals because the fake is installed as a plain function pointer and has no other way
// to reach the test's state.
CreateCall seen;
std::string watched_host_file;

int fake_create(int op, std::string&, uint8_t* data, uint16_t& data_len, std::string& key,
                int key_no) noexcept {
  ++seen.calls;
  seen.op = op;
  seen.key_no = key_no;
  seen.key = key;
  // The block is copied during the call, cut to the length passed, so that a test can compare it
  // after the create has returned.
  seen.data.assign(reinterpret_cast<const char*>(data), data_len);
  // Looked up at the moment of the call, since a check after the create could not tell whether the
  // old file was still there when the record manager was reached.
  seen.old_file_present = std::filesystem::exists(watched_host_file);
  // Success is reported although no file is made, so these tests judge the arguments and not a
  // file on disk.
  return 0;
}

class CreateBtrieveFileTest : public data_test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    seen = CreateCall{};
    previous_ = lib::data::set_record_manager_call(&fake_create);
    watched_host_file = host("c/DATA/CFG.BTV");
  }
  void TearDown() override {
    // Without this, later tests in the same process would still reach the fake, and their creates
    // would make no files.
    lib::data::set_record_manager_call(previous_);
    DataFixture::TearDown();
  }
  void make_old_file() { std::ofstream(watched_host_file) << "old"; }
  lib::data::RecordManagerCall previous_ = nullptr;
};

TEST_F(CreateBtrieveFileTest, PassesTheBlockAndNameToTheCreate) {
  const std::string spec = BtrieveFileSpec(204, 1, 0, 0, 0) + BtrieveKeySpec(1, 3, 0, 0, 0, 0);
  EXPECT_EQ(CreateBtrieveFile("C:\\DATA\\CFG.BTV", spec, 1), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.op, 14);
  // The last argument of CreateBtrieveFile decides the key number: 1 (keep an existing file)
  // passes -1, and 0 (replace it) passes 0.
  EXPECT_EQ(seen.key_no, -1);
  // The name reaches the record manager with a blank added, which marks its end.
  EXPECT_EQ(seen.key, "C:\\DATA\\CFG.BTV ");
  EXPECT_EQ(seen.data, spec);
  // A create opens nothing, so the first slot of the file table must remain free.
  EXPECT_TRUE(lib::system::ChainCommon.BtrieveFileTable[0].PosBlock.empty());
}

TEST_F(CreateBtrieveFileTest, AnExistingFileIsRefusedOrReplaced) {
  make_old_file();
  const std::string spec = BtrieveFileSpec(10, 1, 0, 0, 0) + BtrieveKeySpec(1, 2, 0, 0, 0, 0);
  // Record manager statuses come back with 19000 added; 59 is Btrieve's "file already exists". The
  // refusal is made before any call to the record manager.
  EXPECT_EQ(CreateBtrieveFile("C:\\DATA\\CFG.BTV", spec, 1), 19059);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_TRUE(std::filesystem::exists(watched_host_file));

  EXPECT_EQ(CreateBtrieveFile("C:\\DATA\\CFG.BTV", spec, 0), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.key_no, 0) << "the record manager replaces the file";
  EXPECT_TRUE(seen.old_file_present) << "the new file is built beside the old one";
}

TEST_F(CreateBtrieveFileTest, AFailedDeleteIsTheResult) {
  make_old_file();
  ASSERT_EQ(platform::dos::set_attr("C:\\DATA\\CFG.BTV", platform::dos::kAttrReadOnly), 0);
  const std::string spec = BtrieveFileSpec(10, 1, 0, 0, 0) + BtrieveKeySpec(1, 2, 0, 0, 0, 0);
  // This status carries no 19000 because the read-only file stops the create before the record
  // manager is called. The error is also left in TraceBlock under the procedure's name.
  EXPECT_EQ(CreateBtrieveFile("C:\\DATA\\CFG.BTV", spec, 0), 70);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_TRUE(std::filesystem::exists(watched_host_file));
  EXPECT_EQ(lib::system::TraceBlock.ErrProcName, "TXBTCREA/CreateBtrieveFile%");
  EXPECT_EQ(lib::system::TraceBlock.LastErr, 70);
}

}  // namespace

namespace {

// The create against the real record manager.
class CreateOverAFileTest : public data_test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    lib::data::set_record_manager_call(nullptr);
  }
  void TearDown() override {
    // Operation 28 is Btrieve's reset. It concerns no single file, hence the zero slot and null
    // buffer, and it closes files that a test left open when an assertion ended it early.
    int16_t none = 0, len = 0;
    std::string key;
    (void)lib::data::BtrieveFar(28, none, nullptr, len, key, 0);
    DataFixture::TearDown();
  }
  // The records of the file, in key order; "(open nnnnn)" when it does not open.
  std::vector<std::string> records() {
    int16_t f = 0, len = 0;
    std::string key = std::string(kName) + " ";
    const int16_t rc = lib::data::BtrieveFar(0, f, nullptr, len, key, 0);
    // The status is returned as a text entry, so a file that cannot be opened never looks like an
    // empty one.
    if (rc != 0) return {"(open " + std::to_string(rc) + ")"};
    std::vector<std::string> out;
    std::string rec(4, '\0');
    key.assign(10, ' ');
    // Operation 12 gets the first record and 6 each next one. Any nonzero status ends the walk, so
    // an empty file stops at the first read and gives an empty list.
    for (int16_t op = 12;; op = 6) {
      // The length goes in as the buffer size and comes back as the record's length, so it is set
      // again before each read.
      len = 4;
      if (lib::data::BtrieveFar(op, f, rec.data(), len, key, 0) != 0) break;
      out.push_back(rec);
    }
    (void)lib::data::BtrieveFar(1, f, nullptr, len, key, 0);
    return out;
  }
  static constexpr const char* kName = "C:\\DATA\\KEEP.BTV";
};

TEST_F(CreateOverAFileTest, AFailedCreateKeepsTheOldFileAndItsRecords) {
  const std::string spec = BtrieveFileSpec(4, 1, 0, 0, 0) + BtrieveKeySpec(1, 2, 0, 0, 0, 0);
  ASSERT_EQ(CreateBtrieveFile(kName, spec, 0), 0);
  {
    int16_t f = 0, len = 0;
    std::string key = std::string(kName) + " ";
    ASSERT_EQ(lib::data::BtrieveFar(0, f, nullptr, len, key, 0), 0);
    for (const char* r : {"AAaa", "BBbb"}) {
      std::string data = r;
      len = 4;
      ASSERT_EQ(lib::data::BtrieveFar(2, f, data.data(), len, key, 0), 0);
    }
    // Closed before records() opens the file by name and before the later creates try to replace
    // it.
    ASSERT_EQ(lib::data::BtrieveFar(1, f, nullptr, len, key, 0), 0);
  }
  using V = std::vector<std::string>;
  ASSERT_EQ(records(), (V{"AAaa", "BBbb"}));
  // A key past the end of the record: the new file cannot be made.
  const std::string bad = BtrieveFileSpec(4, 1, 0, 0, 0) + BtrieveKeySpec(4, 2, 0, 0, 0, 0);
  // The key would cover bytes 4-5 of a 4-byte record. The 0 permits replacing, so the old file is
  // really at stake when the create fails.
  EXPECT_EQ(CreateBtrieveFile(kName, bad, 0), 19027);
  EXPECT_EQ(records(), (V{"AAaa", "BBbb"}));
  // A good block replaces it with an empty file, and nothing is left beside.
  EXPECT_EQ(CreateBtrieveFile(kName, spec, 0), 0);
  // An empty list means that the new file opened and held no records; a damaged one would give the
  // "(open" entry.
  EXPECT_EQ(records(), V{});
  for (const auto& e : std::filesystem::directory_iterator(host("c/DATA"))) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n.rfind("KEEP.BTV", 0) == 0) << n;
  }
}

}  // namespace
