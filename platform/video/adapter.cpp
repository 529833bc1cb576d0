// adapter.cpp: the adapter's answers from the terminal and TXVIDEO. A
// colour terminal is a colour VGA in mode 3 (what the system's display
// detection expects of a modern PC); a terminal without colours is a
// monochrome adapter in mode 7, which has neither the display-combination
// call nor EGA information.
#include "platform/video/adapter.h"

#include <charconv>

#include "platform/video/video.h"

namespace platform::video {
namespace {

void set_mono(AdapterAnswers& a) noexcept {
  a.equipment_bits = 3;
  a.mode = 7;
  a.display_combination = 0;  // AL unchanged: no VGA BIOS
  a.ega_information = 0x10;   // BL unchanged: no EGA
}

void set_colour(AdapterAnswers& a, int combination, int ega) noexcept {
  a.equipment_bits = 2;
  a.mode = 3;
  a.display_combination = combination;
  a.ega_information = ega;
}

bool parse_number(std::string_view text, int& value) noexcept {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The most rows an IOCTL answer can give: the callers keep it in a
// 16-bit signed number, and a larger "answer" would come back negative
// or, past 65535, wrapped round to a plausible wrong count.
constexpr int kMaxIoctlRows = 0x7FFF;

int clamp_rows(int rows) noexcept {
  if (rows < 25) return 25;
  return rows > kMaxRows ? kMaxRows : rows;
}

// Applies one word; false when it means nothing.
bool apply_word(AdapterAnswers& a, std::string_view word) noexcept {
  if (word == "mono") {
    set_mono(a);
  } else if (word == "colour" || word == "color" || word == "vga") {
    set_colour(a, 0x1A, 0x03);
  } else if (word == "ega") {
    set_colour(a, 0, 0x03);
  } else if (word == "cga") {
    set_colour(a, 0, 0x10);
  } else {
    size_t eq = word.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = word.substr(0, eq);
    int value = 0;
    if (!parse_number(word.substr(eq + 1), value)) return false;
    if (key == "mode" && (value == 0 || value == 2 || value == 3 || value == 7)) {
      a.mode = value;
    } else if (key == "equip" && value >= 1 && value <= 3) {
      a.equipment_bits = static_cast<uint16_t>(value);
    } else if (key == "rows") {
      a.terminal_rows = clamp_rows(value);
      a.rows_forced = true;
      if (!a.ioctl_forced) a.ioctl_rows = a.terminal_rows;
    } else if (key == "ioctl" && value <= kMaxIoctlRows) {
      a.ioctl_rows = value;
      a.ioctl_forced = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

AdapterAnswers adapter_answers(const TerminalFacts& facts, std::string_view setting,
                               int& bad_words) noexcept {
  AdapterAnswers a;
  if (!facts.colours) set_mono(a);
  a.terminal_rows = clamp_rows(facts.rows);
  a.ioctl_rows = a.terminal_rows;
  bad_words = 0;
  size_t pos = 0;
  while (pos < setting.size()) {
    size_t end = setting.find_first_of(" ,\t", pos);
    if (end == std::string_view::npos) end = setting.size();
    std::string_view word = setting.substr(pos, end - pos);
    if (!word.empty() && !apply_word(a, word)) ++bad_words;
    pos = end + 1;
  }
  return a;
}

}  // namespace platform::video
