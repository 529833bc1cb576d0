// Tests of the fatal control-file screen: a damaged or unwritable
// workstation control file ends the program with exit code 1, the text
// on stderr, without waiting, and nothing written.

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "lib/system/control_record.h"
#include "system_fixture.h"

namespace lib::system {
namespace {

using testing::sample_record;
using testing::with_field;

class SysCtlFatalTest : public testing::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

// No terminal in the child: stdin from /dev/null, so no screen and no wait.
void without_terminal() {
  (void)freopen("/dev/null", "r", stdin);
}

TEST_F(SysCtlFatalTest, ShortFileEndsTheProgram) {
  write_host("PTFDSC01", std::string(1000, 'x'));
  EXPECT_EXIT(
      {
        without_terminal();
        (void)GetSysField(1);
      },
      ::testing::ExitedWithCode(1),
      "PROGRAM EXCEPTION OCCURED IN TXSYSCIO\n"
      "ERROR PROCESSING SYSTEM CONTROL PTFDSC01/ 1 {14}62 {12}[0-9]+ \n"
      "Press any Key to Exit");
  EXPECT_EQ(read_host("PTFDSC01"), std::string(1000, 'x'));
}

TEST_F(SysCtlFatalTest, UnwritableFileEndsTheProgramAndKeepsTheFile) {
  const std::string record = with_field(sample_record(), 98, "12340");  // unattended run
  write_host("PTFDSC01", record);
  ASSERT_EQ(platform::dos::set_attr("PTFDSC01", platform::dos::kAttrReadOnly), 0);
  EXPECT_EXIT(
      {
        without_terminal();
        PutSysField(1, "NEW", "W");
      },
      ::testing::ExitedWithCode(1), "ERROR PROCESSING SYSTEM CONTROL PTFDSC01/ [0-9]+ +70 ");
  EXPECT_EQ(read_host("PTFDSC01"), record);
}

// Writes the first half of what it is given, then the disk is full.
long half_then_full(int fd, const void* data, unsigned long size) {
  static bool wrote = false;
  if (wrote) {
    errno = ENOSPC;
    return -1;
  }
  wrote = true;
  return ::write(fd, data, size / 2);
}

TEST_F(SysCtlFatalTest, DiskFullDuringAWriteNeverTearsTheFile) {
  const std::string record = with_field(sample_record(), 98, "12340");
  write_host("PTFDSC01", record);
  EXPECT_EXIT(
      {
        without_terminal();
        (void)GetSysField(1);
        platform::dos::host_calls().write = half_then_full;
        PutSysField(1, "NEW", "W");
      },
      ::testing::ExitedWithCode(1), "ERROR PROCESSING SYSTEM CONTROL PTFDSC01/ [0-9]+ +61 ");
  EXPECT_EQ(read_host("PTFDSC01"), record);
  EXPECT_EQ(host_names(), std::vector<std::string>{"PTFDSC01"});
}

// Headless: the lines are on the screen cells (row 2 on), two beeps, and
// the screen waits only when the key script has a key for it.
TEST_F(SysCtlFatalTest, HeadlessScreen) {
  struct Case {
    const char* script;
    bool waits;
  };
  const Case cases[] = {{"", false}, {"{Ahead}{Enter}", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    write_host("KEYS", c.script);
    std::filesystem::remove(host("DUMP"));
    setenv("TXKEYS", host("KEYS").c_str(), 1);
    setenv("TXSCREENDUMP", host("DUMP").c_str(), 1);
    write_host("PTFDSC01", "short");
    EXPECT_EXIT((void)GetSysField(1), ::testing::ExitedWithCode(1), "ERROR PROCESSING");
    const std::string dump = read_host("DUMP");
    EXPECT_NE(dump.find("SysCtlFatal\nrows 25 cursor 5,1 "), std::string::npos);
    EXPECT_NE(dump.find(" beeps 2 "), std::string::npos);
    const std::string row2 =
        "\n" + std::string(80, ' ') + "\nPROGRAM EXCEPTION OCCURED IN TXSYSCIO ";
    EXPECT_NE(dump.find(row2), std::string::npos);
    EXPECT_NE(dump.find("\nPress any Key to Exit "), std::string::npos);
    EXPECT_EQ(dump.find("==== 2 wait") != std::string::npos, c.waits);
    EXPECT_EQ(dump.find("keys used up"), std::string::npos);
  }
}

TEST_F(SysCtlFatalTest, BriefVariantHasNoExceptionLine) {
  write_host("PTFDSC01", "");
  EXPECT_EXIT(
      {
        without_terminal();
        SetSysCtlFatalBrief(true);
        (void)GetSysField(2);
      },
      ::testing::ExitedWithCode(1), "(^|[^O]\n)ERROR PROCESSING SYSTEM CONTROL PTFDSC01/");
}

}  // namespace
}  // namespace lib::system
