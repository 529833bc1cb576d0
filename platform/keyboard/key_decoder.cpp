// key_decoder.cpp: the bytes a terminal sends for a key, turned into the
// key the PC's BIOS would have delivered (key_decoder.h). The escape
// sequences are those of xterm and tmux (CSI and SS3, with the ";2"
// Shift, ";3" Alt and ";5" Ctrl modifiers), rxvt ("^" for Ctrl, an Esc
// before a function key for Alt) and the Linux console ("[[A" for F1).
#include "platform/keyboard/key_decoder.h"

#include <array>

#include "platform/video/video.h"

namespace platform::keyboard {
namespace {

Decoded key(size_t used, std::string text) {
  return {DecodeStatus::key, used, std::move(text)};
}
Decoded ext(size_t used, int scan) {
  return key(used, extended_key(scan));
}
Decoded ignored(size_t used) {
  return {DecodeStatus::ignored, used, {}};
}
Decoded incomplete() {
  return {DecodeStatus::incomplete, 0, {}};
}

// "CSI n ~" keys, by n (1-34); 0 = none. 25-34 are what the Linux
// console and rxvt send for Shift-F3 to Shift-F10.
// clang-format off
constexpr std::array<int, 35> kTildeKeys = {
    0,            kHome,        kIns,    kDel,         kEnd,         kPgUp,        kPgDn,    // 0-6
    kHome,        kEnd,         0,       0,            kF1,          kF1 + 1,      kF1 + 2,  // 7-13
    kF1 + 3,      kF1 + 4,      0,       kF1 + 5,      kF1 + 6,      kF1 + 7,      kF1 + 8,  // 14-20
    kF1 + 9,      0,            kF11,    kF12,         kShiftF1 + 2, kShiftF1 + 3, 0,        // 21-27
    kShiftF1 + 4, kShiftF1 + 5, 0,       kShiftF1 + 6, kShiftF1 + 7, kShiftF1 + 8, kShiftF1 + 9};
// clang-format on

// F1-F10 under an xterm modifier (2 Shift, 3 Alt, 5 Ctrl), 0 for other
// keys and other modifiers: the BIOS had no codes for two shift keys at
// once that the system reads.
int modified_function_key(int scan, int mod) noexcept {
  if (scan < kF1 || scan > kF10) return 0;
  switch (mod) {
    case 2:
      return kShiftF1 + (scan - kF1);
    case 3:
      return kAltF1 + (scan - kF1);
    case 5:
      return kCtrlF1 + (scan - kF1);
    default:
      return 0;
  }
}

// The Ctrl variant of a key, 0 when the system has none.
int ctrl_variant(int scan) noexcept {
  switch (scan) {
    case kEnd:
      return kCtrlEnd;
    case kPgDn:
      return kCtrlPgDn;
    case kHome:
      return kCtrlHome;
    case kPgUp:
      return kCtrlPgUp;
    default:
      return 0;
  }
}

// The key of a CSI letter or SS3 letter.
int letter_key(char final) noexcept {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF1 + 1;
    case 'R':
      return kF1 + 2;
    case 'S':
      return kF1 + 3;
    default:
      return 0;
  }
}

// One finished CSI sequence: parameters (digits and ';') and final byte.
Decoded csi_key(std::string_view params, char final, size_t used) {
  int n = 0, mod = 1, field = 0, value = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 1000) return ignored(used);
    } else if (c == ';') {
      if (field == 0) n = value < 0 ? 1 : value;
      ++field;
      value = -1;
    } else {
      return ignored(used);  // private or intermediate bytes: not a key
    }
  }
  if (field == 0)
    n = value < 0 ? 1 : value;
  else if (field == 1)
    mod = value < 0 ? 1 : value;
  else
    return ignored(used);
  int scan = 0;
  if (final == 'Z') return mod == 1 ? ext(used, kShiftTab) : ignored(used);
  if (final == '~' || final == '^') {
    scan =
        n >= 1 && n < static_cast<int>(kTildeKeys.size()) ? kTildeKeys[static_cast<size_t>(n)] : 0;
    if (final == '^') mod = 5;  // rxvt sends Ctrl keys with "^"
  } else {
    scan = letter_key(final);
    if (n != 1) scan = 0;
  }
  if (scan == 0) return ignored(used);
  if (mod == 1) return ext(used, scan);
  if (modified_function_key(scan, mod) != 0) return ext(used, modified_function_key(scan, mod));
  if (mod == 5 && ctrl_variant(scan) != 0) return ext(used, ctrl_variant(scan));
  return ignored(used);
}

Decoded decode_csi(std::string_view bytes, bool final) {
  // Linux console: Esc [ [ A ... E for F1 ... F5.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return final ? ignored(bytes.size()) : incomplete();
    char c = bytes[3];
    if (c >= 'A' && c <= 'E') return ext(4, kF1 + (c - 'A'));
    return ignored(4);
  }
  for (size_t i = 2; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return csi_key(bytes.substr(2, i - 2), static_cast<char>(c), i + 1);
    if (c < 0x20 || c > 0x7E) return ignored(i);  // broken off: drop what came
  }
  return final ? ignored(bytes.size()) : incomplete();
}

Decoded decode_escape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? key(1, "\x1b") : incomplete();
  char c = bytes[1];
  if (c == '[') return decode_csi(bytes, final);
  if (c == 'O') {
    if (bytes.size() < 3) return final ? ext(2, alt_letter_scan_code('O')) : incomplete();
    if (bytes[2] == 'M') return key(3, "\r");  // keypad Enter in application mode
    if (bytes[2] >= '2' && bytes[2] <= '8') {
      // Older xterms put the modifier before the letter: Esc O 2 P.
      if (bytes.size() < 4) return final ? ignored(3) : incomplete();
      int scan = modified_function_key(letter_key(bytes[3]), bytes[2] - '0');
      return scan != 0 ? ext(4, scan) : ignored(4);
    }
    int scan = letter_key(bytes[2]);
    return scan != 0 ? ext(3, scan) : ignored(3);
  }
  if (c == '\x1b') {
    // rxvt sends Alt with a key as Esc before the key's sequence: Alt-F1
    // is Esc Esc [ 1 1 ~. Other keys keep no Alt code of the system: the
    // first Esc is the Esc key, as it is for Esc pressed twice.
    if (bytes.size() >= 3 && (bytes[2] == '[' || bytes[2] == 'O')) {
      Decoded inner = decode_escape(bytes.substr(1), final);
      if (inner.status == DecodeStatus::incomplete) return inner;
      int scan = inner.status == DecodeStatus::key && inner.key.size() == 2
                     ? static_cast<unsigned char>(inner.key[1])
                     : 0;
      if (scan >= kF1 && scan <= kF10) return ext(inner.used + 1, kAltF1 + (scan - kF1));
    }
    return key(1, "\x1b");
  }
  if (c >= '1' && c <= '9') return ext(2, kF1 + (c - '1'));
  if (c == '0') return ext(2, kF10);
  int alt = alt_letter_scan_code(c);
  if (alt != 0) return ext(2, alt);
  // Esc and then something else: the Esc key, the rest on its own.
  return key(1, "\x1b");
}

// Length of a UTF-8 sequence from its first byte, 0 when it cannot start one.
size_t utf8_length(unsigned char lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Decoded decode_utf8(std::string_view bytes, bool final) {
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t len = utf8_length(lead);
  if (len == 0) return ignored(1);
  char32_t cp = lead & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    if (i >= bytes.size()) return final ? ignored(bytes.size()) : incomplete();
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return ignored(i);
    cp = (cp << 6) | (c & 0x3F);
  }
  int pc = platform::video::unicode_to_cp437(cp);
  if (pc < 0x80) return ignored(len);  // no CP437 character (ASCII comes as bytes)
  return key(len, std::string(1, static_cast<char>(pc)));
}

}  // namespace

std::string extended_key(int scan_code) {
  std::string k(2, '\0');
  k[1] = static_cast<char>(scan_code);
  return k;
}

int alt_letter_scan_code(char letter) noexcept {
  // The letters in the order of their scan codes: Q-P 16-25, A-L 30-38,
  // Z-M 44-50.
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kFirst[] = {16, 30, 44};
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (int r = 0; r < 3; ++r) {
    size_t at = kRows[r].find(upper);
    if (upper >= 'A' && upper <= 'Z' && at != std::string_view::npos)
      return kFirst[r] + static_cast<int>(at);
  }
  return 0;
}

Decoded decode_key(std::string_view bytes, bool final) {
  if (bytes.empty()) return ignored(0);
  unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x1B) return decode_escape(bytes, final);
  if (c == 0x7F || c == 0x08) return key(1, "\b");
  if (c == '\r' || c == '\n') return key(1, "\r");
  if (c == 0) return ignored(1);
  if (c < 0x80) return key(1, std::string(1, static_cast<char>(c)));
  return decode_utf8(bytes, final);
}

}  // namespace platform::keyboard
