// video_internal.h: what the files of platform/video share: the state of
// the screen (video memory, rows, cursor, the adapter's answers) and the
// table of back-end calls that start() fills with the terminal renderer
// (terminal_screen.cpp) or the headless screen (headless_screen.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video/adapter.h"
#include "platform/video/video.h"

namespace platform::video::detail {

// One back end: the few calls that differ between terminal and headless.
struct Backend {
  int (*start)() noexcept = nullptr;  // 0, or 1 after a message on stderr
  void (*stop)() noexcept = nullptr;
  void (*suspend)() noexcept = nullptr;
  void (*resume)() noexcept = nullptr;
  void (*flush)() noexcept = nullptr;
  void (*dump)(std::string_view reason) noexcept = nullptr;
  void (*beep)() noexcept = nullptr;
};
const Backend& terminal_backend() noexcept;
const Backend& headless_backend() noexcept;

// The 32 KiB of video memory, filled with blanks on attribute 7 and
// registered at B800h and B000h on first use (which video.cpp makes
// happen before main()).
std::array<uint8_t, kVideoMemoryBytes>& video_memory() noexcept;

struct ScreenState {
  // Invariant: the screen is memory[0 .. 80 * rows * 2); the rest of the
  // 32 KiB is video memory off the screen, as on the adapter.
  std::array<uint8_t, kVideoMemoryBytes>& memory = video_memory();
  int rows = 25;
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_shown = true;
  int border = 0;
  int beeps = 0;
  bool started = false;
  bool headless = false;
  const Backend* backend = nullptr;
  bool adapter_known = false;
  AdapterAnswers adapter;
  int mode = -1;  // the mode set by set_bios_video_mode, -1 = the adapter's
};
ScreenState& state() noexcept;

// Fills every cell of the screen with a blank on attribute 7.
void clear_cells() noexcept;

// The terminal as it is now: colours, and rows from the window size.
// Works before the renderer starts (through terminfo).
TerminalFacts probe_terminal() noexcept;

// The headless dump, written to file by headless_screen.cpp; exposed so
// the format is one function.
std::string format_dump(int sequence, std::string_view reason);

}  // namespace platform::video::detail
