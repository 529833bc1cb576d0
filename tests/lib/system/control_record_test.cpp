// Tests of the workstation's control record: search and load, late
// creation, field access, the write modes, the byte-exact round trip.

#include "lib/system/control_record.h"

#include <gtest/gtest.h>

#include <string>

#include "system_fixture.h"

namespace lib::system {
namespace {

using namespace std::string_literals;
using testing::sample_record;
using testing::with_field;

class ControlRecordTest : public testing::SystemFixture {};

TEST_F(ControlRecordTest, RoundTripIsByteExact) {
  const std::string record = sample_record();
  write_host("PTFDSC01", record);
  EXPECT_EQ(GetSysField(1), "1111111111");
  EXPECT_EQ(ChainCommon.SysCtlName, "PTFDSC01");
  EXPECT_NE(ChainCommon.SysCtlFileNo, 0);
  EXPECT_EQ(GetSysField(300), "\0\xFF\x01 A\0\0 \x80\0"s);  // NULs kept, nothing trimmed
  PutSysField(5, "HELLO", "W");
  EXPECT_EQ(read_host("PTFDSC01"), with_field(record, 5, "HELLO"));
  EXPECT_EQ(host_names(), std::vector<std::string>{"PTFDSC01"});  // no temporary left
}

// A file longer than its record (something appended after the 3000
// bytes) loses nothing when the record is written back.
TEST_F(ControlRecordTest, BytesPastTheRecordSurviveAWrite) {
  const std::string record = sample_record();
  const std::string tail = "EXTRA\0\xFF\r\n"s + std::string(5000, 'z');
  write_host("PTFDSC01", record + tail);
  EXPECT_EQ(GetSysField(1), "1111111111");
  PutSysField(5, "HELLO", "W");
  EXPECT_EQ(read_host("PTFDSC01"), with_field(record, 5, "HELLO") + tail);
  PutSysField(6, "AGAIN", "w");
  EXPECT_EQ(read_host("PTFDSC01"), with_field(with_field(record, 5, "HELLO"), 6, "AGAIN") + tail);
  EXPECT_EQ(host_names(), std::vector<std::string>{"PTFDSC01"});
}

TEST_F(ControlRecordTest, FieldValuesAreCutPaddedAndTrimmed) {
  write_host("PTFDSC01", std::string(3000, ' '));
  struct Case {
    std::string value, stored, read;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLM", "ABCDEFGHIJ", "ABCDEFGHIJ"},  // cut to 10
      {"AB", "AB        ", "AB"},                     // padded, read without the blanks
      {"AB   ", "AB        ", "AB"},                  // own trailing blanks go too
      {"  AB", "  AB      ", "  AB"},                 // leading blanks stay
      {"AB\0\0"s, "AB\0\0      "s, "AB\0\0"s},        // trailing NULs are not trimmed
      {"", "          ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PutSysField(7, c.value, "");
    EXPECT_EQ(ChainCommon.SysCtlRecord.substr(60, 10), c.stored);
    EXPECT_EQ(GetSysField(7), c.read);
  }
  EXPECT_EQ(GetSysField(0), "");  // outside 1 to 300
  EXPECT_EQ(GetSysField(301), "");
  PutSysField(301, "X", "");  // ignored
  EXPECT_EQ(ChainCommon.SysCtlRecord.size(), 3000u);
}

TEST_F(ControlRecordTest, WriteModes) {
  struct Case {
    const char* mode;
    bool writes;
  };
  const Case cases[] = {{"W", true}, {"w", true}, {"WRITE", false}, {"", false}, {" W", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string before = sample_record();
    write_host("PTFDSC01", before);
    ChainCommon.SysCtlFileNo = 0;  // reload from the file
    PutSysField(2, "MODE", c.mode);
    EXPECT_EQ(read_host("PTFDSC01"), c.writes ? with_field(before, 2, "MODE") : before);
    EXPECT_EQ(GetSysField(2), "MODE");  // memory changes either way
  }
}

TEST_F(ControlRecordTest, NoFileLeavesTheRecordUnloadedAndLaterFileIsFound) {
  EXPECT_EQ(GetSysField(12), std::string(10, '\0'));
  EXPECT_EQ(ChainCommon.SysCtlFileNo, 0);
  EXPECT_EQ(ChainCommon.SysCtlName, "");
  PutSysField(12, "1000", "W");                       // memory only: nothing was loaded
  EXPECT_EQ(GetSysField(12), std::string(10, '\0'));  // the next access searched again
  EXPECT_TRUE(host_names().empty());

  write_host("PTFDSC01", sample_record());  // copied in later, as the sign-on does
  EXPECT_EQ(GetSysField(12), "2222222222");
  EXPECT_NE(ChainCommon.SysCtlFileNo, 0);
}

TEST_F(ControlRecordTest, SearchTakesAnyProductForThisWorkstationOnly) {
  write_host("PTFDSC02", with_field(sample_record(), 18, "P2"));  // other workstation
  write_host("PTFDSCTL", with_field(sample_record(), 18, "TL"));  // the master
  write_host("XFDSC01", with_field(sample_record(), 18, "X1"));   // one-letter product
  EXPECT_EQ(ProductCode(), std::string(10, '\0'));
  EXPECT_EQ(ChainCommon.SysCtlFileNo, 0);  // none of these is this workstation's
  write_host("UTFDSC01", with_field(sample_record(), 18, "UT"));
  write_host("BFFDSC01", with_field(sample_record(), 18, "BF"));
  ChainCommon.SysCtlFileNo = 0;
  EXPECT_EQ(ProductCode(), "BF");  // first by name
  EXPECT_EQ(ChainCommon.SysCtlName, "BFFDSC01");
}

TEST_F(ControlRecordTest, WorkstationIdIsUpperCased) {
  setenv("WSID", "a", 1);
  EXPECT_EQ(WorkstationId(), "A");
  write_host("PTFDSCA", with_field(sample_record(), 18, "PA"));
  EXPECT_EQ(ProductCode(), "PA");
}

TEST_F(ControlRecordTest, LoadedRecordIsNotReadAgain) {
  write_host("PTFDSC01", sample_record());
  EXPECT_EQ(GetSysField(1), "1111111111");
  write_host("PTFDSC01", with_field(sample_record(), 1, "CHANGED"));
  EXPECT_EQ(GetSysField(1), "1111111111");  // kept in memory
  ChainCommon.SysCtlFileNo = 0;             // forces the reload
  EXPECT_EQ(GetSysField(1), "CHANGED");
}

}  // namespace
}  // namespace lib::system
