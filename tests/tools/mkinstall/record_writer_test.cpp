// mkinstall's record-manager file writer: its creation block matches the
// system's own, and a written file reads back in key order through the
// wrapper; a failure part-way leaves no file behind.

#include "tools/mkinstall/record_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "tests/lib/data/data_fixture.h"

namespace {

using tools::mkinstall::RecordFileSpec;
using tools::mkinstall::RecordKeySegment;
using tools::mkinstall::write_record_file;

TEST(RecordWriter, CreationBlockIsTheSystemsOwn) {
  using lib::data::BtrieveFileSpec;
  using lib::data::BtrieveKeySpec;
  struct Case {
    const char* what;
    RecordFileSpec spec;
    std::string expected;
  };
  // Each segment adds its own key block after the file block, though the key count covers whole
  // keys. The last case has one key and two segments: the first segment (bytes 5-6) sets the fifth
  // flag to say another follows, and the second (bytes 7-16) clears it.
  const Case cases[] = {
      {"operator configuration: 204 bytes, key 1-3",
       {204, 1, 0, false, false, {{1, 3, false, false, false, 0}}},
       BtrieveFileSpec(204, 1, 0, 0, 0) + BtrieveKeySpec(1, 3, 0, 0, 0, 0)},
      {"entity file: variable length, modifiable key",
       {116, 1, 0, false, true, {{1, 14, false, true, false, 0}}},
       BtrieveFileSpec(116, 1, 0, 0, 1) + BtrieveKeySpec(1, 14, 0, 1, 0, 0)},
      {"automatic key, an integer key of two segments with duplicates",
       {60, 1, 1, true, false, {{5, 2, true, false, true, 1}, {7, 10, true, false, false, 0}}},
       BtrieveFileSpec(60, 1, 1, 1, 0) + BtrieveKeySpec(5, 2, 1, 0, 1, 1) +
           BtrieveKeySpec(7, 10, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tools::mkinstall::creation_block(c.spec), c.expected);
  }
}

class RecordWriterFile : public data_test::DataFixture {
 protected:
  void TearDown() override {
    // Operation 28 is the record manager's reset, which closes files a test left open. It runs
    // before the base class takes its part down.
    int16_t none = 0, len = 0;
    std::string key;
    (void)lib::data::BtrieveFar(28, none, nullptr, len, key, 0);
    DataFixture::TearDown();
  }
  // Every record of the file in the order of key 0.
  std::vector<std::string> read_all(const std::string& name, int16_t rec_len) {
    // Operations: 0 opens, 12 gets the first record, 6 the next, 1 closes. A failed open gives an
    // empty list, the same as a file without records.
    std::vector<std::string> out;
    int16_t f = 0, len = 0;
    // The blank ends the file name in the key buffer.
    std::string key = name + " ";
    if (lib::data::BtrieveFar(0, f, nullptr, len, key, 0) != 0) return out;
    std::string rec(static_cast<size_t>(rec_len), '\0');
    key.assign(32, ' ');
    for (int16_t op = 12;; op = 6) {
      // The length goes in as the buffer size and comes back as the record's length, so it is set
      // again before each read.
      len = rec_len;
      // Any nonzero status ends the loop, so a read error shows up as a short list, just like the
      // end of the file.
      if (lib::data::BtrieveFar(op, f, rec.data(), len, key, 0) != 0) break;
      out.push_back(rec.substr(0, static_cast<size_t>(len)));
    }
    (void)lib::data::BtrieveFar(1, f, nullptr, len, key, 0);
    return out;
  }
  const RecordFileSpec help_spec{8, 1, 0, false, false, {{1, 3, false, false, false, 0}}};
};

TEST_F(RecordWriterFile, WritesRecordsThatReadBackInKeyOrder) {
  std::ofstream(host("c/DATA/HELP.BTV")) << "an old file to replace";
  std::string error;
  // Records go in out of key order. The explicit length 8 keeps the bytes after the NUL, which a
  // plain C string would drop.
  ASSERT_EQ(write_record_file("C:\\DATA\\HELP.BTV", help_spec,
                              {"BBB-one-", "AAA-two-", std::string("CCC\0\xFFthr", 8)}, error),
            0)
      << error;
  EXPECT_EQ(read_all("C:\\DATA\\HELP.BTV", 8),
            (std::vector<std::string>{"AAA-two-", "BBB-one-", std::string("CCC\0\xFFthr", 8)}));
}

TEST_F(RecordWriterFile, AFailedInsertLeavesNoFile) {
  std::string error;
  // Both records have "AAA" in bytes 1-3, the unique key, so the second insert fails with status
  // 5, duplicate key. Records are counted from 1 in the message.
  EXPECT_EQ(write_record_file("C:\\DATA\\HELP.BTV", help_spec, {"AAA-one-", "AAA-two-"}, error), 1);
  EXPECT_NE(error.find("record 2"), std::string::npos) << error;
  EXPECT_NE(error.find("status 5"), std::string::npos) << error;
  EXPECT_FALSE(platform::dos::file_exists("C:\\DATA\\HELP.BTV"));
}

}  // namespace
