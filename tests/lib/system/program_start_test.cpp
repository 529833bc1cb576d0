// Tests of the start of a main program: the workstation-id check, the
// drive-map check, the trace level from TESTFLAG or field 12, the module
// name and the reserve.

#include "lib/system/program_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "lib/system/control_record.h"
#include "system_fixture.h"

namespace lib::system {
namespace {

using testing::sample_record;
using testing::with_field;

// Sets up the environment and the workstation control file, runs the start-up checks singly or
// through StartProgram, and reads the outcome from the return code, stderr and the shared blocks.
// The path under test runs from WSID to the control file's name, and from that file or TESTFLAG to
// the trace level. SystemFixture resets ChainCommon and the trace block before each test, but not
// the stack reserve or the two drive settings, so these are put back here. The tables set or unset
// their variables in each round, so no case inherits the one before.
class ProgramStartTest : public testing::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    // The base class sets the drive map by a direct call, while CheckStartSettings reads TXDRIVES
    // from the environment, so both must name the same folder. root_ exists only after the base
    // SetUp has run.
    setenv("TXDRIVES", ("C=" + (root_ / "c").string()).c_str(), 1);
    unsetenv("TXCURDIR");
  }
  void TearDown() override {
    unsetenv("TXDRIVES");
    SystemFixture::TearDown();
  }
};

TEST_F(ProgramStartTest, WorkstationIdCheck) {
  struct Case {
    const char* wsid;  // nullptr: unset
    int result;
    const char* id;
  };
  // One or two letters or digits pass and come back in capitals, so "z9" gives "Z9". A refused
  // text leaves the id empty.
  const Case cases[] = {
      {"01", 0, "01"},  {"a", 0, "A"},   {"z9", 0, "Z9"}, {"AB", 0, "AB"},
      {nullptr, 0, ""},  // unset or empty: a single workstation
      {"", 0, ""},      {"ABC", 1, ""},  {".", 1, ""},    {"*", 1, ""},
      {"?1", 1, ""},    {"\\", 1, ""},   {"TL", 1, ""},   {"tl", 1, ""},  // the masters' suffix
      {"0 ", 1, ""},    {"\xC7", 1, ""}, {"A\"", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wsid ? c.wsid : "(unset)");
    // setenv needs a real string, so the null case has to take the unsetenv branch.
    if (c.wsid)
      setenv("WSID", c.wsid, 1);
    else
      unsetenv("WSID");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CheckWorkstationId(), c.result);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Checks both directions: "ABC" must name WSID on stderr, and "a" must not.
    EXPECT_EQ(err.find("WSID") != std::string::npos, c.result != 0);
    EXPECT_EQ(WorkstationId(), c.id);  // never an unchecked text
  }
}

TEST_F(ProgramStartTest, TraceLevelFromTestflagElseField12) {
  struct Case {
    const char* testflag;  // nullptr: unset
    const char* field12;
    int16_t level;
  };
  // A TESTFLAG that is not zero wins over the field. "1999.6" is paired with an empty field, so
  // its 2000 can come from nowhere else.
  const Case cases[] = {
      {nullptr, "1000", 1000}, {"0", "1000", 1000},  // 0: the field decides
      {"abc", "1500", 1500},                         // no leading number counts as 0
      {"2004", "1000", 2004},  {"  19001x", "0", 19001}, {"1999.6", "", 2000},  // rounded
      {nullptr, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.testflag ? c.testflag : "(unset)");
    write_host("PTFDSC01", with_field(sample_record(), 12, c.field12));
    // Back to no control file found, so that this round reads the file just written and not the
    // record of the round before.
    ChainCommon.SysCtlFileNo = 0;
    if (c.testflag)
      setenv("TESTFLAG", c.testflag, 1);
    else
      unsetenv("TESTFLAG");
    SetTraceLevelFromEnvironment();
    EXPECT_EQ(TraceBlock.TraceLevel, c.level);
  }
}

TEST_F(ProgramStartTest, StartProgramLoadsTheRecordAndNamesTheModule) {
  write_host("PTFDSC01", with_field(sample_record(), 12, "1000"));
  ASSERT_EQ(StartProgram("TXULVERS", 5120), 0);
  EXPECT_EQ(TraceBlock.ModuleName, "TXULVERS");
  EXPECT_EQ(TraceBlock.TraceLevel, 1000);
  EXPECT_EQ(ChainCommon.SysCtlName, "PTFDSC01");
  EXPECT_EQ(StackUnused(), 5120);
  // The reserve outlives the test and SetUp does not reset it, so the 5120 is replaced here.
  ReserveStack(4096);
}

TEST_F(ProgramStartTest, StartProgramStopsOnABadWorkstationId) {
  setenv("WSID", "*", 1);
  // A good control file is in place, so a file number of 0 below shows that the search was never
  // made, not that it failed.
  write_host("PTFDSC01", sample_record());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(StartProgram("TXUPFMNT", 5120), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("WSID"), std::string::npos);
  EXPECT_EQ(ChainCommon.SysCtlFileNo, 0);  // nothing was searched with the bad id
}

TEST_F(ProgramStartTest, EmptyWorkstationIdFindsTheSingleWorkstationFile) {
  unsetenv("WSID");
  write_host("PTFDSC", with_field(sample_record(), 12, "1000"));
  // The decoy for id "01". Its field 12 is all 2s, so a level of 1000 proves that PTFDSC was read.
  write_host("PTFDSC01", sample_record());
  ASSERT_EQ(StartProgram("TXULVERS", 5120), 0);
  EXPECT_EQ(ChainCommon.SysCtlName, "PTFDSC");
  EXPECT_EQ(TraceBlock.TraceLevel, 1000);
  ReserveStack(4096);
}

TEST_F(ProgramStartTest, DriveMapCheckNamesTheWrongSetting) {
  const std::string c = (root_ / "c").string();
  std::filesystem::create_directories(root_ / "c" / "SYS");
  { std::ofstream(root_ / "plain") << "x"; }
  struct Case {
    const char* rule;
    std::string drives;
    const char* cur_dir;
    int result;
    std::string says;  // a piece of the message
  };
  const Case cases[] = {
      {"good", "C=" + c, "C:\\SYS", 0, ""},
      {"a drive not ready need not exist", "C=" + c + ";N=" + c + "/none,notready", "", 0, ""},
      {"missing folder", "C=" + c + ";F=" + c + "/none", "", 1, "drive F: (" + c + "/none)"},
      {"missing folder", "C=" + c + ";F=" + c + "/none", "", 1, "does not exist"},
      {"a file, not a folder", "C=" + (root_ / "plain").string(), "", 1, "is not a directory"},
      {"unreadable map", "C", "", 1, "TXDRIVES"},
      {"missing start directory", "C=" + c, "C:\\NOSUCH", 1, "TXCURDIR"},
      {"unmapped start drive", "C=" + c, "Q:\\", 1, "TXCURDIR"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rule);
    setenv("TXDRIVES", k.drives.c_str(), 1);
    setenv("TXCURDIR", k.cur_dir, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CheckStartSettings(), k.result);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Searching for an empty text succeeds in any output, so the good cases need their own test
    // that stderr stayed empty.
    if (k.result == 0) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(k.says), std::string::npos) << err;
    }
  }
  // The base class does not clear TXCURDIR, so it would stay set for the suites that follow.
  unsetenv("TXCURDIR");
}

}  // namespace
}  // namespace lib::system
