// Tests of the text helpers: trims, filling, centring, insertion,
// replacement, bit flags, min and max, UCASE$ and HEX$.

#include "lib/system/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace lib::system {
namespace {

using namespace std::string_literals;

TEST(TextHelpers, Trims) {
  struct Case {
    std::string in, both, left, right;
  };
  const Case cases[] = {
      {" \0 \0"s, "", "", ""},                  // blanks and NULs only
      {"\0 AB \0"s, "AB", "AB \0"s, "\0 AB"s},  // TrimRight leaves leading NULs
      {"A B", "A B", "A B", "A B"},             // inner blanks stay
      {"\tX\t", "\tX\t", "\tX\t", "\tX\t"},     // a tab is not trimmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TrimBoth(c.in), c.both);
    EXPECT_EQ(TrimLeft(c.in), c.left);
    EXPECT_EQ(TrimRight(c.in), c.right);
  }
  EXPECT_EQ(TrimSide("  x  ", "l"), "x  ");
  EXPECT_EQ(TrimSide("  x  ", "LEFT"), "  x");  // only exactly "L" trims the left
}

TEST(TextHelpers, PadAndCenter) {
  struct Case {
    const char* s;
    const char* fill;
    const char* side;
    int16_t width;
    const char* out;
  };
  const Case cases[] = {
      {"ABC", "*", "L", 5, "**ABC"},   // right-justified
      {"ABC", "*-", "r", 5, "ABC**"},  // first fill character, any case of R
      {"ABC", "*", "L", 2, "ABC"},     // never cut
      {"", "#", "R", 3, "###"},        // empty text: the fill
      {"AB", "*", "X", 3, "*AB"},      // any other side fills on the left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(PadText(c.s, c.fill, c.side, c.width), c.out);
  }
  EXPECT_EQ(CenterText("AB", 10), "   AB");        // one left of centre, nothing after
  EXPECT_EQ(CenterText("  AB \0"s, 10), "   AB");  // trimmed first
  EXPECT_EQ(CenterText("ABCDEF", 6), "ABCDEF");    // no room: the trimmed text
  EXPECT_EQ(CenterText("ABCDEF", 3), "ABCDEF");
}

TEST(TextHelpers, InsertAndFirstNotIn) {
  EXPECT_EQ(InsertText("ABCD", 2, "xy"), "ABxyCD");
  EXPECT_EQ(InsertText("ABCD", 0, "x"), "xABCD");
  EXPECT_EQ(InsertText("ABCD", 4, "x"), "ABCDx");
  EXPECT_EQ(InsertText("ABCD", 9, "x"), "ABCDx");  // out of range: the nearer end
  EXPECT_EQ(FirstNotIn("  12", " "), 3);
  EXPECT_EQ(FirstNotIn("0012", "0123456789"), 0);
  EXPECT_EQ(FirstNotIn("", "x"), 0);
  EXPECT_EQ(FirstNotIn("\0\0A"s, "\0"s), 3);  // NULs count as characters
}

TEST(TextHelpers, ReplaceAll) {
  struct Case {
    const char* s;
    int16_t start;
    const char* find;
    const char* repl;
    const char* out;
  };
  const Case cases[] = {
      {"A,B,C", 1, ",", "-", "A-B-C"},  {"A B", 1, " ", "<Blk>", "A<Blk>B"},
      {"A,B,C", 3, ",", "-", "A,B-C"},                              // from position start on
      {"A,B", 1, "", "-", "A,B"},                                   // empty find: unchanged
      {"A,B,", 1, ",", ",,", "A,,B,,"},                             // replacement holding find ends
      {"aaa", 1, "a", "aa", "aaaaaa"},  {"ABAB", 1, "AB", "", ""},  // replacement shorter than find
      {"A,B", 9, ",", "-", "A,B"},                                  // start past the end
      {"aabb", 1, "ab", "a", "aa"},  // searched again from the replacement on
      {"abbb", 1, "ab", "a", "a"},   // ... as often as a new match forms there
      {"aabb", 1, "ab", "", "ab"},   // never before the hit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(ReplaceAll(c.s, c.start, c.find, c.repl), c.out);
  }
}

TEST(TextHelpers, BitFlags) {
  struct Case {
    int16_t bit;
    uint8_t mask;
  };
  const Case cases[] = {{1, 1}, {3, 4}, {7, 64}, {8, 128}, {9, 128}, {0, 128}, {-1, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bit);
    std::string flag(1, static_cast<char>(c.mask));
    EXPECT_EQ(BitIsSet(c.bit, flag), -1);
    flag = std::string(1, static_cast<char>(0xFF ^ c.mask));
    EXPECT_EQ(BitIsSet(c.bit, flag), 0);
    EXPECT_EQ(SetBit(c.bit, flag, 1), std::string(1, '\xFF'));
    flag = "\xFF";
    EXPECT_EQ(SetBit(c.bit, flag, 0), std::string(1, static_cast<char>(0xFF ^ c.mask)));
  }
  std::string empty;
  EXPECT_EQ(SetBit(1, empty, 1), "\x01"s);
  EXPECT_EQ(empty, "\0"s);  // the caller's empty flag becomes a NUL
  std::string empty2;
  EXPECT_EQ(BitIsSet(8, empty2), 0);
  EXPECT_EQ(empty2, "\0"s);
}

TEST(TextHelpers, MinMaxUpperHex) {
  EXPECT_EQ(MaxInt(3, -4), 3);
  EXPECT_EQ(MinInt(3, -4), -4);
  EXPECT_EQ(MaxInt(-32768, 32767), 32767);
  EXPECT_EQ(UpperAscii("ab\x84z9"), "AB\x84Z9");  // CP437 letters untouched
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(0x4220), "4220");
  EXPECT_EQ(HexText(0xFFFFFFFFu), "FFFFFFFF");
}

}  // namespace
}  // namespace lib::system
