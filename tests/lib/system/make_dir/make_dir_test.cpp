// MakeDirPath: the walk over the levels, the write probe of an existing
// level, the message of each failure and the not-ready question; and
// RamDirPath with and without a RAM drive.
#include "lib/system/make_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "lib/system/control_record.h"
#include "tests/lib/system/system_fixture.h"

namespace {

using lib::system::MakeDirPath;
using lib::system::RamDirPath;
namespace dos = platform::dos;

// These lists live at file scope because the free functions below fill them and the tests read
// them. They outlast a single test, so SetUp clears them.
std::vector<std::string> boxes;
std::vector<std::string> questions;
// Scripted replies, used up from the front, one for each question.
std::deque<std::string> answers;

void fake_error_box(std::string_view message) {
  boxes.emplace_back(message);
}
std::string fake_ask_yn(std::string_view prompt, std::string_view valid,
                        std::string_view default_answer) {
  EXPECT_EQ(valid, "YN");
  EXPECT_EQ(default_answer, "Y");
  questions.emplace_back(prompt);
  // An exhausted script answers "N", so code that retries on "Y" comes to an end instead of
  // looping.
  if (answers.empty()) return "N";
  std::string a = answers.front();
  answers.pop_front();
  return a;
}

// The host calls, counted; a probe open or a mkdir can be made to fail,
// or the probe sent under a host name that no DOS search can see.
int probe_opens = 0;
int mkdirs = 0;
// Zero lets the call through; any other value is the errno the fake reports.
int probe_errno = 0;
int mkdir_errno = 0;
bool probe_unseen = false;
// Only a path containing the probe's file name is counted or disturbed; other opens go straight to
// the host.
int counting_open(int dir, const char* path, int flags, int mode) {
  if (std::strstr(path, "WKMDIR01.TMP") != nullptr) {
    ++probe_opens;
    if (probe_errno != 0) {
      errno = probe_errno;
      return -1;
    }
    // The open succeeds and gives a usable descriptor, but the file lies under a longer name, so a
    // later search for WKMDIR01.TMP finds nothing. The temporary string lives until openat
    // returns.
    if (probe_unseen) return ::openat(dir, (std::string(path) + ".UNSEEN").c_str(), flags, mode);
  }
  return ::openat(dir, path, flags, mode);
}
int counting_mkdir(int dir, const char* path, unsigned mode) {
  ++mkdirs;
  // The attempt is already counted here, and the host is not touched, so a forced failure leaves
  // no directory behind.
  if (mkdir_errno != 0) {
    errno = mkdir_errno;
    return -1;
  }
  return ::mkdirat(dir, path, mode);
}

class MakeDirTest : public lib::system::testing::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    boxes.clear();
    questions.clear();
    answers.clear();
    // Reset after the base SetUp and before the counting functions go in, so the counts start from
    // zero with the test's own calls.
    probe_opens = mkdirs = probe_errno = mkdir_errno = 0;
    probe_unseen = false;
    dos::host_calls().open = counting_open;
    dos::host_calls().mkdir = counting_mkdir;
    lib::system::SetDialogHooks(fake_error_box, fake_ask_yn);
  }
  void TearDown() override {
    // The host call table and the dialog hooks are global, so both are put back before the base
    // class takes its own setup down.
    dos::reset_host_calls();
    lib::system::SetDialogHooks(nullptr, nullptr);
    SystemFixture::TearDown();
  }
};

TEST_F(MakeDirTest, CreatesEveryMissingLevel) {
  // The trailing backslash adds no empty fourth level: TAX, PT92 and WORK make three mkdir calls.
  EXPECT_EQ(MakeDirPath("C:\\TAX\\PT92\\WORK\\", 1), 0);
  EXPECT_TRUE(std::filesystem::is_directory(host("TAX/PT92/WORK")));
  EXPECT_EQ(mkdirs, 3);
  EXPECT_EQ(probe_opens, 0);  // a level just created needs no probe
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MakeDirTest, DirectoryWithFilesIsTakenAsItIs) {
  write_host("TAX/PT92/PTFDSC01", "x");
  EXPECT_EQ(MakeDirPath("C:\\TAX\\PT92", 1), 0);
  EXPECT_EQ(mkdirs, 0);
  // TAX holds nothing but a subdirectory, yet it is not probed either: a file in the last
  // directory spares the levels above it too.
  EXPECT_EQ(probe_opens, 0);
}

TEST_F(MakeDirTest, EmptyExistingLevelsAreProbedAtEveryLevel) {
  std::filesystem::create_directories(host("TAX/PT92"));
  EXPECT_EQ(MakeDirPath("C:\\TAX\\PT92\\WORK", 1), 0);
  // A level that holds only a subdirectory still counts as empty: TAX contains PT92 and is probed
  // all the same.
  EXPECT_EQ(probe_opens, 2);  // TAX and PT92; WORK was created
  EXPECT_TRUE(std::filesystem::is_directory(host("TAX/PT92/WORK")));
  EXPECT_EQ(host_names("TAX"), std::vector<std::string>{"PT92"});  // no probe left behind
  EXPECT_EQ(host_names("TAX/PT92"), std::vector<std::string>{"WORK"});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MakeDirTest, ReadOnlyLevelFailsTheProbe) {
  std::filesystem::create_directories(host("TAX"));
  probe_errno = EACCES;
  EXPECT_EQ(MakeDirPath("C:\\TAX\\PT92", 1), 70);
  ASSERT_EQ(boxes.size(), 1u);
  // The bar separates the lines of a box message. The path shown is the level that failed, not the
  // whole path asked for.
  EXPECT_EQ(boxes[0], "Error 70 checking directory:|C:\\TAX|Disk Full?");
  EXPECT_FALSE(host_exists("TAX/PT92"));  // the walk stops at the failing level
  EXPECT_EQ(lib::system::TraceBlock.ErrProcName, "TXMAKDIR");
}

TEST_F(MakeDirTest, ProbeThatCannotBeFoundAgainGoesOnWith53) {
  // The probe was written but the search does not see it: the message
  // shows the search's own error (none: " 0"), the walk goes on to the
  // next level, and the result says the directory is not proved.
  std::filesystem::create_directories(host("TAX"));
  probe_unseen = true;
  EXPECT_EQ(MakeDirPath("C:\\TAX\\PT92", 1), 53);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error 0 finding dir check file:|C:\\TAX\\WKMDIR01.TMP|Disk Full?");
  EXPECT_TRUE(std::filesystem::is_directory(host("TAX/PT92")));
  boxes.clear();
  // The first call created PT92, so it is removed to make the second call walk the same tree. This
  // remove takes only an empty directory, which PT92 still is.
  std::filesystem::remove(host("TAX/PT92"));
  EXPECT_EQ(MakeDirPath("C:\\TAX\\PT92", 0), 53);  // show 0: silent
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MakeDirTest, EachCreateFailureHasItsMessage) {
  struct Case {
    int host_errno;
    int16_t status;
    const char* message;
  };
  const Case cases[] = {
      {ENOSPC, 61, "Disk full Error (61) creating directory:|C:\\NEW"},
      {EIO, 57, "Device I/O Error (57) creating directory:|C:\\NEW"},
      {EACCES, 70, "Disk Write-protected or Insufficient Rights to create directory:|C:\\NEW"},
      {EMFILE, 67, "Error ( 67) creating directory:|C:\\NEW"},  // any other number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes.clear();
    // The forced errno stays set for both calls of a case. NEW is therefore never created, and
    // each call fails at that first level, which is why no message mentions SUB.
    mkdir_errno = c.host_errno;
    EXPECT_EQ(MakeDirPath("C:\\NEW\\SUB", 1), c.status);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.message);
    boxes.clear();
    EXPECT_EQ(MakeDirPath("C:\\NEW\\SUB", 0), c.status);  // show 0: silent
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(MakeDirTest, UnmappedDrive) {
  EXPECT_EQ(MakeDirPath("Q:\\TAX\\PT92", 1), 68);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Invalid Drive Error (68) creating directory:|Q:\\TAX");
  // A drive missing from the map is an error at once; the retry question belongs to a drive that
  // is mapped but not ready.
  EXPECT_TRUE(questions.empty());
}

TEST_F(MakeDirTest, DriveNotReadyAsksEvenWhenSilent) {
  std::filesystem::create_directories(root_ / "d");
  // The map is given whole, so C is listed again beside D. The ",notready" suffix applies to D
  // alone.
  ASSERT_EQ(dos::set_drive_map("C=" + (root_ / "c").string() + ";D=" + (root_ / "d").string() +
                               ",notready"),
            0);
  // "Y" causes one more try, which fails the same way; "N" then ends the loop with 71.
  answers = {"Y", "N"};
  EXPECT_EQ(MakeDirPath("D:\\WORK", 0), 71);
  const std::string q = "Drive D not ready when making directory.  Retry?";
  EXPECT_EQ(questions, (std::vector<std::string>{q, q}));  // asked, retried, asked again
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MakeDirTest, WithoutAScreenTheQuestionIsAnsweredNo) {
  lib::system::SetDialogHooks(nullptr, nullptr);
  // D shares the existing directory of C, so only the not-ready mark can make the call fail.
  ASSERT_EQ(dos::set_drive_map("C=" + (root_ / "c").string() + ";D=" + (root_ / "c").string() +
                               ",notready"),
            0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MakeDirPath("D:\\WORK", 1), 71);
  EXPECT_EQ(MakeDirPath("Q:\\WORK", 1), 68);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Drive D not ready when making directory.  Retry? N"), std::string::npos);
  // On the error stream the bar of the message becomes a line break.
  EXPECT_NE(err.find("Invalid Drive Error (68) creating directory:\nQ:\\WORK"), std::string::npos);
}

class RamDirTest : public lib::system::testing::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    // RamDirPath reads its directories from this record, so it is filled with blanks in memory
    // before the fields are put.
    lib::system::ChainCommon.SysCtlRecord.assign(lib::system::kSysCtlBytes, ' ');
    lib::system::ChainCommon.SysCtlFileNo = 1;
    // Each group of three gives a directory, a subdirectory and a drive letter: 50 to 52 combine
    // to C:\VELTAX\PTPG92, and 59 to 61 to C:\VELTAX\PTWK92. Only the first element spells out the
    // pair type; the others take it from there.
    for (auto [n, v] : {std::pair<int16_t, const char*>{50, "VELTAX"},
                        {51, "\\PTPG92"},
                        {52, "C"},
                        {59, "VELTAX"},
                        {60, "\\PTWK92"},
                        {61, "C"}}) {
      lib::system::PutSysField(n, v, "");
    }
    std::filesystem::create_directories(root_ / "r");
    std::filesystem::create_directories(root_ / "n");
    // R is a ready drive and N a mapped one that is not ready; Q is left out so that a case can
    // name an unknown drive.
    ASSERT_EQ(dos::set_drive_map("C=" + (root_ / "c").string() + ";R=" + (root_ / "r").string() +
                                 ";N=" + (root_ / "n").string() + ",notready"),
              0);
    // The file is put on R only, so an R: result proves that the search found it there. The
    // temporary stream closes at the end of the statement.
    std::ofstream((root_ / "r" / "PTFSNM32.BTV").string()) << "x";
  }
  void TearDown() override {
    // The environment belongs to the process and would otherwise carry over into later tests.
    unsetenv("VELDORAM");
    SystemFixture::TearDown();
  }
};

TEST_F(RamDirTest, RamDriveFirstThenTheDiskDirectory) {
  struct Case {
    const char* veldoram;  // nullptr: unset
    int16_t kind;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, 0, "PTFSNM32.BTV", "C:\\VELTAX\\PTPG92\\PTFSNM32.BTV"},
      {nullptr, 53, "PTFSNM32.BTV", "C:\\VELTAX\\PTWK92\\PTFSNM32.BTV"},  // work directory
      {nullptr, 59, "X.BTV", "C:\\VELTAX\\PTWK92\\X.BTV"},
      {"", 0, "PTFSNM32.BTV", "C:\\VELTAX\\PTPG92\\PTFSNM32.BTV"},  // empty: no RAM drive
      {"R", 0, "ptfsnm32.btv", "R:\\PTFSNM32.BTV"},                 // the name found there
      {"rdisk", 53, "PTFSNM32.BTV", "R:\\PTFSNM32.BTV"},            // first letter, any case
      {"R", 0, "MISSING.BTV", "C:\\VELTAX\\PTPG92\\MISSING.BTV"},
      {"Q", 0, "PTFSNM32.BTV", "C:\\VELTAX\\PTPG92\\PTFSNM32.BTV"},   // no such drive
      {"N", 53, "PTFSNM32.BTV", "C:\\VELTAX\\PTWK92\\PTFSNM32.BTV"},  // drive not ready
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.veldoram ? c.veldoram : "(unset)") + " " + c.file);
    if (c.veldoram != nullptr) {
      setenv("VELDORAM", c.veldoram, 1);
    } else {
      // Unset and empty are separate cases, so a null entry removes the variable rather than
      // setting it to "".
      unsetenv("VELDORAM");
    }
    // A C: result does not depend on the file being there: MISSING.BTV still gets its full path.
    // Kinds 53 and 59 select the work directory, kind 0 the other one.
    EXPECT_EQ(RamDirPath(c.kind, c.file), c.expected);
  }
}

}  // namespace
