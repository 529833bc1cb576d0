// The install log: its columns, the rewrite after forms were deleted, and
// UpdatePTax on an installation, with a stale work copy, a missing log,
// and a full or failing disk at every write of the update.
#include "programs/utilities/install_log.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "programs/utilities/utilities.h"
#include "programs/utilities/versions.h"
#include "util_fixture.h"

namespace {

using namespace programs::utilities;
using namespace util_test;

TEST(InstallLog, LineColumns) {
  const InstallLogLine l = ParseInstallLogLine("0013  PTNY01PG     9203 New York module");
  EXPECT_TRUE(l.valid);
  EXPECT_EQ(l.product, "PT");
  EXPECT_EQ(l.state, "NY");
  EXPECT_EQ(l.module, "01");
  EXPECT_EQ(l.type, "PG");
  EXPECT_EQ(l.version, "9203");
  EXPECT_FALSE(ParseInstallLogLine("9999  PTNY  PG     0000").valid);
  EXPECT_FALSE(ParseInstallLogLine("-001  PTNY  PG     0000").valid);
  const InstallLogLine short_line = ParseInstallLogLine("0001  PT");
  EXPECT_TRUE(short_line.valid);
  EXPECT_EQ(short_line.state, "  ");
  EXPECT_EQ(short_line.version, "    ");
}

// The rewrite for each mode, on New York and federal lines, module lines
// and another state's lines beside them.
TEST(InstallLog, RewriteByMode) {
  const std::vector<std::string> lines = {
      "0001  PT    LB     9201 fed", "0002  PT    LF     9201 fed",
      "0011  PTNY  LB     9202 ny",  "0012  PTNY  LI     9202 ny",
      "0013  PTNY  LF     9202 ny",  "0014  PTNY01LB     9203 module",
      "0015  PTNJ  LB     9204 nj",  "0016  PTNY  PG     9202 program",
  };
  struct Case {
    int16_t mode;
    const char* key;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {1,
       "PTNY",
       {"0001  PT    LB     9201 fed", "0002  PT    LF     9201 fed", "0011  PTNY  LF     9202 ny",
        "0013  PTNY  LF     9202 ny", "0014  PTNY01LB     9203 module",
        "0015  PTNJ  LB     9204 nj", "0016  PTNY  PG     9202 program"}},
      {2,
       "PTNY",
       {"0001  PT    LB     9201 fed", "0002  PT    LF     9201 fed", "0011  PTNY  LI     9202 ny",
        "0012  PTNY  LI     9202 ny", "0014  PTNY01LB     9203 module",
        "0015  PTNJ  LB     9204 nj", "0016  PTNY  PG     9202 program"}},
      {3,
       "PTNY",
       {"0001  PT    LB     9201 fed", "0002  PT    LF     9201 fed",
        "0014  PTNY01LB     9203 module", "0015  PTNJ  LB     9204 nj",
        "0016  PTNY  PG     9202 program"}},
      {2,
       "PT  ",  // the federal part: LB becomes LI, LF goes
       {"0001  PT    LI     9201 fed", "0011  PTNY  LB     9202 ny", "0012  PTNY  LI     9202 ny",
        "0013  PTNY  LF     9202 ny", "0014  PTNY01LB     9203 module",
        "0015  PTNJ  LB     9204 nj", "0016  PTNY  PG     9202 program"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.key);
    std::string expected;
    for (const std::string& l : c.kept) expected += l + "\r\n";
    EXPECT_EQ(RewriteInstallLog(lines, c.mode, c.key), expected);
  }
  // Only the matched item's type changes, not an "LB" earlier in the line.
  EXPECT_EQ(RewriteInstallLog({"LB01  PTNY  LB     9202"}, 1, "PTNY"),
            "LB01  PTNY  LF     9202\r\n");
}

class UpdateLog : public UtilFixture {
 protected:
  void SetUp() override { Install(); }
  std::string log() const { return read_file(host("VELTAX/PTAX3100")); }
};

TEST_F(UpdateLog, RewritesTheLogAndLeavesNoWorkCopy) {
  const std::string before = log();
  ASSERT_EQ(UpdatePTax(3, "NY"), 0);
  const std::string after = log();
  EXPECT_EQ(after.find("PTNY  LB"), std::string::npos);
  EXPECT_NE(after.find("PTNY01LB"), std::string::npos);  // module lines stay
  EXPECT_NE(after.find("PTNY  PG"), std::string::npos);
  EXPECT_EQ(after.size(),
            before.size() - std::string("0011  PTNY  LB     9202 New York laser forms\r\n").size());
  EXPECT_FALSE(has("VELTAX/PTWK92/PTAX3100.01"));
  EXPECT_EQ(beeps(), 0);
}

TEST_F(UpdateLog, AStaleWorkCopyIsNeverTakenForAFreshOne) {
  // A work copy an earlier run left behind, which says nothing of New York.
  std::ofstream(host("VELTAX/PTWK92/PTAX3100.01"), std::ios::binary)
      << "0001  PT    PG     0001\r\n";
  ASSERT_EQ(UpdatePTax(1, "NJ"), 0);
  const std::string after = log();
  EXPECT_NE(after.find("PTNY  LB"), std::string::npos);  // the real log was the source
  EXPECT_EQ(after.find("PTNJ  LI"), std::string::npos);
  EXPECT_NE(after.find("PTNJ  LF"), std::string::npos);
  EXPECT_FALSE(has("VELTAX/PTWK92/PTAX3100.01"));
}

// Another workstation rewrites the log (its New Jersey interview sheets
// went) while this one has opened it for its rewrite: both changes are in
// the log afterwards.
fs::path g_log_host;
bool g_other_done = false;
int (*g_open)(int, const char*, int, int) = nullptr;
int open_then_other_workstation(int dir, const char* path, int flags, int mode) {
  const int fd = g_open(dir, path, flags, mode);
  if (!g_other_done && fd >= 0 && std::string_view(path).ends_with("PTAX3100")) {
    g_other_done = true;
    std::string text = read_file(g_log_host);
    const size_t at = text.find("0021  PTNJ  LI");
    text.erase(at, text.find('\n', at) + 1 - at);
    const fs::path temp = g_log_host.string() + ".other";
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, g_log_host);
  }
  return fd;
}

TEST_F(UpdateLog, AnotherWorkstationsRewriteMeanwhileIsKept) {
  g_log_host = host("VELTAX/PTAX3100");
  g_other_done = false;
  g_open = platform::dos::host_calls().open;
  platform::dos::host_calls().open = &open_then_other_workstation;
  ASSERT_EQ(UpdatePTax(3, "NY"), 0);
  platform::dos::reset_host_calls();
  ASSERT_TRUE(g_other_done);
  const std::string after = log();
  EXPECT_EQ(after.find("PTNY  LB"), std::string::npos) << after;
  EXPECT_EQ(after.find("PTNJ  LI"), std::string::npos) << after;
  EXPECT_NE(after.find("0022  PTNJ  LF"), std::string::npos) << after;
  EXPECT_FALSE(has("VELTAX/PTWK92/PTAX3100.01"));
}

TEST_F(UpdateLog, NothingDoneWithoutALogOrWithABadState) {
  keys() = {kEnter, kEnter, kEnter};
  EXPECT_EQ(UpdatePTax(3, "  "), -1);  // blank state: no box
  EXPECT_EQ(UpdatePTax(3, "N*"), -1);  // a pattern character: refused with a box
  EXPECT_EQ(beeps(), 1);
  fs::remove(host("VELTAX/PTAX3100"));
  EXPECT_EQ(UpdatePTax(3, "NY"), -1);
  EXPECT_EQ(beeps(), 2);
  EXPECT_FALSE(has("VELTAX/PTWK92/PTAX3100.01"));
}

// ENOSPC or EIO at write number n of the update: the old log stays
// whole, byte for byte, and no work copy is left; once no write fails,
// the log is rewritten.
int g_write_calls = 0;
int g_fail_at = 0;
int g_errno = 0;
long failing_write(int fd, const void* buf, unsigned long n) {
  if (++g_write_calls == g_fail_at) {
    errno = g_errno;
    return -1;
  }
  return ::write(fd, buf, n);
}

TEST_F(UpdateLog, DiskFullOrIoErrorOnEveryWriteLeavesTheOldLogWhole) {
  const std::string before = log();
  for (int err : {ENOSPC, EIO}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("errno " + std::to_string(err) + " at write " + std::to_string(n));
      ASSERT_LT(n, 50);
      std::ofstream(host("VELTAX/PTAX3100"), std::ios::binary) << before;
      g_write_calls = 0;
      g_fail_at = n;
      g_errno = err;
      platform::dos::host_calls().write = &failing_write;
      keys().assign(4, kEnter);
      const ProcStatus rc = UpdatePTax(3, "NY");
      platform::dos::reset_host_calls();
      EXPECT_FALSE(has("VELTAX/PTWK92/PTAX3100.01"));
      if (g_write_calls < n) {  // no write failed: the update went through
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(log().find("PTNY  LB"), std::string::npos);
        EXPECT_GT(n, 1);  // the new log wrote at least once
        break;
      }
      EXPECT_NE(rc, 0);
      EXPECT_EQ(log(), before);
    }
  }
}

// The log is written whole by the platform's writer, never through a
// copy of its own by name: at no write of the update is there a work copy
// in the work directory for a killed program to leave behind.
fs::path g_work_copy;
bool g_saw_work_copy = false;
long watching_write(int fd, const void* buf, unsigned long n) {
  if (fs::exists(g_work_copy)) g_saw_work_copy = true;
  return ::write(fd, buf, n);
}

TEST_F(UpdateLog, NoNamedWorkCopyIsEverMade) {
  g_work_copy = host("VELTAX/PTWK92/PTAX3100.01");
  g_saw_work_copy = false;
  platform::dos::host_calls().write = &watching_write;
  ASSERT_EQ(UpdatePTax(3, "NY"), 0);
  platform::dos::reset_host_calls();
  EXPECT_FALSE(g_saw_work_copy);
  EXPECT_EQ(log().find("PTNY  LB"), std::string::npos);
}

long eio_write(int, const void*, unsigned long) {
  errno = EIO;
  return -1;
}

// Delete Laser Forms for New York, both kinds, while every host write
// fails: the forms go, the log's update fails and says so in a box, and
// the log is as it was. The next run finds the forms gone and repairs
// the log.
TEST_F(UpdateLog, AFailedUpdateIsReportedAndTheNextRunRepairsTheLog) {
  const std::string ext_down = std::string(1, '\0') + static_cast<char>(80);
  const std::string ext_f5 = std::string(1, '\0') + static_cast<char>(63);
  // Both options, F5; the states list starts on FD: two down to NY,
  // marked; F5; OK in the warning.
  const std::vector<std::string> run_keys = {"X",      kTab,   "X",    ext_f5, ext_down,
                                             ext_down, kEnter, ext_f5, kTab,   kEnter};
  const std::string before = log();
  platform::dos::host_calls().write = &eio_write;
  keys().assign(run_keys.begin(), run_keys.end());
  keys().push_back(kEnter);  // the box
  ASSERT_EQ(RunDeleteLaserForms(), 0);
  platform::dos::reset_host_calls();
  EXPECT_TRUE(keys().empty());
  EXPECT_FALSE(has("VELTAX/PTLS92/TXNY2001.FRM"));
  EXPECT_FALSE(has("VELTAX/PTLS92/PTNYI001.FRM"));
  EXPECT_TRUE(ever_showed("occurred in TXULUPDT:UpdatePTax (UpdatePTax)"));
  EXPECT_EQ(log(), before);

  screens().clear();
  keys().assign(run_keys.begin(), run_keys.end());
  ASSERT_EQ(RunDeleteLaserForms(), 0);
  EXPECT_TRUE(keys().empty());
  EXPECT_FALSE(ever_showed("occurred in TXULUPDT"));
  const std::string after = log();
  EXPECT_EQ(after.find("PTNY  L"), std::string::npos) << after;
  EXPECT_NE(after.find("0014  PTNY01LB"), std::string::npos) << after;
  EXPECT_NE(after.find("0031  PTCT  LB"), std::string::npos) << after;
}

}  // namespace

// The versions display reads the log as a sequential input file, shared,
// through a 4096-byte buffer; the registry records (and traces) that.
TEST_F(UpdateLog, VersionsDisplayOpensTheLogForSequentialInput) {
  lib::system::TraceBlock.TraceLevel = 1500;
  int16_t as_report = 0;
  DisplayVersions(as_report);  // the form ends on the Esc of the empty key queue
  lib::system::TraceBlock.TraceLevel = 0;
  const std::string open = "OCDOSFile:( 0)file=C:\\VELTAX\\PTAX3100;";
  std::vector<std::string> opens;  // what follows the file number
  for (const std::string& m : messages())
    if (m.rfind(open, 0) == 0) opens.push_back(m.substr(m.find(';', open.size())));
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0], ";4001; 4096");
}
