// NETPRIM as a program: the requests it makes of the NetWare shell, read
// from the journal of calls.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs NETPRIM with the shell's connections (nullptr: no shell); the
// exit status comes back in status.
std::string run_netprim(const char* connections, int& status) {
  const fs::path journal = fs::path(std::getenv("TX_TEST_TMP")) / "netprim.journal";
  fs::remove(journal);
  setenv("TXNETJOURNAL", journal.c_str(), 1);
  if (connections)
    setenv("TXNETWARE", connections, 1);
  else
    unsetenv("TXNETWARE");
  char path[] = NETPRIM_PATH;
  char* argv[] = {path, nullptr};
  pid_t pid = 0;
  status = -1;
  if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return "(not started)";
  waitpid(pid, &status, 0);
  std::ifstream in(journal);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Netprim, MakesTheDefaultConnectionPrimaryWhenThereIsNone) {
  struct Case {
    const char* connections;
    const char* journal;
  };
  const Case cases[] = {
      {"primary=0,default=3", "F005\nF002\nF004 3\n"},  // none: the default becomes primary
      {"primary=2,default=3", "F005\n"},                // one set already: left alone
      {"primary=8", "F005\n"},
      {"default=1", "F005\nF002\nF004 1\n"},
      {nullptr, "F005\nF002\nF004 0\n"},  // no shell: DOS answers 0, the requests are made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connections ? c.connections : "(no shell)");
    int status = 0;
    EXPECT_EQ(run_netprim(c.connections, status), c.journal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Bad settings stop the program before it calls the shell: exit code 1,
// the start check's message, an empty journal.
TEST(Netprim, ChecksItsSettingsFirst) {
  const fs::path tmp = std::getenv("TX_TEST_TMP");
  struct Case {
    const char* rule;
    const char* wsid;  // nullptr: unset
    std::string drives;
    int status;
    const char* journal;
  };
  const Case cases[] = {
      {"a three-letter id", "ABC", "", 1, ""},
      {"the masters' suffix", "TL", "", 1, ""},
      {"a missing drive folder", "01", "C=" + (tmp / "netprim-none").string(), 1, ""},
      {"an unreadable map", "01", "C", 1, ""},
      {"no id: a single workstation", nullptr, "C=" + tmp.string(), 0, "F005\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    if (c.wsid)
      setenv("WSID", c.wsid, 1);
    else
      unsetenv("WSID");
    if (c.drives.empty())
      unsetenv("TXDRIVES");
    else
      setenv("TXDRIVES", c.drives.c_str(), 1);
    int status = 0;
    EXPECT_EQ(run_netprim("primary=2", status), c.journal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
  }
  unsetenv("WSID");
  unsetenv("TXDRIVES");
}

}  // namespace
