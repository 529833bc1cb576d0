// Tests of TXSCREEN on a small installation: a drive holding the
// workstation control file PTFDSC01 in its current directory. Only field
// 2 may change, and only when it holds no display type from 1 to 7.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecordBytes = 3000;
constexpr size_t kField2 = 10;  // byte offset of field 2

struct RunResult {
  int status = -1;
  std::string out;
};

// Runs TXSCREEN with exactly the environment env; no shell.
RunResult run_with(const fs::path& dir, std::vector<std::string> env) {
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = TXSCREEN_PATH;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  RunResult run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  run.out = ss.str();
  return run;
}

// Runs TXSCREEN with the drive map on dir and the given adapter answers.
RunResult run_txscreen(const fs::path& dir, const std::string& video) {
  return run_with(dir, {"TXDRIVES=C=" + dir.string(), "TXCURDIR=C:\\", "WSID=01",
                        "TXVIDEO=" + video, "PATH=/usr/bin:/bin"});
}

// A record in which every byte tells its position (NULs included), with
// field 2 as given.
std::string record_with_field2(const std::string& field2) {
  std::string record(kRecordBytes, '\0');
  for (size_t i = 0; i < kRecordBytes; ++i) record[i] = static_cast<char>((i * 7 + 3) % 256);
  record.replace(kField2, 10, field2);
  return record;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path scratch(const std::string& name) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  fs::path dir = fs::path(tmp != nullptr ? tmp : "/tmp") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(TxScreen, WritesTheDisplayTypeOnlyWhenMissing) {
  struct Case {
    const char* rule;
    std::string field2;
    const char* video;
    std::string after;  // field 2 afterwards
  };
  const Case cases[] = {
      {"a colour type stays", "   3      ", "mono", "   3      "},
      {"4 and 6 lie in the range", "ABC4EFGHIJ", "mono", "ABC4EFGHIJ"},
      {"6 stays", "   6X     ", "colour", "   6X     "},
      {"blank: detected colour", "          ", "colour", "   3      "},
      {"VGA in a colour mode gives 3", "   0      ", "colour rows=50", "   3      "},
      {"EGA gives 3", "   8      ", "ega", "   3      "},
      {"monochrome adapter", "ABC0EFGHIJ", "mono", "ABC1EFGHIJ"},
      {"colour adapter in mode 7", "ABC9EFGHIJ", "colour mode=7", "ABC1EFGHIJ"},
      {"black-and-white mode 2", "xyz8      ", "colour mode=2", "xyz2      "},
      {"black-and-white mode 0", "xyzQ      ", "cga mode=0", "xyz2      "},
      {"NULs stay NULs", std::string(10, '\0'), "colour",
       std::string(3, '\0') + "3" + std::string(6, '\0')},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    fs::path dir = scratch("case" + std::to_string(n++));
    std::string before = record_with_field2(c.field2);
    { std::ofstream(dir / "PTFDSC01", std::ios::binary) << before; }
    RunResult run = run_txscreen(dir, c.video);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");  // shows nothing
    std::string after = read_file(dir / "PTFDSC01");
    ASSERT_EQ(after.size(), kRecordBytes);
    EXPECT_EQ(after.substr(kField2, 10), c.after);
    EXPECT_EQ(after.substr(0, kField2), before.substr(0, kField2));
    EXPECT_EQ(after.substr(kField2 + 10), before.substr(kField2 + 10));  // the other 2990 bytes
  }
}

TEST(TxScreen, OutsideTheSystemDirectoryWritesNothing) {
  fs::path dir = scratch("nofile");
  { std::ofstream(dir / "README.TXT") << "x"; }
  RunResult run = run_txscreen(dir, "colour");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"README.TXT"});
}

// Bad settings stop the program before it reads or writes anything, with
// the start check's message and exit code 1; a good single-workstation
// set-up (no WSID) works on "PTFDSC".
TEST(TxScreen, ChecksItsSettingsFirst) {
  struct Case {
    const char* rule;
    std::vector<std::string> env;  // besides PATH and TXVIDEO; "@" is the drive's folder
    int status;
    const char* says;     // a piece of stderr
    const char* changed;  // the control file whose field 2 is written, or ""
  };
  const Case cases[] = {
      {"a three-letter id", {"TXDRIVES=C=@", "TXCURDIR=C:\\", "WSID=ABC"}, 1, "WSID", ""},
      {"the masters' suffix", {"TXDRIVES=C=@", "TXCURDIR=C:\\", "WSID=TL"}, 1, "WSID", ""},
      {"a wildcard id", {"TXDRIVES=C=@", "TXCURDIR=C:\\", "WSID=?"}, 1, "WSID", ""},
      {"an unreadable map", {"TXDRIVES=C", "WSID=01"}, 1, "TXDRIVES", ""},
      {"a missing drive folder", {"TXDRIVES=C=@/none", "WSID=01"}, 1, "@/none", ""},
      {"a missing start directory",
       {"TXDRIVES=C=@", "TXCURDIR=C:\\NOSUCH", "WSID=01"},
       1,
       "TXCURDIR",
       ""},
      {"an unmapped start drive", {"TXDRIVES=C=@", "TXCURDIR=Q:\\", "WSID=01"}, 1, "TXCURDIR", ""},
      {"no id: a single workstation", {"TXDRIVES=C=@", "TXCURDIR=C:\\"}, 0, "", "PTFDSC"},
      {"an empty id", {"TXDRIVES=C=@", "WSID="}, 0, "", "PTFDSC"},
      {"good", {"TXDRIVES=C=@", "TXCURDIR=C:\\", "WSID=01"}, 0, "", "PTFDSC01"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    fs::path dir = scratch("settings" + std::to_string(n++));
    const std::string before = record_with_field2("          ");
    for (const char* name : {"PTFDSC", "PTFDSC01", "PTFDSCAB"}) {
      std::ofstream(dir / name, std::ios::binary) << before;
    }
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TXVIDEO=colour"};
    for (std::string e : c.env) {
      if (const size_t at = e.find('@'); at != std::string::npos) e.replace(at, 1, dir.string());
      env.push_back(e);
    }
    RunResult run = run_with(dir, env);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.out, "");
    } else {
      std::string says = c.says;
      if (const size_t at = says.find('@'); at != std::string::npos)
        says.replace(at, 1, dir.string());
      EXPECT_NE(run.out.find(says), std::string::npos) << run.out;
    }
    for (const char* name : {"PTFDSC", "PTFDSC01", "PTFDSCAB"}) {
      SCOPED_TRACE(name);
      const std::string after = read_file(dir / name);
      EXPECT_EQ(after.substr(kField2, 10),
                std::string(name) == c.changed ? "   3      " : "          ");
    }
  }
}

TEST(TxScreen, AnUnreadableControlFileEndsOnTheBriefFatalScreen) {
  fs::path dir = scratch("short");
  std::string damaged(2000, ' ');  // a record cut short
  { std::ofstream(dir / "PTFDSC01", std::ios::binary) << damaged; }
  RunResult run = run_txscreen(dir, "colour");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("ERROR PROCESSING SYSTEM CONTROL PTFDSC01/"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("PROGRAM EXCEPTION"), std::string::npos) << run.out;
  EXPECT_EQ(read_file(dir / "PTFDSC01"), damaged);  // nothing written
}

}  // namespace
