// The DOS commands the system runs without a shell: COPY, and programs
// started through the drive map with an argument vector.
#include <cerrno>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// The tests send COPY lines and program starts through the drive map, check the status number that
// comes back, and then look at the host directories behind the drives. put and get work on host
// files below C:, while c_ and d_ are the host directories of C: and D:. A status of 0 means the
// command was carried out.
class Commands : public dos_test::DosDrives {};

TEST_F(Commands, CopyForms) {
  put("START/PTFDSCTL", "master");
  put("SYS/.keep", "");
  put("LOG/PTAX2100", "log");
  fs::create_directories(c_ / "WORK");
  ASSERT_EQ(change_dir("C:\\START"), 0);
  struct Case {
    const char* command;
    const char* created;
    const char* bytes;
  };
  // The rows run in order on the same drives, so the fourth copies over the file the third made.
  // The word COPY may be left out, as in the last row, where the first word is already the source.
  const Case cases[] = {
      {" COPY ??FDSCTL C:\\SYS\\PTFDSC01", "SYS/PTFDSC01", "master"},  // wildcard source
      {"copy C:\\LOG\\PTAX2100 C:\\WORK\\PTAX2100.WS>nul", "WORK/PTAX2100.WS", "log"},
      {"COPY c:\\log\\ptax2100 C:\\WORK /Y", "WORK/PTAX2100", "log"},  // into a directory
      {"COPY C:\\LOG\\PTAX2100 C:\\WORK\\ > NUL", "WORK/PTAX2100", "log"},
      {"C:\\START\\PTFDSCTL C:\\SYS\\$(X)", "SYS/$(X)", "master"},  // a name, never a command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(copy_command(c.command), 0);
    EXPECT_EQ(get(c.created), c.bytes);
  }
  // The target is a bare root, so the file name has to come from the source.
  ASSERT_EQ(copy_command("COPY C:\\LOG\\PTAX2100 D:\\"), 0);
  EXPECT_TRUE(fs::exists(d_ / "PTAX2100"));
}

TEST_F(Commands, CopyRefusals) {
  put("A.DAT", "a");
  put("RO.DAT", "ro");
  put("DB.BTV", "db");
  put("DB.BTV-journal", "hot");
  ASSERT_EQ(set_attr("C:\\RO.DAT", kAttrReadOnly), 0);
  struct Case {
    const char* command;
    int result;
  };
  // A line whose form is refused gives 5. The other numbers come from the files: 53 for a missing
  // source, 76 for a missing directory, 70 for access denied and 68 for a drive that is not
  // mapped.
  const Case cases[] = {
      {"COPY", 5},
      {"COPY A.DAT + B.DAT C.DAT", 5},    // concatenation is not offered
      {"COPY A.DAT B.DAT > OUT.TXT", 5},  // only NUL takes the output
      {"COPY A.DAT B.DAT | MORE", 5},
      {"COPY A.DAT B.DAT /Z", 5},
      {"COPY A.DAT *.BAK", 5},
      {"COPY NONE.DAT B.DAT", 53},
      {"COPY A.DAT C:\\NOSUCH\\B.DAT", 76},
      {"COPY A.DAT A.DAT", 70},      // onto itself
      {"COPY A.DAT RO.DAT", 70},     // read-only target
      {"COPY DB.BTV COPY.BTV", 70},  // hot journal
      {"COPY A.DAT E:\\B.DAT", 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(copy_command(c.command), c.result);
  }
  // A copy onto itself must be noticed before the target is emptied, or A.DAT would lose its byte
  // here.
  EXPECT_EQ(get("A.DAT"), "a");
  EXPECT_EQ(get("RO.DAT"), "ro");
  EXPECT_FALSE(host_has("COPY.BTV"));
}

// Sets errno as a real failed write does, because the status is derived from it: EIO becomes 57.
long failing_write(int, const void*, unsigned long) {
  errno = EIO;
  return -1;
}

TEST_F(Commands, FailedCopyLeavesTheTargetAsItWas) {
  put("A.DAT", "new");
  put("B.DAT", "old");
  host_calls().write = failing_write;
  EXPECT_EQ(copy_command("COPY A.DAT B.DAT"), 57);
  reset_host_calls();
  EXPECT_EQ(get("B.DAT"), "old");
  // Only A.DAT and B.DAT may be in the directory, which makes two entries.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(c_)) ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

// Real host programs are placed in C:\BIN because their exit codes are known: true gives 0, false
// gives 1, and test gives 0 or 1 depending on its arguments.
class Programs : public dos_test::DosDrives {
 protected:
  void SetUp() override {
    DosDrives::SetUp();
    fs::create_directories(c_ / "BIN");
    fs::copy_file("/bin/true", c_ / "BIN" / "TRUE.EXE");
    // The lower-case host name, against TRUE.EXE in upper case, makes the lookup match names in
    // either case.
    fs::copy_file("/bin/false", c_ / "BIN" / "false.exe");
    fs::copy_file("/usr/bin/test", c_ / "BIN" / "TEST.COM");
    put("BIN/SCRIPT.EXE", "not a program\n");
    // With the execute bit set, the start can fail only on the content, not on the permissions.
    fs::permissions(c_ / "BIN" / "SCRIPT.EXE", fs::perms::owner_all);
  }
};

TEST_F(Programs, RunThroughTheDriveMap) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int result;
    int exit_code;
  };
  // result is the status of the start and exit_code is what the child returned. TEST compares its
  // first and third argument, so "a b;c" gives 0 only if blank and semicolon arrive inside one
  // argument.
  const Case cases[] = {
      {"C:\\BIN\\TRUE.EXE", {}, 0, 0},
      {"C:\\BIN\\TRUE", {}, 0, 0},                       // ".EXE" added
      {"c:\\bin\\false", {}, 0, 1},                      // any case; exit code handed back
      {"C:\\BIN\\TEST", {"a b;c", "=", "a b;c"}, 0, 0},  // ".COM"; arguments verbatim
      {"C:\\BIN\\TEST", {"$(x)", "=", "y"}, 0, 1},       // no shell expands anything
      {"C:\\BIN\\NONE.EXE", {}, 53, 0},
      {"C:\\BIN", {}, 53, 0},
      {"C:\\BIN\\SCRIPT.EXE", {}, 70, 0},  // not a program file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    int code = -1;
    EXPECT_EQ(run_program(c.program, c.args, code), c.result);
    // When nothing ran there is no child's exit code to compare, so exit_code is not looked at in
    // those rows.
    if (c.result == 0) {
      EXPECT_EQ(code, c.exit_code);
    }
  }
}

TEST_F(Programs, CommandLinesRunWithoutAShell) {
  put("A.DAT", "a");
  struct Case {
    const char* line;
    int result;
    int exit_code;
  };
  // Here the exit code is checked in every row, also for refused lines. A COPY that fails has no
  // child, yet gives 1 beside its status 53, while a program that is not found leaves 0.
  const Case cases[] = {
      {"C:\\BIN\\TRUE", 0, 0},
      {"c:\\bin\\test abc = abc >nul", 0, 0},  // output to NUL is dropped
      {"C:\\BIN\\TEST abc = xyz", 0, 1},
      {"C:\\BIN\\TEST $HOME;`x` = $HOME;`x`", 0, 0},  // words go through verbatim
      {"copy A.DAT B.DAT > nul", 0, 0},
      {"COPY NONE.DAT B.DAT", 53, 1},
      {"C:\\BIN\\TRUE | C:\\BIN\\FALSE", 5, 0},  // no pipes
      {"C:\\BIN\\TRUE > OUT.TXT", 5, 0},         // no redirection to files
      {"C:\\BIN\\TRUE < A.DAT", 5, 0},
      {"NOPROG", 53, 0},
      {"   ", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting from -1 shows that run_command sets the code even when it starts nothing.
    int code = -1;
    EXPECT_EQ(run_command(c.line, code), c.result);
    EXPECT_EQ(code, c.exit_code);
  }
  // B.DAT comes from the copy row; OUT.TXT must not exist, since a refused redirection may not
  // create its file first.
  EXPECT_EQ(get("B.DAT"), "a");
  EXPECT_FALSE(host_has("OUT.TXT"));
}

TEST_F(Programs, ChildInheritsDrivesAndCurrentDirectory) {
  put("DATA/HERE.DAT", "");
  ASSERT_EQ(change_dir("C:\\DATA"), 0);
  const std::vector<std::string> env = child_environment();
  // The "=" in the prefix keeps a name from matching a longer one. For TXCURDIR, 8 + 1 characters
  // are cut off, leaving C:\DATA; "(unset)" tells a missing variable from an empty one.
  auto value = [&env](const std::string& name) {
    for (const std::string& e : env) {
      if (e.rfind(name + "=", 0) == 0) return e.substr(name.size() + 1);
    }
    return std::string("(unset)");
  };
  EXPECT_EQ(value("TXCURDIR"), "C:\\DATA");
  const std::string drives = value("TXDRIVES");
  EXPECT_NE(drives.find("R=" + (root_ / "r").string() + ",remote"), std::string::npos);
  EXPECT_NE(drives.find(",notready"), std::string::npos);
}

TEST_F(Programs, ChildStartsInTheCurrentDirectory) {
  put("DATA/HERE.DAT", "");
  ASSERT_EQ(change_dir("C:\\DATA"), 0);
  int code = -1;
  // HERE.DAT is passed on as it stands, so the host program finds it only if its own working
  // directory is the host directory of C:\DATA.
  ASSERT_EQ(run_program("C:\\BIN\\TEST", {"-f", "HERE.DAT"}, code), 0);
  EXPECT_EQ(code, 0);
}

// The terminal goes to the child and comes back: suspend before the start,
// resume after it, also when the program file cannot be executed.
std::vector<std::string> g_hand_over;
// Both hooks append to the one list, so a test sees the order of the calls as well as their
// number.
void note_suspend() noexcept {
  g_hand_over.push_back("suspend");
}
void note_resume() noexcept {
  g_hand_over.push_back("resume");
}

TEST_F(Programs, TerminalHandedToTheChildAndTakenBack) {
  put("BIN/NOEXEC.EXE", "not a program");
  // Without any execute bit even root cannot start the file, so it is found but its start fails.
  fs::permissions(c_ / "BIN" / "NOEXEC.EXE", fs::perms::owner_read | fs::perms::owner_write);
  set_terminal_hand_over(note_suspend, note_resume);
  struct Case {
    const char* program;
    int result;
    std::vector<std::string> calls;
  };
  // TEST without arguments exits with 1, but the status is still 0 because the start itself
  // succeeded.
  const Case cases[] = {
      {"C:\\BIN\\TEST", 0, {"suspend", "resume"}},
      {"C:\\BIN\\NOEXEC", 70, {"suspend", "resume"}},  // the start fails: a status, repainted
      {"C:\\BIN\\MISSING", 53, {}},                    // nothing to start: the screen stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    g_hand_over.clear();
    int code = -1;
    EXPECT_EQ(run_program(c.program, {}, code), c.result);
    EXPECT_EQ(g_hand_over, c.calls);
  }
  // No hook stays installed after this, so later tests run without them.
  set_terminal_hand_over(nullptr, note_resume);  // half a pair removes it
  g_hand_over.clear();
  int code = -1;
  EXPECT_EQ(run_program("C:\\BIN\\TEST", {}, code), 0);
  EXPECT_TRUE(g_hand_over.empty());
}

}  // namespace
