// Tests of the directory builders, the product title and the
// common-directory flag, on records set field by field in memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "lib/system/control_record.h"
#include "system_fixture.h"
#include "tests/support/alloc_failure.h"

namespace lib::system {
namespace {

class DirectoriesTest : public testing::SystemFixture {
 protected:
  // A loaded record of blanks with the given fields.
  void load(std::initializer_list<std::pair<int, const char*>> fields) {
    ChainCommon.SysCtlRecord.assign(3000, ' ');
    ChainCommon.SysCtlFileNo = 1;
    for (const auto& [n, value] : fields) PutSysField(static_cast<int16_t>(n), value, "");
  }
};

TEST_F(DirectoriesTest, SystemAndWorkDirectories) {
  struct Case {
    const char* product;
    const char* wk;  // nullptr: unset
    const char* system_dir;
    const char* work_dir;
  };
  const Case cases[] = {
      {"UT", nullptr, "C:\\TAX\\UT92\\", "C:\\TAX\\WK\\"},  // "UT" puts "\" between the parts
      {"PT", nullptr, "C:\\TAX\\PT92\\", "C:\\TAX\\WK\\"},  // others store it in part 2
      {"PT", "D", "C:\\TAX\\PT92\\", "D:\\WK\\"},           // other drive: short form
      {"UT", "D", "C:\\TAX\\UT92\\", "D:\\WK\\"},
      {"PT", "C:\\X", "C:\\TAX\\PT92\\", "C:\\TAX\\WK\\"},  // first character only
      {"PT", "c", "C:\\TAX\\PT92\\", "c:\\WK\\"},           // drives compare exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + (c.wk ? c.wk : "-"));
    const bool ut = std::string(c.product) == "UT";
    load({{18, c.product},
          {50, "TAX"},
          {51, ut ? "UT92" : "\\PT92"},
          {52, "C"},
          {59, "TAX"},
          {60, ut ? "WK" : "\\WK"},
          {61, "C"}});
    if (c.wk != nullptr)
      setenv("WK", c.wk, 1);
    else
      unsetenv("WK");
    EXPECT_EQ(SystemDir(), c.system_dir);
    EXPECT_EQ(WorkDir(), c.work_dir);
  }
}

TEST_F(DirectoriesTest, DirFromFieldsHandsTheDriveBack) {
  load({{18, "PT"}, {52, "C"}, {53, "TAX"}, {54, "\\GRP"}, {55, "F"}});
  std::string drive;
  EXPECT_EQ(DirFromFields(drive, 53), "F:\\GRP\\");  // F(55), not the system drive
  EXPECT_EQ(drive, "F");
  drive = "C";
  EXPECT_EQ(DirFromFields(drive, 53), "C:\\TAX\\GRP\\");
  drive.clear();
  setenv("WK", "E", 1);
  EXPECT_EQ(DirFromFields(drive, 53), "E:\\GRP\\");
  EXPECT_EQ(drive, "E");
}

// For "UT" the separator never doubles a "\" that the fields bring
// themselves, so a group directory stored the other products' way gives
// the same path from DirFromFields as from GroupDataDir.
TEST_F(DirectoriesTest, UtSeparatorNeverDoublesABackslash) {
  struct Case {
    const char* first;   // field 53
    const char* second;  // field 54
    const char* drive;   // handed to DirFromFields
    const char* out;
  };
  const Case cases[] = {
      {"TAX", "\\GRP", "C", "C:\\TAX\\GRP\\"},  // part 2 brings its own "\"
      {"TAX", "\\GRP", "F", "F:\\GRP\\"},       // short form
      {"TAX\\", "GRP", "C", "C:\\TAX\\GRP\\"},  // part 1 ends in "\"
      {"", "GRP", "C", "C:\\GRP\\"},            // no first part
      {"TAX", "", "C", "C:\\TAX\\"},            // no second part
      {"TAX", "", "F", "F:\\"},
      {"TAX", "GRP", "C", "C:\\TAX\\GRP\\"},  // the separator itself
      {"TAX", "GRP", "F", "F:\\GRP\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.second + "|" + c.drive);
    load({{18, "UT"}, {52, "C"}, {53, c.first}, {54, c.second}, {55, c.drive}});
    std::string drive = c.drive;
    const std::string dir = DirFromFields(drive, 53);
    EXPECT_EQ(dir, c.out);
    EXPECT_EQ(dir.find("\\\\"), std::string::npos);
    if (std::string(c.second).starts_with('\\')) {
      EXPECT_EQ(dir, GroupDataDir());
    }
  }
  // SystemDir and WorkDir join their parts the same way.
  load({{18, "UT"}, {50, "TAX"}, {51, "\\UT92"}, {52, "C"}, {59, "TAX"}, {60, "\\WK"}, {61, "D"}});
  EXPECT_EQ(SystemDir(), "C:\\TAX\\UT92\\");
  EXPECT_EQ(WorkDir(), "D:\\WK\\");
}

TEST_F(DirectoriesTest, OtherDirectoriesNeverInsertTheSeparator) {
  load({{18, "UT"}, {50, "TAX"}, {51, "UT92"},  {52, "C"}, {53, "TAX"}, {54, "GRP"},
        {55, "C"},  {65, "TAX"}, {66, "\\LF"},  {67, "D"}, {68, "OLD"}, {69, "\\PT91"},
        {70, "C"},  {72, "TAX"}, {73, "\\SP"},  {74, "E"}, {81, "TX"},  {82, "\\FORMS"},
        {83, "G"},  {87, "TX"},  {88, "\\COM"}, {89, "H"}});
  EXPECT_EQ(GroupDataDir(), "C:\\TAXGRP\\");
  EXPECT_EQ(LaserWorkDir(), "E:\\SP\\");
  setenv("SP", "C", 1);
  EXPECT_EQ(LaserWorkDir(), "C:\\TAX\\SP\\");
  EXPECT_EQ(LaserFormsDir(), "D:\\TAX\\LF\\");
  EXPECT_EQ(PriorYearDir(), "C:\\OLD\\PT91\\");
  EXPECT_EQ(CommonFormsDir(), "G:\\TX\\FORMS\\");
  EXPECT_EQ(CommonInOwnDir(), 0);             // field 139 blank
  EXPECT_EQ(CommonDir(), "C:\\TAX\\UT92\\");  // the system directory
  PutSysField(139, "X", "");
  EXPECT_EQ(CommonInOwnDir(), -1);
  EXPECT_EQ(CommonDir(), "H:\\TX\\COM\\");
}

TEST_F(DirectoriesTest, TempDir) {
  struct Case {
    const char* tmp;
    const char* temp;
    const char* out;
  };
  const Case cases[] = {
      {"  C:\\TMP", nullptr, "C:\\TMP\\"},  // leading blanks, "\" added
      {"C:\\TMP\\", nullptr, "C:\\TMP\\"},
      {"C:\\123456789012345", "E:\\", "C:\\TAX\\WK\\"},        // 18 characters: work dir
      {"C:\\12345678901234", "E:\\", "C:\\12345678901234\\"},  // 17 is allowed
      {nullptr, "E:\\", "E:\\"},
      {"   ", "E:\\", "E:\\"},  // blanks count as empty
      {nullptr, nullptr, "C:\\TAX\\WK\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmp ? c.tmp : "-");
    load({{18, "PT"}, {52, "C"}, {59, "TAX"}, {60, "\\WK"}, {61, "C"}});
    if (c.tmp)
      setenv("TMP", c.tmp, 1);
    else
      unsetenv("TMP");
    if (c.temp)
      setenv("TEMP", c.temp, 1);
    else
      unsetenv("TEMP");
    EXPECT_EQ(TempDir(), c.out);
  }
}

TEST_F(DirectoriesTest, ProductTitle) {
  load({{151, "Veltax"}, {152, "Individual"}, {153, ""}, {154, "1992"}});
  EXPECT_EQ(ProductTitle(), "Veltax    Individual          1992");
  load({});
  EXPECT_EQ(ProductTitle(), "");
}

TEST_F(DirectoriesTest, NothingLoadedGivesEmptyPaths) {
  // No control file on the drive: the record stays NUL and unloaded.
  EXPECT_EQ(SystemDir(), "");
  EXPECT_EQ(WorkDir(), "");
  EXPECT_EQ(CommonDir(), "");
  EXPECT_EQ(ProductTitle(), "");
  std::string drive;
  EXPECT_EQ(DirFromFields(drive, 59), "");
  EXPECT_EQ(TempDir(), "");
}

// A builder whose allocation fails never hands out a shortened or empty
// name (a delete would then work on the current directory): the program
// ends with the fatal control-file screen, exit code 1. Every allocation
// of every builder is made to fail in turn, each in a child process.
TEST_F(DirectoriesTest, AFailedAllocationEndsTheProgramInsteadOfAnEmptyName) {
  load({{18, "UT"},          {50, "TAXPROGRAMS"}, {51, "UT92SYSTEM"},
        {52, "C"},           {53, "TAXPROGRAMS"}, {54, "\\GROUPDATA"},
        {55, "C"},           {59, "TAXPROGRAMS"}, {60, "WORKFILES"},
        {61, "C"},           {65, "TAXPROGRAMS"}, {66, "\\LASERFORMS"},
        {67, "C"},           {68, "TAXPROGRAMS"}, {69, "\\PRIORYEAR"},
        {70, "C"},           {72, "TAXPROGRAMS"}, {73, "\\LASERWORK"},
        {74, "C"},           {81, "TAXPROGRAMS"}, {82, "\\COMMONFORM"},
        {83, "C"},           {87, "TAXPROGRAMS"}, {88, "\\COMMONSOFT"},
        {89, "C"},           {139, "X"},          {151, "Veltax"},
        {152, "Individual"}, {153, "Tax Return"}, {154, "1992"}});
  unsetenv("TMP");
  unsetenv("TEMP");
  unsetenv("WK");
  unsetenv("SP");
  struct Builder {
    const char* name;
    std::string (*build)();
  };
  const Builder builders[] = {
      {"SystemDir", [] { return SystemDir(); }},
      {"WorkDir", [] { return WorkDir(); }},
      {"GroupDataDir", [] { return GroupDataDir(); }},
      {"LaserWorkDir", [] { return LaserWorkDir(); }},
      {"LaserFormsDir", [] { return LaserFormsDir(); }},
      {"PriorYearDir", [] { return PriorYearDir(); }},
      {"CommonDir", [] { return CommonDir(); }},
      {"CommonFormsDir", [] { return CommonFormsDir(); }},
      {"TempDir", [] { return TempDir(); }},
      {"DirFromFields",
       [] {
         std::string drive;
         return DirFromFields(drive, 59);
       }},
      {"ProductTitle", [] { return ProductTitle(); }},
  };
  // The child's exit code: 0 no allocation failed, 1 the fatal screen, 2
  // the builder answered after its allocation failed.
  auto run_failing = [](std::string (*build)(), long n) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);  // no terminal: no screen, no wait for a key
      dup2(null_fd, 2);
      test_support::fail_allocation_after(n);
      (void)build();
      _exit(test_support::allocation_failed() ? 2 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (const Builder& b : builders) {
    const std::string whole = b.build();
    ASSERT_GT(whole.size(), 15u) << b.name;  // longer than a string holds without allocating
    int code = 1;
    for (long n = 1; code == 1; ++n) {
      code = run_failing(b.build, n);
      EXPECT_TRUE(code == 0 || code == 1) << b.name << " allocation " << n << ": exit " << code;
    }
  }
}

}  // namespace
}  // namespace lib::system
