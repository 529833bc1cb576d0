// headless_screen.cpp: the screen without a terminal, for tests and
// unattended runs. Nothing is drawn; the cells are appended as text and
// attributes to the file named by TXSCREENDUMP at every wait for a key
// (the keyboard asks), on request, and when the screen stops at exit.
// Keys come from the key script of platform/keyboard.
#include <cstdio>
#include <cstdlib>

#include "platform/video/video_internal.h"

namespace platform::video::detail {
namespace {

int dump_sequence = 0;

int headless_start() noexcept {
  return 0;
}
void headless_stop() noexcept {
  dump("exit");
}
void headless_nothing() noexcept {}

void headless_dump(std::string_view reason) noexcept {
  const char* path = std::getenv("TXSCREENDUMP");
  if (path == nullptr || path[0] == '\0') return;
  ++dump_sequence;
  try {
    std::string text = format_dump(dump_sequence, reason);
    if (FILE* f = std::fopen(path, "ab")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
  } catch (...) {
    // Out of memory while dumping: the dump is lost, the run goes on.
  }
}

}  // namespace

std::string format_dump(int sequence, std::string_view reason) {
  const ScreenState& s = state();
  std::string out = "==== " + std::to_string(sequence) + " ";
  out.append(reason);
  out += "\nrows " + std::to_string(s.rows) + " cursor " + std::to_string(s.cursor_row) + "," +
         std::to_string(s.cursor_col) + (s.cursor_shown ? " shown" : " hidden") + " beeps " +
         std::to_string(s.beeps) + " border " + std::to_string(s.border) + " mode " +
         std::to_string(bios_video_mode()) + "\n";
  const uint8_t* cell = s.memory.data();
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < kCols; ++c) append_utf8(out, cp437_to_unicode(cell[(r * kCols + c) * 2]));
    out += '\n';
  }
  out += "---- attributes\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      uint8_t a = cell[(r * kCols + c) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

const Backend& headless_backend() noexcept {
  static const Backend backend = {headless_start,   headless_stop,    headless_nothing,
                                  headless_nothing, headless_nothing, headless_dump,
                                  headless_nothing};
  return backend;
}

}  // namespace platform::video::detail
