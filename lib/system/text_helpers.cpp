// text_helpers.cpp: trimming, filling, centring, insertion, replacement,
// one-character bit flags, the integer minimum and maximum, and the run
// time's UCASE$ and HEX$ for ASCII. Numbers held as text, dates, VAL and
// STR$ are in number_text.cpp. Nothing here fails or touches a file.

#include "lib/system/text_helpers.h"

#include <string>

namespace lib::system {

namespace {

// The blank and the NUL are what the run time's trims removed.
bool is_trim_char(char c) noexcept {
  return c == ' ' || c == '\0';
}

char upper_ascii(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Mask of a bit number: 1 to 7 select their bit, any other number bit 8.
uint8_t bit_mask(int16_t bit) noexcept {
  if (bit >= 1 && bit <= 7) return static_cast<uint8_t>(1u << (bit - 1));
  return 0x80;
}

}  // namespace

// ----------------------------------------------------------------- trims

std::string TrimLeft(std::string_view s) {
  size_t first = 0;
  while (first < s.size() && is_trim_char(s[first])) ++first;
  return std::string(s.substr(first));
}

std::string TrimRight(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && is_trim_char(s[end - 1])) --end;
  return std::string(s.substr(0, end));
}

std::string TrimBoth(std::string_view s) {
  return TrimRight(TrimLeft(s));
}

std::string TrimSide(std::string_view s, std::string_view side) {
  if (UpperAscii(side) == "L") return TrimLeft(s);
  return TrimRight(s);
}

// --------------------------------------------------------- filling, places

// Never cuts: a text as long as width or longer comes back unchanged. An
// empty fill text fills with blanks.
std::string PadText(std::string_view s, std::string_view fill, std::string_view side,
                    int16_t width) {
  const long len = static_cast<long>(s.size());
  if (len >= width) return std::string(s);
  const char fill_char = fill.empty() ? ' ' : fill[0];
  std::string out(static_cast<size_t>(width), fill_char);
  if (s.empty()) return out;
  if (UpperAscii(side) == "R") {
    out.replace(0, s.size(), s);
  } else {
    out.replace(static_cast<size_t>(width - len), s.size(), s);
  }
  return out;
}

// Kept: the text lands one column left of the exact centre and nothing
// follows it; screens of the suite are laid out around that.
std::string CenterText(std::string_view s, int16_t width) {
  const std::string t = TrimRight(TrimLeft(s));
  const long len = static_cast<long>(t.size());
  const long target = (long{width} - len) / 2 + len - 1;
  if (target <= len) return t;
  return PadText(t, " ", "L", static_cast<int16_t>(target > 32767 ? 32767 : target));
}

// pos outside 0 to length(s) is taken as the nearer end.
std::string InsertText(std::string_view s, int16_t pos, std::string_view ins) {
  size_t at = 0;
  if (pos > 0) at = static_cast<size_t>(pos) < s.size() ? static_cast<size_t>(pos) : s.size();
  std::string out;
  out.reserve(s.size() + ins.size());
  out.append(s.substr(0, at));
  out.append(ins);
  out.append(s.substr(at));
  return out;
}

int16_t FirstNotIn(std::string_view s, std::string_view set) {
  for (size_t i = 0; i < s.size() && i < 32767; ++i) {
    if (set.find(s[i]) == std::string_view::npos) return static_cast<int16_t>(i + 1);
  }
  return 0;
}

// Replaces left to right; each search starts again where the last hit
// was, never before it.
std::string ReplaceAll(std::string_view s, int16_t start, std::string_view find,
                       std::string_view repl) {
  std::string out(s);
  if (find.empty()) return out;
  size_t from = start > 1 ? static_cast<size_t>(start - 1) : 0;
  while (from <= out.size()) {
    const size_t hit = out.find(find, from);
    if (hit == std::string::npos) break;
    out.replace(hit, find.size(), repl);
    // The next search starts at the first character of the replacement, so
    // a match formed with the text after it is replaced too ("aabb", "ab"
    // -> "a" gives "aa"). A replacement holding find would be found again
    // without end; only then does the search go on after it.
    from = repl.find(find) == std::string_view::npos ? hit : hit + repl.size();
  }
  return out;
}

// ------------------------------------------------------------- bit flags

int16_t BitIsSet(int16_t bit, std::string& flag) {
  if (flag.empty()) flag = std::string(1, '\0');
  const auto code = static_cast<uint8_t>(flag[0]);
  return (code & bit_mask(bit)) != 0 ? int16_t{-1} : int16_t{0};
}

std::string SetBit(int16_t bit, std::string& flag, int16_t on) {
  if (flag.empty()) flag = std::string(1, '\0');
  auto code = static_cast<uint8_t>(flag[0]);
  if (on != 0) {
    code = static_cast<uint8_t>(code | bit_mask(bit));
  } else {
    code = static_cast<uint8_t>(code & ~bit_mask(bit));
  }
  return std::string(1, static_cast<char>(code));
}

// ---------------------------------------------------------- min and max

int16_t MaxInt(int16_t a, int16_t b) {
  return a > b ? a : b;
}

int16_t MinInt(int16_t a, int16_t b) {
  return a <= b ? a : b;
}

// ------------------------------------------------- run-time conversions

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

std::string HexText(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return out;
}

}  // namespace lib::system
