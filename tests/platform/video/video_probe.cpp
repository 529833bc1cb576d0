// video_probe.cpp: a tiny program on the raw screen and keyboard, driven
// by terminal_tmux_test.cpp: it draws a title with PC glyphs and colours,
// a mark in the bottom-right cell, and the code of every key it gets on
// row 3; "q" ends it.
#include <cstdio>
#include <string>

#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"

namespace video = platform::video;
namespace keyboard = platform::keyboard;

namespace {

void put_text(int row, int col, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= video::kCols; ++i) {
    size_t off = static_cast<size_t>(row - 1) * 160 + (static_cast<size_t>(col - 1) + i) * 2;
    video::cells()[off] = static_cast<uint8_t>(text[i]);
    video::cells()[off + 1] = attr;
  }
}

}  // namespace

int main() {
  if (video::start() != 0) return 1;
  put_text(1, 1, "\xc9\xcd\xcd PROBE \x01\x02 \xb1\xb1\xcd\xcd\xbb", 0x1E);
  put_text(video::rows(), video::kCols, "#", 0x70);
  put_text(2, 1, "keys:", 0x07);
  std::string codes;
  for (;;) {
    video::set_cursor(3, static_cast<int>(codes.size()) + 1);
    std::string key = keyboard::wait_key();
    int code = keyboard::key_code(key);
    if (key == "q") break;
    codes += (key.size() > 1 ? "x" : "") + std::to_string(code) + " ";
    put_text(3, 1, codes, 0x07);
  }
  video::stop();
  std::puts("probe ended");
  return 0;
}
