// text_helpers.h: the text, number, date and flag helpers the whole system
// shares. Texts are byte strings in CP437 (NULs allowed). None of them
// fails or touches a file or the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lib::system {

std::string TrimBoth(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string TrimSide(std::string_view s, std::string_view side);
std::string PadText(std::string_view s, std::string_view fill, std::string_view side,
                    int16_t width);
std::string CenterText(std::string_view s, int16_t width);
std::string InsertText(std::string_view s, int16_t pos, std::string_view ins);
int16_t FirstNotIn(std::string_view s, std::string_view set);
std::string ReplaceAll(std::string_view s, int16_t start, std::string_view find,
                       std::string_view repl);
int32_t StrToLong(std::string_view s);
int16_t StrToInt(std::string_view s);
int16_t ParseNumText(std::string_view s, int16_t& intDigits, int16_t& decDigits, int16_t& negative);
std::string RoundNumText(std::string_view num, int16_t curDec, int16_t newDec);
std::string ZeroPadNum(std::string_view num, int16_t width);
int16_t CheckDate(std::string_view date, std::string_view picture);
int16_t BitIsSet(int16_t bit, std::string& flag);
std::string SetBit(int16_t bit, std::string& flag, int16_t on);
int16_t MaxInt(int16_t a, int16_t b);
int16_t MinInt(int16_t a, int16_t b);

// ---- shared helpers of our own (the run time's conversions) ----

// The numeric value of a text, as the run time's VAL gave it: leading
// blanks skipped, an optional sign, digits (blanks between them ignored),
// one ".", an optional exponent; "&H" hexadecimal; 0 when there is no
// number. The one place the system reads a number from a field or a
// setting.
double NumericValue(std::string_view s);
// VAL rounded to an integer (half away from zero), clamped to 16 bits.
int16_t NumericValue16(std::string_view s);

// A number as the run time's STR$ printed it: a leading blank for a value
// that is not negative, "-" otherwise ("Error Trace" numbers, traces).
std::string NumText(long value);
// For int and the 16-bit values (which promote to int), so a call is
// never ambiguous between the two forms.
inline std::string NumText(int value) {
  return NumText(static_cast<long>(value));
}
// As NumText for a decimal value (shortest form, no trailing zeros).
std::string NumText(double value);
// Upper case of the ASCII letters only, whatever the locale.
std::string UpperAscii(std::string_view s);
// HEX$: upper-case hexadecimal without leading zeros.
std::string HexText(uint32_t value);

}  // namespace lib::system
