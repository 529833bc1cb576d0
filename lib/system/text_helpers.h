// text_helpers.h: the text, number, date and flag helpers the whole system
// shares. Texts are byte strings in CP437 (NULs allowed). None of them
// fails or touches a file or the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lib::system {

// ---- trims, fills, places (text_helpers.cpp)
// The trims remove blanks and NULs, the run time's trim set.
std::string TrimBoth(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// TrimLeft when side is exactly "L" (either case), TrimRight for any other
// side, "" included.
std::string TrimSide(std::string_view s, std::string_view side);
// s filled to width with the first character of fill (a blank when fill
// is empty): on the right when side is "R" (either case), on the left for
// any other side. Never cuts: s as long as width or longer is returned
// unchanged.
std::string PadText(std::string_view s, std::string_view fill, std::string_view side,
                    int16_t width);
// s trimmed of blanks and NULs, then blanks before it so that it ends one
// column left of the centre of width; nothing after it. Texts as wide as
// width, or wider, come back trimmed.
std::string CenterText(std::string_view s, int16_t width);
// ins put into s after its first pos characters; pos below 0 counts as 0,
// past the end as the end.
std::string InsertText(std::string_view s, int16_t pos, std::string_view ins);
// Position (from 1) of the first character of s not in set; 0 when every
// one is (or s is empty).
int16_t FirstNotIn(std::string_view s, std::string_view set);
// Every find replaced by repl, from character start (from 1; below 1 is
// 1), left to right; a match formed with the text after a replacement is
// replaced too, unless repl itself holds find. An empty find changes
// nothing.
std::string ReplaceAll(std::string_view s, int16_t start, std::string_view find,
                       std::string_view repl);

// ---- numbers held as text, dates (number_text.cpp)
// Leading blanks, an optional sign, then digits (blanks between them
// skipped) up to the first other character; 0 when there are none. No
// overflow check: the value wraps modulo 2^32, as the machine routine did.
int32_t StrToLong(std::string_view s);
// StrToLong's value cut to its low 16 bits.
int16_t StrToInt(std::string_view s);
// Checks a number held as text (blanks around it allowed): digits, at most
// one ".", at most one sign, first or last. 0 with the digits counted
// before and after the point and negative 1 for a "-"; -1 (counts so far)
// for any other text; 0 with all counts 0 for "", "+", "-", ".".
int16_t ParseNumText(std::string_view s, int16_t& intDigits, int16_t& decDigits, int16_t& negative);
// num, holding curDec decimals, with newDec decimals: rounded half up on
// the first dropped digit, or zeros added; leading zeros dropped, "0" for
// no digits, no "-" on a zero.
std::string RoundNumText(std::string_view num, int16_t curDec, int16_t newDec);
// num with zeros in front of its digits up to width characters (the sign,
// if any, put back in front of them).
std::string ZeroPadNum(std::string_view num, int16_t width);
// Checks date, laid out as picture (M, D, Y or YYYY positions; two-digit
// years are 19xx; a date shorter than the picture is zero-filled on the
// left). 0 valid; the month's length (28 to 31) for a day beyond it, -1 a
// bad month, -2 a day below 1, -3 a year before 1583 (later checks win).
int16_t CheckDate(std::string_view date, std::string_view picture);

// ---- one-character bit flags, minimum and maximum (text_helpers.cpp)
// Bits 1 to 7 are their bit of the first character of flag; any other bit
// number is bit 8 (80h). An empty flag becomes one NUL first.
// -1 when the bit is set, 0 when not.
int16_t BitIsSet(int16_t bit, std::string& flag);
// The first character of flag with the bit set (on not 0) or cleared, as a
// one-character text; flag itself is not changed (beyond an empty one
// becoming a NUL).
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
