// terminal_tmux_test.cpp: the real terminal path in tmux: video_probe
// draws PC glyphs and the bottom-right cell of an 80 x 25 terminal without
// scrolling, shows the codes of the keys tmux sends, and survives a window
// too small for it; function keys with Shift, Ctrl and Alt come through;
// terminal types without an alternate screen or without cursor addressing.
// Skipped without tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

class TmuxProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    // Each test gets a server of its own: a server that the previous test
    // killed may still be closing its socket when the next one starts.
    static int serial = 0;
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L tx-video-" + std::to_string(getpid()) + "-" +
            std::to_string(++serial) + " ";
    shell(tmux_ +
          "-f /dev/null new-session -d -x 80 -y 25 -s probe 'TERM=tmux-256color " VIDEO_PROBE_PATH
          "; sleep 30'");
  }
  void TearDown() override {
    if (!tmux_.empty()) shell(tmux_ + "kill-server 2>/dev/null");
  }
  std::string capture() { return shell(tmux_ + "capture-pane -p -t probe"); }
  // Waits (up to about ten seconds) until the pane shows text, and the
  // bottom-right mark (the probe's last cell) when drawn is set; a pane
  // caught halfway through a repaint is read again.
  std::string wait_for(const std::string& text, bool drawn = true) {
    std::string screen;
    for (int i = 0; i < 200; ++i) {
      screen = capture();
      if (screen.find(text) != std::string::npos && (!drawn || ends_with_mark(screen))) break;
      usleep(50 * 1000);
    }
    return screen;
  }
  static bool ends_with_mark(const std::string& screen) {
    size_t last = screen.find_last_not_of('\n');
    return last != std::string::npos && screen[last] == '#';
  }
  void send(const std::string& keys) { shell(tmux_ + "send-keys -t probe " + keys); }
  std::string tmux_;
};

TEST_F(TmuxProbe, DrawsGlyphsAndEchoesKeyCodes) {
  std::string screen = wait_for("PROBE");
  ASSERT_NE(screen.find("╔══ PROBE ☺☻ ▒▒══╗"), std::string::npos) << screen;
  // The bottom-right cell is drawn and nothing scrolled: row 1 is still
  // the first line, the mark ends the 25th.
  EXPECT_EQ(screen.rfind("╔", 0), 0u) << screen;
  EXPECT_TRUE(ends_with_mark(screen)) << screen;
  send("F1 Up Home PgDn BTab a Enter M-q Escape 5 C-s");
  screen = wait_for("x59 x72 x71 x81 x15 97 13 x16 x63 19");
  EXPECT_NE(screen.find("x59 x72 x71 x81 x15 97 13 x16 x63 19"), std::string::npos) << screen;
  // A lone Esc is the Esc key once the escape delay has passed.
  send("Escape");
  screen = wait_for("x63 19 27");
  EXPECT_NE(screen.find("x63 19 27"), std::string::npos) << screen;
  // Too small a window: the renderer says so; back at 80 x 25 it repaints.
  shell(tmux_ + "resize-window -t probe -x 70 -y 20");
  screen = wait_for("too small", false);
  EXPECT_NE(screen.find("The terminal is too small: this program needs 80 x 25."),
            std::string::npos)
      << screen;
  shell(tmux_ + "resize-window -t probe -x 80 -y 25");
  screen = wait_for("x59 x72 x71 x81 x15 97 13 x16 x63 19 27");
  EXPECT_NE(screen.find("x59 x72 x71 x81 x15 97 13 x16 x63 19 27"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("too small"), std::string::npos) << screen;
  send("q");
  screen = wait_for("probe ended", false);
  EXPECT_NE(screen.find("probe ended"), std::string::npos) << screen;
}

// Function keys with Shift, Ctrl and Alt arrive with the PC's codes
// (Shift-F1 84, Ctrl-F5 98, Alt-F10 113, Shift-F10 93), as tmux sends them.
TEST_F(TmuxProbe, ModifiedFunctionKeysGiveThePcCodes) {
  std::string screen = wait_for("PROBE");
  ASSERT_NE(screen.find("PROBE"), std::string::npos) << screen;
  send("S-F1 C-F5 M-F10 S-F10 C-F1 M-F3");
  screen = wait_for("x84 x98 x113 x93 x94 x106");
  EXPECT_NE(screen.find("x84 x98 x113 x93 x94 x106"), std::string::npos) << screen;
  send("q");
  screen = wait_for("probe ended", false);
  EXPECT_NE(screen.find("probe ended"), std::string::npos) << screen;
}

// By terminal type: one without an alternate screen is cleared at exit so
// the shell's prompt does not land in the last screen; one that cannot
// place the cursor is refused as an unknown type is, never run blind.
TEST_F(TmuxProbe, TerminalTypesEndCleanOrAreRefused) {
  struct Case {
    const char* env;  // the probe's terminal setting
    bool runs;
  };
  const Case cases[] = {{"TERM=vt100", true},
                        {"TERM=xterm-mono", true},
                        {"TERM=tmux-256color", true},
                        {"TERM=dumb", false},
                        {"-u TERM", false},
                        {"TERM=", false},
                        // curses keeps its set-up block after an unknown
                        // type: no leak of the program's own.
                        {"ASAN_OPTIONS=detect_leaks=0 TERM=no-such-terminal", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const std::string session = "t" + std::to_string(++n);
    shell(tmux_ + "new-session -d -x 80 -y 25 -s " + session + " 'env " + c.env +
          " " VIDEO_PROBE_PATH "; echo EXIT=$?; sleep 30'");
    auto pane = [&] { return shell(tmux_ + "capture-pane -p -t " + session); };
    auto wait = [&](const std::string& text) {
      std::string screen;
      for (int i = 0; i < 200; ++i) {
        screen = pane();
        if (screen.find(text) != std::string::npos) break;
        usleep(50 * 1000);
      }
      return screen;
    };
    if (c.runs) {
      ASSERT_NE(wait("PROBE").find("PROBE"), std::string::npos) << pane();
      shell(tmux_ + "send-keys -t " + session + " q");
      const std::string screen = wait("EXIT=0");
      EXPECT_NE(screen.find("probe ended\nEXIT=0"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("PROBE"), std::string::npos) << screen;
      EXPECT_EQ(screen.find('#'), std::string::npos) << screen;
    } else {
      const std::string screen = wait("EXIT=");
      EXPECT_NE(screen.find("This program cannot use this terminal (is TERM set?).\nEXIT=1"),
                std::string::npos)
          << screen;
    }
  }
}

}  // namespace
