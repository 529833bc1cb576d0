// terminal_screen.cpp: the terminal renderer, on ncursesw. It keeps a
// shadow of the cells last drawn and hands curses only the cells that
// changed; it shows the top-left 80 x rows of a larger terminal, says so
// when the terminal is too small, repaints after a resize, and gives the
// terminal back on every way out (exit, signals, child processes). The
// look of a cell is render_map.cpp's; keys are read by platform/keyboard.
//
// Divisions: locale and terminal facts; signals and the restore path;
// start and stop; drawing.
// The system's headers come first: term.h defines capability names such
// as cursor_visible as macros.
// clang-format off
#include "platform/video/render_map.h"
#include "platform/video/video_internal.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
// clang-format on

namespace platform::video::detail {
namespace {

// ------------------------------------------------ locale and terminal facts

// Wide characters need a UTF-8 character type; the PC glyphs are not in
// any 8-bit locale the terminal may have.
void use_utf8_locale() noexcept {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

int window_rows(int& width) noexcept {
  winsize ws{};
  width = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 || ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) {
    width = ws.ws_col;
    return ws.ws_row;
  }
  return 0;
}

struct Terminal {
  SCREEN* screen = nullptr;
  ColourDepth depth = ColourDepth::none;
  bool suspended = false;
  bool too_small = false;
  bool clear_at_exit = false;
  // Invariant: shadow[i] is what the terminal shows for video memory byte
  // i when shadow_valid; a repaint clears shadow_valid.
  std::vector<uint8_t> shadow;
  bool shadow_valid = false;
  int drawn_rows = 0;
};
Terminal term;

// ------------------------------------------------ signals and the restore path

volatile sig_atomic_t resized = 0;
termios saved_mode{};
bool have_saved_mode = false;
// Bytes that leave the alternate screen, show the cursor and reset the
// colours; written by the signal handler, so prepared in advance.
char restore_bytes[256] = {};
size_t restore_length = 0;

void on_resize(int) {
  resized = 1;
}

// Async-signal-safe: the terminal mode and a few prepared bytes.
void restore_from_signal() noexcept {
  if (restore_length > 0) {
    ssize_t n = write(STDOUT_FILENO, restore_bytes, restore_length);
    (void)n;
  }
  if (have_saved_mode) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

void on_fatal_signal(int sig) {
  if (term.screen != nullptr && !term.suspended) restore_from_signal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

constexpr const char* kNoTerminal = "This program cannot use this terminal (is TERM set?).\n";

bool has_capability(const char* name) noexcept {
  const char* cap = tigetstr(name);
  return cap != nullptr && cap != reinterpret_cast<char*>(-1) && cap[0] != '\0';
}

void add_restore_capability(const char* name) noexcept {
  char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  size_t len = std::strlen(cap);
  if (restore_length + len >= sizeof restore_bytes) return;
  std::copy(cap, cap + len, restore_bytes + restore_length);
  restore_length += len;
}

void install_signal_handlers() noexcept {
  struct sigaction resize {};
  resize.sa_handler = on_resize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  // Only signals nobody has claimed: an ignored SIGHUP (nohup) stays
  // ignored, and a sanitizer's or debugger's crash handler stays in place.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction act {};
    act.sa_handler = on_fatal_signal;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, nullptr);
  }
}

// ------------------------------------------------ start and stop

void set_up_colours() noexcept {
  term.depth = ColourDepth::none;
  if (!has_colors() || start_color() == ERR) return;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  term.depth = (COLORS >= 16 && COLOR_PAIRS >= 129) ? ColourDepth::sixteen : ColourDepth::eight;
  if (term.depth == ColourDepth::sixteen) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(colour_pair(fg, bg, term.depth)),
                  static_cast<short>(curses_colour(fg)), static_cast<short>(curses_colour(bg)));
  } else {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) {
        int pair = colour_pair(fg, bg, term.depth);
        if (pair > 0 && pair < COLOR_PAIRS)
          init_pair(static_cast<short>(pair), static_cast<short>(curses_colour(fg)),
                    static_cast<short>(curses_colour(bg)));
      }
  }
}

// Ctrl-S and Ctrl-Q are keys here, as on the PC, not flow control; the
// mode curses restores after a child process keeps this.
void allow_every_key() noexcept {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  def_prog_mode();
}

int terminal_start() noexcept {
  use_utf8_locale();
  have_saved_mode = tcgetattr(STDIN_FILENO, &saved_mode) == 0;
  install_signal_handlers();
  // No type at all is refused before curses is asked (which would keep
  // its set-up block for the rest of the run).
  const char* type = std::getenv("TERM");
  if (type == nullptr || type[0] == '\0') {
    std::fputs(kNoTerminal, stderr);
    return 1;
  }
  term.screen = newterm(nullptr, stdout, stdin);
  if (term.screen == nullptr) {
    std::fputs(kNoTerminal, stderr);
    return 1;
  }
  set_term(term.screen);
  if (!has_capability("cup")) {
    // A terminal that cannot place the cursor (TERM=dumb) would run the
    // program blind; it is refused as an unknown terminal type is.
    endwin();
    delscreen(term.screen);
    term.screen = nullptr;
    std::fputs(kNoTerminal, stderr);
    return 1;
  }
  if (LINES < 25 || COLS < kCols) {
    int height = LINES, width = COLS;
    endwin();
    delscreen(term.screen);
    term.screen = nullptr;
    std::fprintf(stderr,
                 "The terminal is too small: this program needs at least 80 columns and 25 rows, "
                 "and the terminal has %d columns and %d rows.\n",
                 width, height);
    return 1;
  }
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  set_up_colours();
  allow_every_key();
  restore_length = 0;
  add_restore_capability("sgr0");
  add_restore_capability("cnorm");
  add_restore_capability("rmcup");
  // Without an alternate screen the program's last screen would stay under
  // the shell's prompt: the screen is cleared at exit instead.
  term.clear_at_exit = !has_capability("smcup");
  if (term.clear_at_exit) add_restore_capability("clear");
  typeahead(-1);  // keys typed ahead never hold back what is drawn
  term.shadow.assign(kVideoMemoryBytes, 0);
  term.shadow_valid = false;
  term.suspended = false;
  erase();
  return 0;
}

void terminal_flush() noexcept;

void terminal_stop() noexcept {
  if (term.screen == nullptr) return;
  if (!term.suspended) {
    terminal_flush();  // the last screen reaches the terminal before it is given back
    endwin();
    if (term.clear_at_exit && has_capability("clear")) {
      putp(tigetstr("clear"));
      std::fflush(stdout);
    }
  }
  delscreen(term.screen);
  term.screen = nullptr;
  term.suspended = false;
}

void terminal_suspend() noexcept {
  if (term.screen == nullptr || term.suspended) return;
  terminal_flush();  // what was shown before the hand-over reaches the terminal
  def_prog_mode();
  endwin();
  term.suspended = true;
}

void terminal_resume() noexcept {
  if (term.screen == nullptr || !term.suspended) return;
  reset_prog_mode();
  term.suspended = false;
  clearok(curscr, TRUE);
  term.shadow_valid = false;
  flush();
}

void terminal_beep() noexcept {
  if (term.screen != nullptr && !term.suspended) ::beep();
}

// ------------------------------------------------ drawing

void take_new_size() noexcept {
  resized = 0;
  int width = 0;
  int height = window_rows(width);
  if (height > 0 && width > 0) resize_term(height, width);
  clearok(curscr, TRUE);
  erase();
  term.shadow_valid = false;
}

void show_too_small() noexcept {
  erase();
  attrset(A_NORMAL);
  char line[160];
  std::snprintf(line, sizeof line, "The terminal is too small: this program needs %d x %d.", kCols,
                rows());
  mvaddnstr(0, 0, line, COLS);
  std::snprintf(line, sizeof line, "It has %d x %d. Please enlarge the window.", COLS, LINES);
  mvaddnstr(1, 0, line, COLS);
  curs_set(0);
  refresh();
}

void draw_cell(int row, int col, uint8_t ch, uint8_t attr) noexcept {
  CellLook look = cell_look(ch, attr, term.depth);
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.blink) a |= A_BLINK;
  if (look.reverse) a |= A_REVERSE;
  if (look.underline) a |= A_UNDERLINE;
  wchar_t text[2] = {static_cast<wchar_t>(look.glyph), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, a, static_cast<short>(look.pair), nullptr);
  // The bottom-right cell of the terminal answers ERR (the cursor cannot
  // move on) but is drawn; curses writes it without scrolling.
  (void)mvadd_wch(row, col, &cell);
}

void terminal_flush() noexcept {
  if (term.screen == nullptr || term.suspended) return;
  if (resized != 0) take_new_size();
  const ScreenState& s = state();
  if (LINES < s.rows || COLS < kCols) {
    term.too_small = true;
    show_too_small();
    return;
  }
  if (term.too_small || term.drawn_rows != s.rows) {
    term.too_small = false;
    term.drawn_rows = s.rows;
    erase();
    term.shadow_valid = false;
  }
  const size_t bytes = cells_size();
  for (size_t i = 0; i < bytes; i += 2) {
    uint8_t ch = s.memory[i];
    uint8_t attr = s.memory[i + 1];
    if (term.shadow_valid && term.shadow[i] == ch && term.shadow[i + 1] == attr) continue;
    int cell = static_cast<int>(i / 2);
    draw_cell(cell / kCols, cell % kCols, ch, attr);
    term.shadow[i] = ch;
    term.shadow[i + 1] = attr;
  }
  term.shadow_valid = true;
  bool inside =
      s.cursor_row >= 1 && s.cursor_row <= s.rows && s.cursor_col >= 1 && s.cursor_col <= kCols;
  if (s.cursor_shown && inside) {
    move(s.cursor_row - 1, s.cursor_col - 1);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

void terminal_dump(std::string_view) noexcept {}

}  // namespace

TerminalFacts probe_terminal() noexcept {
  TerminalFacts facts;
  int width = 0;
  int height = window_rows(width);
  if (height > 0) facts.rows = height;
  if (term.screen != nullptr) {
    facts.colours = has_colors();
    if (height <= 0) facts.rows = LINES;
    return facts;
  }
  // Before the renderer starts: ask terminfo without taking the terminal.
  int err = 0;
  if (std::getenv("TERM") != nullptr && setupterm(nullptr, STDOUT_FILENO, &err) == OK) {
    facts.colours = tigetnum("colors") >= 8;
    del_curterm(cur_term);
  }
  return facts;
}

const Backend& terminal_backend() noexcept {
  static const Backend backend = {terminal_start, terminal_stop, terminal_suspend, terminal_resume,
                                  terminal_flush, terminal_dump, terminal_beep};
  return backend;
}

}  // namespace platform::video::detail
