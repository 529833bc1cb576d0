// Tests of the file search with its find buffer, the attribute calls,
// SetRAttrs and the remote-drive test, on a small fixture drive.

#include "lib/system/dos_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "system_fixture.h"

namespace lib::system {
namespace {

namespace dos = platform::dos;

class DosSearchTest : public testing::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    write_host("FORMS/A.FRM", std::string(258, 'a'));
    write_host("FORMS/B.FRM", "b");
    write_host("FORMS/H.FRM", "h");
    write_host("FORMS/C.TXT", "c");
    std::filesystem::create_directories(root_ / "f");
    const std::string map =
        "C=" + (root_ / "c").string() + ";F=" + (root_ / "f").string() + ",remote";
    ASSERT_EQ(dos::set_drive_map(map), 0);
    ASSERT_EQ(dos::set_attr("C:\\FORMS\\H.FRM", dos::kAttrHidden), 0);
  }

  // Every name the search gives, in order, and the final status.
  std::vector<std::string> all_found(const char* spec, int16_t attr, ProcStatus& last) {
    std::vector<std::string> names;
    last = FindFirst(spec, attr);
    if (last != 0) return names;
    FindInfo info;
    GetFindInfo(info);
    names.push_back(FindInfoName(info));
    std::string name = "junk";
    while ((last = FindNext(name)) == 0) names.push_back(name);
    EXPECT_EQ(name, "");  // empty after the last match
    return names;
  }

  int16_t attr_of(const char* name) {
    int16_t attr = -1;
    EXPECT_EQ(FileAttr(name, attr, 0), 0);
    return attr;
  }
};

TEST_F(DosSearchTest, FindFirstAndNext) {
  struct Case {
    const char* spec;
    int16_t attr;
    std::vector<std::string> names;
    ProcStatus last;
  };
  const Case cases[] = {
      {"C:\\FORMS\\*.FRM", 0, {"A.FRM", "B.FRM"}, 1018},  // hidden not asked for
      {"C:\\FORMS\\*.FRM", 2, {"A.FRM", "B.FRM", "H.FRM"}, 1018},
      {"C:\\FORMS\\*.XYZ", 0, {}, 1018},  // no match
      {"C:\\NOWHERE\\*.*", 0, {}, 1003},  // no such directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    ProcStatus last = 0;
    EXPECT_EQ(all_found(c.spec, c.attr, last), c.names);
    EXPECT_EQ(last, c.last);
  }
  std::string name = "junk";
  EXPECT_EQ(FindNext(name), 1018);  // the search has ended
  EXPECT_EQ(name, "");
}

TEST_F(DosSearchTest, FindInfoLayout) {
  ASSERT_EQ(FindFirst("C:\\FORMS\\A.FRM", 0), 0);
  FindInfo info;
  GetFindInfo(info);
  ASSERT_EQ(info.bytes.size(), 43u);
  EXPECT_EQ(FindInfoSize(info), 258u);
  EXPECT_EQ(static_cast<uint8_t>(info.bytes[26]), 2);  // size, little-endian
  EXPECT_EQ(static_cast<uint8_t>(info.bytes[27]), 1);
  EXPECT_EQ(info.bytes.substr(30, 6), std::string("A.FRM\0", 6));
  EXPECT_EQ(info.bytes.substr(36), std::string(7, '\0'));
  EXPECT_EQ(FindInfoAttr(info) & ~dos::kAttrArchive, 0);
  const uint16_t date = static_cast<uint16_t>(static_cast<uint8_t>(info.bytes[24]) |
                                              (static_cast<uint8_t>(info.bytes[25]) << 8));
  EXPECT_GE(date >> 9, 2000 - 1980);  // a file made today
  std::string name;
  ASSERT_EQ(FindNext(name), 1018);
  GetFindInfo(info);
  EXPECT_EQ(FindInfoName(info), "A.FRM");  // a failed step leaves the buffer
}

TEST_F(DosSearchTest, FileAttrReadsAndSets) {
  int16_t attr = dos::kAttrReadOnly | dos::kAttrHidden;
  EXPECT_EQ(FileAttr("C:\\FORMS\\B.FRM", attr, 1), 0);
  EXPECT_EQ(attr, dos::kAttrReadOnly | dos::kAttrHidden);  // the value set
  EXPECT_EQ(attr_of("C:\\FORMS\\B.FRM") & 0x07, dos::kAttrReadOnly | dos::kAttrHidden);
  attr = 99;
  EXPECT_EQ(FileAttr("C:\\FORMS\\NONE.FRM", attr, 0), 1002);
  EXPECT_EQ(FileAttr("C:\\NOWHERE\\X", attr, 0), 1003);
}

TEST_F(DosSearchTest, SetRAttrs) {
  ASSERT_EQ(dos::set_attr("C:\\FORMS\\A.FRM", dos::kAttrReadOnly | dos::kAttrHidden), 0);
  struct Case {
    const char* spec;
    int16_t mode;
    ProcStatus result;
    const char* file;
    int16_t attr_bits;  // read-only and hidden bits of file afterwards
  };
  const Case cases[] = {
      {"C:\\FORMS\\A.FRM", 0, 0, "C:\\FORMS\\A.FRM", dos::kAttrHidden},  // hidden kept
      {"C:\\FORMS\\*.FRM", 1, 0, "C:\\FORMS\\H.FRM", 3},                 // hidden files match too
      {"C:\\FORMS\\*.FRM", 2, 0, "C:\\FORMS\\H.FRM", 1},
      {"C:\\FORMS\\*.FRM", 3, 0, "C:\\FORMS\\B.FRM", 3},
      {"C:\\FORMS\\*.XYZ", 0, 0, "C:\\FORMS\\C.TXT", 0},  // no match: nothing changes
      {"C:\\NOWHERE\\*.*", 0, 1003, "C:\\FORMS\\C.TXT", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(SetRAttrs(c.spec, c.mode), c.result);
    EXPECT_EQ(attr_of(c.file) & 3, c.attr_bits);
  }
  EXPECT_EQ(attr_of("C:\\FORMS\\C.TXT") & 3, 0);  // outside the pattern all along
}

TEST_F(DosSearchTest, SetRAttrsRelativePattern) {
  ASSERT_EQ(dos::change_dir("C:\\FORMS"), 0);
  EXPECT_EQ(SetRAttrs("*.FRM", 1), 0);
  EXPECT_EQ(attr_of("C:\\FORMS\\B.FRM") & 1, 1);
}

TEST_F(DosSearchTest, IsRemoteDrive) {
  struct Case {
    const char* bio;  // nullptr: unset
    int16_t drive;
    bool remote;
  };
  const Case cases[] = {
      {nullptr, 3, false},                    // C:
      {nullptr, 6, true},                     // F: mapped remote
      {nullptr, 0, false},                    // the current drive, C:
      {nullptr, 7, false},                    // G: unmapped: an error counts as local
      {"R", 3, true},                         // every drive remote
      {"R", 7, true},      {"RR", 3, false},  // only "R" forces it
      {"r", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.drive) + " " + (c.bio ? c.bio : "-"));
    if (c.bio)
      setenv("BIO", c.bio, 1);
    else
      unsetenv("BIO");
    EXPECT_EQ(IsRemoteDrive(c.drive) != 0, c.remote);
  }
  unsetenv("BIO");
  EXPECT_EQ(IsRemoteDrive(6), 0x1000);  // bit 12 of the device attribute word
}

}  // namespace
}  // namespace lib::system
