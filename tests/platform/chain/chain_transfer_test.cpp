// Transfer of control: the hand-over to a real program, and the names and
// files that are refused without anything being run.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/chain/chain.h"
#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Drive C: of the fixture holds:
//   \PROG\SECOND.EXE    the receiver program
//   \PROG\SECOND        the same program without a program-file extension
//   \PROG\GARBAGE.EXE   executable bits, but no program inside
//   \PROG\NOEXEC.EXE    the receiver without execute bits
//   \PROG\DIR.EXE       a directory
// and the receiver also lies beside the drive's root, as OUTSIDE.EXE.
class ChainTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    root_ = fs::path(tmp) / "transfer" / "c";
    fs::remove_all(root_.parent_path());
    fs::create_directories(root_ / "PROG" / "DIR.EXE");
    install(CHAIN_RECEIVER, "SECOND.EXE", fs::perms::owner_all);
    install(CHAIN_RECEIVER, "SECOND", fs::perms::owner_all);
    install(CHAIN_RECEIVER, "NOEXEC.EXE", fs::perms::owner_read | fs::perms::owner_write);
    fs::copy_file(CHAIN_RECEIVER, root_.parent_path() / "OUTSIDE.EXE");
    std::ofstream(root_ / "PROG" / "GARBAGE.EXE") << "not a program\n";
    fs::permissions(root_ / "PROG" / "GARBAGE.EXE", fs::perms::owner_all);
    ASSERT_EQ(platform::dos::set_drive_map("C=" + root_.string()), 0);
    unsetenv(platform::chain::kFdSetting);
  }

  void install(const fs::path& from, const std::string& name, fs::perms perms) {
    fs::copy_file(from, root_ / "PROG" / name, fs::copy_options::overwrite_existing);
    fs::permissions(root_ / "PROG" / name, perms);
  }

  fs::path root_;
};

int open_descriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++count;
    closedir(d);
  }
  return count;
}

std::map<std::string, std::string> read_info(const fs::path& file) {
  std::map<std::string, std::string> info;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) info[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return info;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Forks; the child moves to C:\PROG and transfers to program. Returns the
// child's exit status (100 + the error when the transfer came back).
int hand_over(const std::string& program, const std::vector<std::string>& members,
              const fs::path& out) {
  pid_t pid = fork();
  if (pid == 0) {
    if (platform::dos::change_dir("C:\\PROG") != 0) _exit(99);
    setenv("TX_CHAIN_TEST_KEEP", "inherited", 1);
    setenv("TX_CHAIN_TEST_MEMBERS", std::to_string(members.size()).c_str(), 1);
    int rc = platform::chain::transfer(program, members, {out.string()});
    _exit(100 + rc);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ChainTransfer, NextProgramReceivesTheBlockByteForByte) {
  const std::vector<std::string> members = {
      std::string(2990, ' ') + "\0\0\0\0\0"s + "\x01\xFE\0\r\n"s,
      "\x03\x00"s,
      "PTFDSC01",
      "",
      "C:\\VELTAX\\TXPG92\\TXSYMENU.EXE",
      std::string(1, '\0')};
  // The full DOS name, and a name found in the current directory.
  const char* names[] = {"C:\\PROG\\SECOND.EXE", "second.exe"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    fs::path out = root_.parent_path() / "received";
    fs::remove(out);
    ASSERT_EQ(hand_over(name, members, out), 0);
    EXPECT_EQ(read_bytes(out), platform::chain::encode(members));
    auto info = read_info(out.string() + ".info");
    EXPECT_EQ(info["rc"], "0") << info["error"];
    EXPECT_EQ(info["argv0"], "C:\\PROG\\SECOND.EXE");
    EXPECT_EQ(info["args"], "1");
    EXPECT_EQ(info["fd_after"], "<unset>");
    EXPECT_EQ(info["fd_closed"], "yes");
    EXPECT_EQ(info["seals"], std::to_string(platform::chain::kBlockSeals));
    EXPECT_EQ(info["TXCURDIR"], "C:\\PROG");
    EXPECT_EQ(info["TXDRIVES"], "C=" + root_.string());
    EXPECT_EQ(info["KEEP"], "inherited");
  }
}

TEST_F(ChainTransfer, NextProgramCanReadTheDriveMapItGets) {
  // A drive mapped to the host's "/" must come out as "/", not as nothing.
  ASSERT_EQ(platform::dos::set_drive_map("C=" + root_.string() + ";H=/,remote"), 0);
  fs::path out = root_.parent_path() / "received";
  ASSERT_EQ(hand_over("C:\\PROG\\SECOND.EXE", {"x"}, out), 0);
  auto info = read_info(out.string() + ".info");
  EXPECT_EQ(info["TXDRIVES"], "C=" + root_.string() + ";H=/,remote");
  ASSERT_EQ(platform::dos::set_drive_map(info["TXDRIVES"]), 0);
  ASSERT_NE(platform::dos::find_drive('H'), nullptr);
  EXPECT_TRUE(platform::dos::find_drive('H')->remote);
}

TEST_F(ChainTransfer, RefusedOrFailedStartComesBackAndTheProcessGoesOn) {
  struct Case {
    std::string program;
    int rc;
  };
  const Case cases[] = {
      {"C:\\PROG\\MISSING.EXE", 53},  // no such file
      {"1", 53},                      // what a program started from DOS leaves
      {"", 53},
      {"/bin/true", 53},  // host paths never reach exec
      {"/usr/bin/x", 53},
      {"~/SECOND.EXE", 53},
      {"C:\\PROG\\SECOND", 53},          // no program-file extension
      {"C:\\PROG\\DIR.EXE", 53},         // a directory
      {"Z:\\SECOND.EXE", 53},            // unmapped drive
      {"C:\\..\\OUTSIDE.EXE", 53},       // never above the drive's root
      {"C:\\PROG\\SECOND.EXE\0X"s, 53},  // a NUL never cuts a name short
      {"C:\\PROG\\NOEXEC.EXE", 70},      // no execute bit
      {"C:\\PROG\\GARBAGE.EXE", 70},     // exec itself fails
  };
  (void)platform::dos::file_exists("C:\\PROG\\SECOND.EXE");  // the drive's root is kept open
  const int fds_before = open_descriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(platform::chain::transfer(c.program, {"block"}), c.rc);
    EXPECT_EQ(std::getenv(platform::chain::kFdSetting), nullptr);
    EXPECT_EQ(open_descriptors(), fds_before);  // the memory file is not left open
  }
}

}  // namespace
