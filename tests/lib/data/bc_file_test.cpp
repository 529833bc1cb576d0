// Tests of the BC list file: the default name, the open that needs the
// file, the three readers on a file of two entries, and files whose count
// or length is bad.
#include "lib/data/bc_file.h"

#include <fstream>

#include "platform/memory/byte_layout.h"
#include "tests/lib/data/data_fixture.h"

namespace {

using namespace lib::data;
namespace sys = lib::system;

// A BC file of count n (as stored) and the given entries.
std::string bc_bytes(int16_t n, const std::vector<std::pair<int32_t, std::string>>& entries) {
  // The header is 20 filler bytes; only the count in bytes 12-13 matters here. It is stored as
  // given, whatever the number of entries, so a test can make the two disagree: -3 goes in as
  // 65533.
  std::string header(20, 'h');
  platform::memory::put_u16_le(header, 11, static_cast<uint16_t>(n));
  std::string values;
  std::string codes;
  // All values come before all codes, so the first code's place depends on the stored count: with
  // two entries the values take bytes 21-28 and the codes 29-34.
  for (const auto& [value, code] : entries) {
    std::string v(4, '\0');
    platform::memory::put_le(v, 0, static_cast<uint32_t>(value), 4);
    values += v;
    codes += code;
  }
  return header + values + codes;
}

class BCFileTest : public data_test::DataFixture {
 protected:
  // The order matters: the base SetUp clears the control record and load_control_record blanks it
  // again, so the fields set here must come last.
  void SetUp() override {
    DataFixture::SetUp();
    data_test::load_control_record();
    std::filesystem::create_directories(root_ + "/c/WORK");
    sys::PutSysField(59, "\\WORK", "");
    sys::PutSysField(60, "", "");
    sys::PutSysField(61, "C", "");
    sys::PutSysField(8, "123", "");
    setenv("WSID", "01", 1);
  }
  void write(const std::string& rel, const std::string& bytes) {
    // The temporary stream truncates the file and closes at the end of the statement, so the bytes
    // are on disk before the open that follows.
    std::ofstream(host(rel), std::ios::binary) << bytes;
  }
  int16_t open(const std::string& name) {
    std::string n = name;
    int16_t file_no = 0;
    EXPECT_EQ(OpenCloseBCFile(2, file_no, n), 0);
    return file_no;
  }
};

TEST_F(BCFileTest, DefaultNameAndTheOpenThatNeedsTheFile) {
  std::string name;
  int16_t file_no = 0;
  ASSERT_EQ(OpenCloseBCFile(2, file_no, name), 53);  // missing: nothing opened
  EXPECT_EQ(file_no, 0);
  EXPECT_EQ(name, sys::WorkDir() + "BC123_01.TMP");
  EXPECT_FALSE(std::filesystem::exists(host("c/WORK/BC123_01.TMP")));
  // The name filled in by the failed open is passed on here, so both calls mean the same file.
  ASSERT_EQ(OpenCloseBCFile(0, file_no, name), 0);  // any other action creates it
  EXPECT_NE(file_no, 0);
  EXPECT_TRUE(std::filesystem::exists(host("c/WORK/BC123_01.TMP")));
  EXPECT_EQ(OpenCloseBCFile(1, file_no, name), 0);
  EXPECT_FALSE(platform::dos::is_open(file_no));
}

TEST_F(BCFileTest, ReadersOnTwoEntries) {
  write("c/WORK/BC.TMP", bc_bytes(2, {{1000, "A01"}, {-7, "B02"}}));
  const int16_t f = open("C:\\WORK\\BC.TMP");
  std::string header;
  ASSERT_EQ(GetBCHeader(f, header), 0);
  EXPECT_EQ(header.size(), 20u);
  std::vector<int32_t> values;
  std::vector<std::string> codes;
  ASSERT_EQ(GetBCList(f, values, codes), 0);
  // Entries count from 1 and element 0 is a spare, hence three elements for two entries.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[1], 1000);  // bytes 21-24
  EXPECT_EQ(values[2], -7);    // bytes 25-28
  EXPECT_EQ(codes[1], "A01");  // bytes 29-31
  EXPECT_EQ(codes[2], "B02");  // bytes 32-34
  int32_t value = 0;
  std::string code;
  ASSERT_EQ(GetBCEntry(f, 2, value, code), 0);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(code, "B02");
  // A marker value, to show that the refused read leaves the caller's variable alone.
  value = 5;
  EXPECT_EQ(GetBCEntry(f, 3, value, code), -1);  // above N: nothing read
  EXPECT_EQ(value, 5);
  EXPECT_EQ(GetBCEntry(f, 0, value, code), 63);
}

TEST_F(BCFileTest, BadCountsAndShortFilesGiveAStatus) {
  struct Case {
    const char* what;
    std::string bytes;
    ProcStatus header, entry1, list;
  };
  // With a count of 30000 the first code would start at byte 120021 of a 27-byte file. Cut to 32
  // bytes, two entries keep the first code whole (29-31) but only one byte of the second, so entry
  // 1 reads and the list fails.
  const Case cases[] = {
      {"no entries", bc_bytes(0, {}), 0, -1, 9},
      {"negative count", bc_bytes(-3, {}), 0, -1, 9},
      {"count beyond the file", bc_bytes(30000, {{1, "A01"}}), 0, 62, 62},
      {"codes cut off", bc_bytes(2, {{1, "A01"}, {2, "B02"}}).substr(0, 32), 0, 0, 62},
      {"shorter than the header", std::string(12, 'h'), 62, 62, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("c/WORK/BAD.TMP", c.bytes);
    const int16_t f = open("C:\\WORK\\BAD.TMP");
    std::string header;
    EXPECT_EQ(GetBCHeader(f, header), c.header);
    int32_t value = 0;
    std::string code;
    EXPECT_EQ(GetBCEntry(f, 1, value, code), c.entry1);
    std::vector<int32_t> values;
    std::vector<std::string> codes;
    EXPECT_EQ(GetBCList(f, values, codes), c.list);
    // Each round closes its file, since the next one rewrites the same path.
    std::string name = "C:\\WORK\\BAD.TMP";
    int16_t no = f;
    ASSERT_EQ(OpenCloseBCFile(1, no, name), 0);
  }
}

}  // namespace
