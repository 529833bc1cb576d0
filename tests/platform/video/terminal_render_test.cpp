// terminal_render_test.cpp: the terminal renderer on a pseudo-terminal:
// the bytes it sends hold the PC glyphs as UTF-8 and the colours of the
// terminal type, never a raw control code; a second flush sends only what
// changed; a terminal smaller than 80 x 25 is refused with a message;
// every way out (an end without stop, a crash, a signal) and a child
// process get the terminal back.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/video/video.h"

namespace platform::video {
namespace {

// Runs body in a child on a new pseudo-terminal of cols x lines with TERM
// set; returns everything the child wrote and its exit code.
std::string run_on_pty(const char* term, int cols, int lines, const std::function<int()>& body,
                       int& exit_code) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(lines);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", term, 1);
    unsetenv("TXKEYS");
    unsetenv("TXVIDEO");
    int rc = body();
    std::fflush(nullptr);
    _exit(rc);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has gone
    out.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return out;
}

// True when one of the SGR sequences (Esc [ ... m) in out sets param.
bool sets_sgr(const std::string& out, const std::string& param) {
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    size_t m = out.find_first_not_of("0123456789;", at + 2);
    if (m == std::string::npos || out[m] != 'm') continue;
    std::string params = ";" + out.substr(at + 2, m - at - 2) + ";";
    if (params.find(";" + param + ";") != std::string::npos) return true;
  }
  return false;
}

void put(int row, int col, uint8_t ch, uint8_t attr) {
  size_t off = static_cast<size_t>(row - 1) * 160 + static_cast<size_t>(col - 1) * 2;
  cells()[off] = ch;
  cells()[off + 1] = attr;
}

// Draws glyphs 1-6 and a frame piece on row 1, the last cell of row 25,
// flushes, marks the output, changes one cell, flushes and marks again.
int draw_and_change() {
  if (start() != 0) return 10;
  for (int i = 1; i <= 6; ++i) put(1, i, static_cast<uint8_t>(i), 0x1E);  // yellow on blue
  put(1, 10, 0xCD, 0x8C);                                                 // blinking bright red
  put(25, 80, 0xB1, 0x07);                                                // the bottom-right cell
  set_cursor_visible(false);
  flush();
  std::fputs("<<MARK>>", stdout);
  std::fflush(stdout);
  put(5, 5, 0xDB, 0x07);
  set_cursor(10, 20);
  set_cursor_visible(true);
  flush();
  std::fputs("<<END>>", stdout);
  std::fflush(stdout);
  stop();
  return 0;
}

TEST(TerminalRender, GlyphsColoursAndChangedCells) {
  struct Case {
    const char* term;
    const char* colour;  // the SGR of the foreground as the terminal type sets it
  };
  const Case cases[] = {
      {"xterm-256color", "93"},  // 16 colours: bright yellow itself
      {"xterm", "33"},           // 8 colours: yellow, and bold for bright
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    int exit_code = -1;
    std::string out = run_on_pty(c.term, 100, 30, draw_and_change, exit_code);
    ASSERT_EQ(exit_code, 0);
    size_t mark = out.find("<<MARK>>");
    size_t end = out.find("<<END>>");
    ASSERT_NE(mark, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string full = out.substr(0, mark);
    std::string change = out.substr(mark + 8, end - mark - 8);
    for (const char* glyph : {"☺", "☻", "♥", "♦", "♣", "♠", "═", "▒"})
      EXPECT_NE(full.find(glyph), std::string::npos) << glyph;
    EXPECT_TRUE(sets_sgr(full, c.colour));
    EXPECT_TRUE(sets_sgr(full, "44"));                                  // blue background
    EXPECT_TRUE(sets_sgr(full, "5"));                                   // blink
    EXPECT_EQ(sets_sgr(full, "1"), std::strcmp(c.term, "xterm") == 0);  // bold only for 8 colours
    for (char ctl : {'\x01', '\x02', '\x03', '\x04', '\x05', '\x06'})
      EXPECT_EQ(out.find(ctl), std::string::npos) << int(ctl);
    EXPECT_NE(change.find("█"), std::string::npos);
    EXPECT_EQ(change.find("☺"), std::string::npos);  // unchanged cells are not sent again
    EXPECT_LT(change.size(), 100u) << testing::PrintToString(change);
    // The cursor: hidden for the first flush, then shown at row 10, column 20.
    EXPECT_NE(full.find("\x1b[?25l"), std::string::npos);
    EXPECT_NE(change.find("\x1b[10;20H"), std::string::npos) << testing::PrintToString(change);
    EXPECT_NE(change.find("\x1b[?25h"), std::string::npos);
  }
}

TEST(TerminalRender, ATerminalWithoutColoursIsAMonochromeAdapter) {
  int exit_code = -1;
  std::string out = run_on_pty(
      "vt100", 80, 25,
      [] {
        if (start() != 0) return 10;
        if (((equipment_word() >> 4) & 3) != 3 || bios_video_mode() != 7) return 11;
        put(1, 1, 'R', 0x70);  // reverse video
        put(1, 3, 'B', 0x0F);  // bright
        flush();
        stop();
        return 0;
      },
      exit_code);
  ASSERT_EQ(exit_code, 0);
  EXPECT_TRUE(sets_sgr(out, "7")) << testing::PrintToString(out);
  EXPECT_TRUE(sets_sgr(out, "1"));
  EXPECT_FALSE(sets_sgr(out, "30") || sets_sgr(out, "47"));  // no colours sent
}

TEST(TerminalRender, TooSmallATerminalIsRefused) {
  int exit_code = -1;
  std::string out = run_on_pty(
      "xterm-256color", 79, 30, [] { return start(); }, exit_code);
  EXPECT_EQ(exit_code, 1);
  EXPECT_NE(out.find("needs at least 80 columns and 25 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("79 columns and 30 rows"), std::string::npos);
}

TEST(TerminalRender, ChildProcessesGetTheTerminalAndTheScreenComesBack) {
  int exit_code = -1;
  std::string out = run_on_pty(
      "xterm-256color", 80, 25,
      [] {
        if (start() != 0) return 10;
        put(2, 2, 0x03, 0x07);
        flush();
        std::fputs("<<SUSPEND>>", stdout);
        std::fflush(stdout);
        suspend();
        std::fputs("<<CHILD>>", stdout);  // what a child process would write
        std::fflush(stdout);
        resume();
        std::fputs("<<BACK>>", stdout);
        std::fflush(stdout);
        stop();
        return 0;
      },
      exit_code);
  ASSERT_EQ(exit_code, 0);
  size_t s = out.find("<<SUSPEND>>"), c = out.find("<<CHILD>>"), b = out.find("<<BACK>>");
  ASSERT_TRUE(s != std::string::npos && c != std::string::npos && b != std::string::npos);
  std::string given_back = out.substr(s, c - s);
  std::string taken_again = out.substr(c, b - c);
  EXPECT_NE(given_back.find("\x1b[?1049l"), std::string::npos);  // normal screen for the child
  EXPECT_NE(taken_again.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(taken_again.find("♥"), std::string::npos);  // every cell drawn again
}

TEST(TerminalRender, TheTerminalIsGivenBackOnASignal) {
  int exit_code = -1;
  std::string out = run_on_pty(
      "xterm-256color", 80, 25,
      [] {
        if (start() != 0) return 10;
        flush();
        std::fputs("<<KILL>>", stdout);
        std::fflush(stdout);
        std::raise(SIGTERM);
        return 11;
      },
      exit_code);
  EXPECT_EQ(exit_code, 128 + SIGTERM);
  size_t kill = out.find("<<KILL>>");
  ASSERT_NE(kill, std::string::npos);
  // After the signal: the alternate screen is left and the cursor shown.
  std::string after = out.substr(kill);
  EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << testing::PrintToString(after);
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos);
}

TEST(TerminalRender, EveryWayOutGivesTheTerminalBack) {
  static constexpr int kEnd = -1, kAbort = -2;
  struct Case {
    const char* name;
    int how;  // kEnd: exit() without stop(); kAbort: abort(); else the signal raised
    int exit_code;
  };
  const Case cases[] = {
      {"an end without stop", kEnd, 4},            // an error exit: atexit
      {"a crash (abort)", kAbort, 128 + SIGABRT},  // the crash handler
      {"Ctrl-C", SIGINT, 128 + SIGINT},            // the signal handlers
      {"a hang-up", SIGHUP, 128 + SIGHUP},         // the terminal went away
      {"Ctrl-\\", SIGQUIT, 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static int how = 0;
    how = c.how;
    int exit_code = -1;
    std::string out = run_on_pty(
        "xterm-256color", 80, 25,
        [] {
          rlimit no_core{0, 0};
          setrlimit(RLIMIT_CORE, &no_core);
          if (start() != 0) return 10;
          put(1, 1, 0x03, 0x07);
          set_cursor_visible(false);  // the way out must show it again
          flush();
          std::fputs("<<OUT>>", stdout);
          std::fflush(stdout);
          if (how == kEnd) std::exit(4);
          if (how == kAbort) std::abort();
          std::raise(how);
          return 11;
        },
        exit_code);
    EXPECT_EQ(exit_code, c.exit_code) << testing::PrintToString(out);
    size_t at = out.find("<<OUT>>");
    ASSERT_NE(at, std::string::npos);
    std::string after = out.substr(at);
    EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << testing::PrintToString(after);
    EXPECT_NE(after.find("\x1b[?25h"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform::video
