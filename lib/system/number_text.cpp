// number_text.cpp: numbers held as text and the run time's conversions:
// StrToLong/StrToInt, ParseNumText, RoundNumText, ZeroPadNum, CheckDate,
// and the one VAL (NumericValue) and STR$ (NumText) of the system. The
// plain text helpers are in text_helpers.cpp.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/system/text_helpers.h"

namespace lib::system {

namespace {

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) noexcept {
  return c == '+' || c == '-';
}

// Blanks only: numbers held as text are trimmed of blanks, not of NULs.
std::string trim_blanks(std::string_view s) {
  size_t first = 0;
  size_t end = s.size();
  while (first < end && s[first] == ' ') ++first;
  while (end > first && s[end - 1] == ' ') --end;
  return std::string(s.substr(first, end - first));
}

// The empty text and the lone "-", "+", "." or NUL hold no digits.
bool is_bare(std::string_view t) noexcept {
  if (t.empty()) return true;
  if (t.size() > 1) return false;
  return t[0] == '-' || t[0] == '+' || t[0] == '.' || t[0] == '\0';
}

// Splits a number held as text into its sign (a leading, else a trailing
// "+" or "-"; 0 when none) and the rest.
void split_sign(const std::string& t, char& sign, std::string& digits) {
  sign = 0;
  digits = t;
  if (t.empty()) return;
  if (is_sign(t.front())) {
    sign = t.front();
    digits = t.substr(1);
  } else if (is_sign(t.back())) {
    sign = t.back();
    digits = t.substr(0, t.size() - 1);
  }
}

// VAL's blank set: blanks, tabs and line feeds are skipped anywhere.
bool val_skips(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n';
}

double hex_value(std::string_view s, size_t i) {
  uint32_t value = 0;
  int digits = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (val_skips(c)) continue;
    int d = -1;
    if (is_digit(c)) d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) break;
    value = (value << 4) | static_cast<uint32_t>(d);
    if (++digits == 8) break;
  }
  // &HFFFF is the integer -1, &HFFFFFFFF the long integer -1.
  if (digits <= 4) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(value);
}

}  // namespace

// --------------------------------------------------- text to an integer

// Wraps modulo 2^32 with no overflow check, as the machine routine did;
// the arithmetic is unsigned so the wrap is defined.
int32_t StrToLong(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && is_sign(s[i])) {
    negative = s[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    if (!is_digit(s[i])) break;
    value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int16_t StrToInt(std::string_view s) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(StrToLong(s))));
}

// ------------------------------------------------- numbers held as text

int16_t ParseNumText(std::string_view s, int16_t& intDigits, int16_t& decDigits,
                     int16_t& negative) {
  const std::string t = trim_blanks(s);
  intDigits = 0;
  decDigits = 0;
  negative = 0;
  if (is_bare(t)) return 0;
  bool seen_point = false;
  bool seen_sign = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (is_digit(c)) {
      int16_t& count = seen_point ? decDigits : intDigits;
      count = static_cast<int16_t>(count + 1);
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (is_sign(c) && !seen_sign && (i == 0 || i + 1 == t.size())) {
      seen_sign = true;
      if (c == '-') negative = 1;
    } else {
      return -1;
    }
  }
  return 0;
}

namespace {

// Adds one at character k (from 1) of digits, stepping over the ".", and
// puts a "1" in front when the carry runs out of the first character.
void add_one_at(std::string& digits, long k) {
  for (long i = k; i >= 1; --i) {
    char& c = digits[static_cast<size_t>(i - 1)];
    if (c == '.') continue;
    if (c == '9') {
      c = '0';
      continue;
    }
    c = static_cast<char>(c + 1);
    return;
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

// num must hold curDec characters after its "." (no "." for 0): the
// routine counts from the end, as the original did.
std::string RoundNumText(std::string_view num, int16_t curDec, int16_t newDec) {
  char sign = 0;
  std::string digits;
  split_sign(trim_blanks(num), sign, digits);
  const size_t nonzero = digits.find_first_not_of('0');
  digits.erase(0, nonzero == std::string::npos ? digits.size() : nonzero);

  if (newDec < curDec) {
    const long len = static_cast<long>(digits.size());
    const long k = len - curDec + newDec;
    if (k >= 0 && k < len && digits[static_cast<size_t>(k)] >= '5') add_one_at(digits, k);
    const size_t drop = static_cast<size_t>(curDec - newDec);
    digits.erase(digits.size() - (drop < digits.size() ? drop : digits.size()));
  } else if (newDec > curDec) {
    if (curDec == 0 && (digits.empty() || digits.back() != '.')) digits += '.';
    digits.append(static_cast<size_t>(newDec - curDec), '0');
  }
  if (newDec == 0 && !digits.empty() && digits.back() == '.') digits.pop_back();
  if (is_bare(digits)) digits = "0";
  if (sign == '-' && NumericValue(digits) != 0.0) return "-" + digits;
  return digits;
}

std::string ZeroPadNum(std::string_view num, int16_t width) {
  char sign = 0;
  std::string digits;
  split_sign(trim_blanks(num), sign, digits);
  if (width > 0 && digits.size() < static_cast<size_t>(width)) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  }
  if (sign != 0) digits.insert(digits.begin(), sign);
  return digits;
}

// ----------------------------------------------------------------- dates

namespace {

double picture_part(const std::string& z, const std::string& picture, char letter, size_t width,
                    double missing) {
  const size_t at = picture.find(letter);
  if (at == std::string::npos) return missing;
  return NumericValue(z.substr(at, width));
}

int days_in_month(double month, double year) {
  if (month != std::floor(month)) return -1;
  switch (static_cast<int>(month)) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2: {
      const long long y = std::llround(year);
      return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28;
    }
    default:
      return -1;
  }
}

}  // namespace

// 0 valid; the month's length (28 to 31) for a day beyond it, -1 for a bad
// month, -2 for a day below 1, -3 for a year before 1583 (later checks win).
int16_t CheckDate(std::string_view date, std::string_view picture) {
  const std::string pic(picture);
  std::string z(pic.size(), '0');
  const std::string d = trim_blanks(date);
  if (d.size() <= z.size()) z.replace(z.size() - d.size(), d.size(), d);

  const double month = picture_part(z, pic, 'M', 2, 1.0);
  const double day = picture_part(z, pic, 'D', 2, 1.0);
  double year = 1900.0;
  if (pic.find("YYYY") != std::string::npos) {
    year = picture_part(z, pic, 'Y', 4, 1900.0);
  } else if (pic.find('Y') != std::string::npos) {
    year = 1900.0 + picture_part(z, pic, 'Y', 2, 0.0);
  }
  const int days = days_in_month(month, year);
  int16_t result = 0;
  if (days < day) result = static_cast<int16_t>(days);
  if (day < 1.0) result = -2;
  if (year < 1583.0) result = -3;
  return result;
}

// ------------------------------------------------------------ VAL, STR$

// VAL: blanks, tabs and line feeds are skipped anywhere; then an optional
// sign, digits with one ".", an optional exponent (E or D); "&H" reads
// hexadecimal. Reading stops at the first other character.
double NumericValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && val_skips(s[i])) ++i;
  if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h')) {
    return hex_value(s, i + 2);
  }
  std::string clean;
  bool point = false;
  bool exponent = false;
  bool exponent_sign_ok = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (val_skips(c)) continue;
    if (clean.empty() && is_sign(c)) {
      clean += c;
    } else if (is_digit(c)) {
      clean += c;
      exponent_sign_ok = false;
    } else if (c == '.' && !point && !exponent) {
      clean += c;
      point = true;
    } else if (!exponent && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
      clean += 'e';
      exponent = true;
      exponent_sign_ok = true;
    } else if (exponent_sign_ok && is_sign(c)) {
      clean += c;
      exponent_sign_ok = false;
    } else {
      break;
    }
  }
  // A dangling "e" or sign is simply not read.
  const double value = std::strtod(clean.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

int16_t NumericValue16(std::string_view s) {
  const double v = std::round(NumericValue(s));
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(v);
}

std::string NumText(long value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

// STR$ of a decimal value: the shortest form, no trailing zeros, no "0"
// before the point (" .5"), an upper-case exponent for large values.
std::string NumText(double value) {
  char buf[40] = {};
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string out(buf);
  if (out.rfind("0.", 0) == 0) out.erase(0, 1);
  if (out.rfind("-0.", 0) == 0) out.erase(1, 1);
  if (out == "-0") out = "0";
  return out[0] == '-' ? out : " " + out;
}

}  // namespace lib::system
