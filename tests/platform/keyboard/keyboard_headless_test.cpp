// keyboard_headless_test.cpp: a whole headless run, in a child process
// (the settings are read once per process): keys from the script, the
// clock, the dumps at each wait, and the end of the run when the script is
// used up, cannot be read, or there is neither terminal nor script.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/key_script.h"
#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"

namespace platform::keyboard {
namespace {

namespace video = platform::video;

std::string scratch(const std::string& name) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ChildRun {
  int exit_code = -1;
  std::string err;   // the child's stderr
  std::string dump;  // the dump file
};

// Runs body in a child with the key script (none when script is null) and
// no terminal. body returns a failure number, or ends the run itself.
// keys_path names another file as the script (script is then not written).
ChildRun run_child(const char* name, const char* script, const std::function<int()>& body,
                   const std::string& keys_path = "") {
  std::string keys = keys_path.empty() ? scratch(std::string(name) + ".keys") : keys_path;
  std::string dump = scratch(std::string(name) + ".dump");
  std::string err = scratch(std::string(name) + ".err");
  std::remove(dump.c_str());
  if (script != nullptr && keys_path.empty()) write_file(keys, script);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    if (script != nullptr)
      setenv("TXKEYS", keys.c_str(), 1);
    else
      unsetenv("TXKEYS");
    setenv("TXSCREENDUMP", dump.c_str(), 1);
    unsetenv("TXVIDEO");
    std::exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = read_file(err);
  r.dump = read_file(dump);
  return r;
}

TEST(KeyboardHeadless, KeysDumpsAndTheEndOfTheScript) {
  ChildRun r = run_child("run", "\"A\" {Ahead} {F1} {Wait 2} \"\xc3\xa9\"", [] {
    if (video::start() != 0) return 10;
    const char hello[] = "HELLO\xcd";  // with a CP437 double line
    for (int i = 0; i < 6; ++i) video::cells()[i * 2] = static_cast<uint8_t>(hello[i]);
    video::cells()[1] = 0x1F;
    video::set_cursor(2, 3);
    video::set_cursor_visible(false);
    video::beep();
    video::set_border_colour(1);
    if (time_of_day() != 32400.0) return 11;
    if (key_pending()) return 12;  // "A" waits for a blocking read
    if (wait_key() != "A") return 13;
    if (!key_pending() || read_key() != extended_key(59)) return 14;
    if (read_key() != "") return 15;
    if (wait_key() != "\x82") return 16;
    // Four polls of 10 ms (each read_key polls) and the pause of 2 s.
    if (monotonic_ms() != 2040) return 17;
    (void)wait_key();  // used up: the run ends here
    return 18;
  });
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("key script is used up after 3 key(s)"), std::string::npos) << r.err;
  std::string first =
      std::string("==== 1 wait\nrows 25 cursor 2,3 hidden beeps 1 border 1 mode 3\n") +
      "HELLO\xe2\x95\x90" + std::string(74, ' ') + "\n";
  EXPECT_EQ(r.dump.compare(0, first.size(), first), 0) << r.dump.substr(0, 300);
  std::string attr_row = "1F";
  for (int i = 1; i < 80; ++i) attr_row += "07";
  EXPECT_NE(r.dump.find("---- attributes\n" + attr_row + "\n"), std::string::npos);
  EXPECT_NE(r.dump.find("==== 2 wait\n"), std::string::npos);
  EXPECT_NE(r.dump.find("==== 4 keys used up\n"), std::string::npos);
  EXPECT_NE(r.dump.find("==== 5 exit\n"), std::string::npos);
  // Each dump: header, state line, 25 text rows, the mark, 25 attribute rows.
  size_t second = r.dump.find("==== 2 wait\n");
  std::string one = r.dump.substr(0, second);
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 2 + 25 + 1 + 25);
}

TEST(KeyboardHeadless, RowsFromTheSettingShapeTheDump) {
  ChildRun r = run_child("rows", "\"q\"", [] {
    setenv("TXVIDEO", "rows=50", 1);
    if (video::start() != 0) return 10;
    if (video::terminal_rows() != 50 || video::ioctl_rows() != 50) return 11;
    video::set_rows(50);
    if (video::cells_size() != 50u * 160u) return 12;
    if (wait_key() != "q") return 13;
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.dump.compare(0, 24, "==== 1 wait\nrows 50 curs"), 0);
}

TEST(KeyboardHeadless, RunsEndWithoutKeysOrTerminal) {
  struct Case {
    const char* name;
    const char* script;  // null: no script at all
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", 3, "used up after 0 key(s)"},
      {"bad", "\"a\"\n{Nonsense}", 3, "line 2: unknown key {nonsense}"},
      {"none", nullptr, 1, "needs a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildRun r = run_child(c.name, c.script, [] {
      (void)wait_key();
      return 20;
    });
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// TXKEYS names only a regular file of at most 1 MiB: a FIFO would hang
// the start and a device never end. Each is refused with a message.
TEST(KeyboardHeadless, ScriptsThatAreNoSmallRegularFileAreRefused) {
  const std::string fifo = scratch("script.fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = scratch("big.keys");
  write_file(big, std::string(kMaxScriptBytes, ' ') + "{Enter}");
  const std::string limit = scratch("limit.keys");
  write_file(limit, std::string(kMaxScriptBytes - 7, ' ') + "{Enter}");
  struct Case {
    const char* name;
    std::string path;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {"fifo", fifo, 3, "must be a regular file"},
      {"device", "/dev/zero", 3, "must be a regular file"},
      {"directory", scratch(""), 3, "must be a regular file"},
      {"missing", scratch("missing.keys"), 3, "cannot read the key script"},
      {"too large", big, 3, "larger than 1048576 bytes"},
      {"at the limit", limit, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildRun r = run_child(
        c.name, "", [] { return wait_key() == "\r" ? 0 : 20; }, c.path);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  std::remove(fifo.c_str());
}

// A dump file that cannot be written stops the start with a message,
// instead of a run whose dumps are silently lost.
TEST(KeyboardHeadless, AnUnwritableScreenDumpStopsTheStart) {
  for (const std::string& dump : {scratch("no-such-dir/run.dump"), scratch("")}) {
    SCOPED_TRACE(dump);
    ChildRun r = run_child("nodump", "{Enter}", [&dump] {
      setenv("TXSCREENDUMP", dump.c_str(), 1);
      if (video::start() == 0) return 20;
      return 1;
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("TXSCREENDUMP: cannot write the screen dump \"" + dump + "\""),
              std::string::npos)
        << r.err;
  }
}

// A dump shows the screen, taxpayer numbers included: a dump file made
// again during the run (removed after the start) is the owner's only too,
// whatever the umask lets others have.
TEST(KeyboardHeadless, ADumpFileMadeAgainDuringTheRunIsTheOwnersOnly) {
  const std::string dump = scratch("again.dump");
  ChildRun r = run_child("again", "\"a\" \"b\"", [&dump] {
    umask(022);
    if (video::start() != 0) return 10;
    if (wait_key() != "a") return 11;
    if (std::remove(dump.c_str()) != 0) return 12;
    if (wait_key() != "b") return 13;  // this wait's dump makes the file again
    struct stat st {};
    if (stat(dump.c_str(), &st) != 0) return 14;
    if ((st.st_mode & 077) != 0) return 15;
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.dump.find("==== 2 wait\n"), std::string::npos);
}

TEST(KeyboardHeadless, PollingForAKeyThatWillNotComeEndsTheRun) {
  ChildRun r = run_child("polled", "{Ahead} \"a\"", [] {
    while (read_key() != "a") {
    }
    while (read_key().empty()) {  // no time limit, and no key left
    }
    return 20;
  });
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("used up after 1 key(s)"), std::string::npos) << r.err;
}

TEST(KeyboardHeadless, StartSaysWhenThereIsNoScreen) {
  ChildRun r = run_child("nostart", nullptr, [] { return video::start(); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("This program needs a terminal (or a key script named by TXKEYS)."),
            std::string::npos);
}

TEST(KeyboardHeadless, PollingLoopsOnTheClockEnd) {
  // The banner's wait: poll for a key until three seconds have passed.
  ChildRun r = run_child("banner", "{Enter}", [] {
    double start = time_of_day();
    while (read_key().empty() && time_of_day() - start < 3.0) {
    }
    if (wait_key() != "\r") return 10;
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace platform::keyboard
