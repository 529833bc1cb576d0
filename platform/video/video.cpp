// video.cpp: the screen state and the calls every back end shares: start
// and the choice of back end, rows, cells, cursor, the adapter's answers,
// the video memory in the real-mode memory map, and the beep. Drawing is left to
// terminal_screen.cpp, dumps to headless_screen.cpp.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/memory/memory.h"
#include "platform/video/video_internal.h"

namespace platform::video {
namespace detail {

std::array<uint8_t, kVideoMemoryBytes>& video_memory() noexcept {
  static std::array<uint8_t, kVideoMemoryBytes> bytes = [] {
    std::array<uint8_t, kVideoMemoryBytes> init{};
    for (size_t i = 0; i + 1 < init.size(); i += 2) {
      init[i] = ' ';
      init[i + 1] = 7;
    }
    return init;
  }();
  static const bool mapped = [] {
    bool colour = memory::register_segment(kColourSegment, bytes.data(), bytes.size());
    bool mono = memory::register_segment(kMonoSegment, bytes.data(), bytes.size());
    return colour && mono;
  }();
  (void)mapped;
  return bytes;
}

// Far addresses at B800h reach the screen from the start of the run,
// before any call of this layer (a far copy may come first). The settings
// are not read here: tests change them before the first call.
[[maybe_unused]] const bool kVideoMemoryMapped = (video_memory(), true);

ScreenState& state() noexcept {
  static ScreenState s = [] {
    ScreenState init;
    const char* keys = std::getenv("TXKEYS");
    init.headless = keys != nullptr && keys[0] != '\0';
    return init;
  }();
  return s;
}

void clear_cells() noexcept {
  ScreenState& s = state();
  for (size_t i = 0; i < cells_size(); i += 2) {
    s.memory[i] = ' ';
    s.memory[i + 1] = 7;
  }
}

}  // namespace detail

namespace {

using detail::state;

const AdapterAnswers& adapter() noexcept {
  detail::ScreenState& s = state();
  if (!s.adapter_known) {
    TerminalFacts facts;  // headless: a colour screen of 25 rows
    if (!s.headless) facts = detail::probe_terminal();
    const char* setting = std::getenv("TXVIDEO");
    int bad = 0;
    s.adapter = adapter_answers(facts, setting != nullptr ? setting : "", bad);
    if (bad > 0)
      std::fprintf(stderr, "TXVIDEO: %d word(s) not understood in \"%s\"\n", bad, setting);
    s.adapter_known = true;
  }
  return s.adapter;
}

void stop_at_exit() {
  stop();
}

}  // namespace

int start() noexcept {
  detail::ScreenState& s = state();
  if (s.started) return 0;
  if (s.headless) {
    s.backend = &detail::headless_backend();
  } else if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {
    s.backend = &detail::terminal_backend();
  } else {
    std::fputs("This program needs a terminal (or a key script named by TXKEYS).\n", stderr);
    return 1;
  }
  if (s.backend->start() != 0) {
    s.backend = nullptr;
    return 1;
  }
  s.started = true;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(stop_at_exit);
  }
  return 0;
}

void stop() noexcept {
  detail::ScreenState& s = state();
  if (!s.started) return;
  s.started = false;
  s.backend->stop();
}

void suspend() noexcept {
  if (state().started) state().backend->suspend();
}
void resume() noexcept {
  if (state().started) state().backend->resume();
}
bool headless() noexcept {
  return state().headless;
}

int rows() noexcept {
  return state().rows;
}

void set_rows(int n) noexcept {
  if (n < 25) n = 25;
  if (n > kMaxRows) n = kMaxRows;
  state().rows = n;
  detail::clear_cells();
}

int terminal_rows() noexcept {
  detail::ScreenState& s = state();
  const AdapterAnswers& a = adapter();
  if (s.started && !s.headless && !a.rows_forced) {
    int n = detail::probe_terminal().rows;
    return n < 25 ? 25 : (n > kMaxRows ? kMaxRows : n);
  }
  return a.terminal_rows;
}

uint8_t* cells() noexcept {
  return state().memory.data();
}
size_t cells_size() noexcept {
  return static_cast<size_t>(kCols) * 2 * static_cast<size_t>(state().rows);
}

void set_cursor(int row, int col) noexcept {
  state().cursor_row = row;
  state().cursor_col = col;
}
void cursor(int& row, int& col) noexcept {
  row = state().cursor_row;
  col = state().cursor_col;
}
void set_cursor_visible(bool visible) noexcept {
  state().cursor_shown = visible;
}
bool cursor_visible() noexcept {
  return state().cursor_shown;
}

void flush() noexcept {
  if (state().started) state().backend->flush();
}
void dump(std::string_view reason) noexcept {
  if (state().headless) detail::headless_backend().dump(reason);
}
int beep_count() noexcept {
  return state().beeps;
}

void beep() noexcept {
  detail::ScreenState& s = state();
  ++s.beeps;
  if (s.started) s.backend->beep();
}

// ------------------------------------------------------ adapter answers

uint16_t equipment_word() noexcept {
  // The rest of the word as a PC with one floppy drive (bit 0 set, bits
  // 6-7 zero) and no math coprocessor (bit 1 clear) would give; only bits
  // 4-5 are read by the system.
  return static_cast<uint16_t>(0x0001u | (static_cast<unsigned>(adapter().equipment_bits) << 4));
}

int bios_video_mode() noexcept {
  int set = state().mode;
  return set >= 0 ? set : adapter().mode;
}

void set_bios_video_mode(int mode) noexcept {
  if (mode != 0 && mode != 2 && mode != 3 && mode != 7) return;
  state().mode = mode;
  set_rows(25);
}

int display_combination() noexcept {
  return adapter().display_combination;
}
int ega_information() noexcept {
  return adapter().ega_information;
}

int ioctl_rows() noexcept {
  // Forced by TXVIDEO, or the terminal's rows as they are now.
  const AdapterAnswers& a = adapter();
  return a.ioctl_forced ? a.ioctl_rows : terminal_rows();
}

void set_border_colour(int colour) noexcept {
  state().border = colour;
}
int border_colour() noexcept {
  return state().border;
}

void reload_adapter() noexcept {
  state().adapter_known = false;
  state().mode = -1;
}

}  // namespace platform::video
