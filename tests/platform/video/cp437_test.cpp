// cp437_test.cpp: the CP437 table both ways, and the look of a cell on the
// terminal (glyph, colour pair, curses colours, bold and blink).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/video/render_map.h"
#include "platform/video/video.h"

namespace platform::video {
namespace {

TEST(Cp437, GlyphsOfThePc) {
  struct Case {
    uint8_t ch;
    char32_t cp;
  };
  // The samples include bytes that are control codes in ASCII, such as 0x07, 0x0A and 0x1B: in
  // video memory they are pictures. Only 0x00 shows as a blank.
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'},      {0x0A, U'◙'}, {0x0D, U'♪'}, {0x1B, U'←'},
      {0x1F, U'▼'}, {'A', U'A'},  {0x7F, U'⌂'},      {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},
      {0xB1, U'▒'}, {0xC4, U'─'}, {0xCD, U'═'},      {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'},
      {0xE3, U'π'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    // Compared as plain integers, so a failure prints code point values.
    EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(c.ch)), static_cast<uint32_t>(c.cp));
  }
}

TEST(Cp437, NoControlCodeAndEveryCharacterComesBack) {
  // insert reports false for a code point already seen, so the loop proves that the characters 1
  // to 255 have distinct glyphs. Character 0 has to stay out, since it shares U+0020 with 32.
  std::set<char32_t> seen;
  for (int ch = 0; ch < 256; ++ch) {
    char32_t cp = cp437_to_unicode(static_cast<uint8_t>(ch));
    // The two ranges are the C0 codes, and DEL with the C1 codes. Character 0xFF maps to U+00A0,
    // just outside the second one.
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << ch;  // never a control code
    if (ch == 0) continue;  // 0 shows as a blank, whose way back is 32
    EXPECT_TRUE(seen.insert(cp).second)
        << "two characters show as U+" << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(unicode_to_cp437(cp), ch);
  }
  // 0 is the answer for a code point without a CP437 character. U+007F is one of them, although
  // character 0x7F exists: that one shows as U+2302.
  EXPECT_EQ(unicode_to_cp437(U'€'), 0);
  EXPECT_EQ(unicode_to_cp437(0x7F), 0);
}

// One code point for each UTF-8 length from one to four bytes, appended to the same string.
// U+00E9, for example, splits into 00011 and 101001, giving C3 A9.
TEST(Cp437, Utf8Forms) {
  std::string out;
  append_utf8(out, U'A');
  append_utf8(out, U'é');
  append_utf8(out, U'═');
  append_utf8(out, U'\U0001F600');
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x95\x90\xf0\x9f\x98\x80");
}

TEST(RenderMap, CellsLookAsOnThePc) {
  struct Case {
    uint8_t ch, attr;
    ColourDepth depth;
    char32_t glyph;
    int fg, bg, pair;
    bool bold, blink, reverse, underline;
  };
  using D = ColourDepth;
  // fg and bg are curses colours, while pair is computed from the PC numbers in the attribute.
  // With 16 colours it is 1 + 16 * bg + fg: 0x1E has bg 1 and fg 14, giving 31. With 8 colours it
  // is 8 * bg + 7 - (fg & 7): the same attribute gives 8 + 7 - 6 = 9, and the bright bit becomes
  // bold. Bit 7 is blink and stays out of bg, so 0x9F has background 1.
  const Case cases[] = {
      // 16 colours: PC order to curses order, bright as colour 8-15.
      {'A', 0x07, D::sixteen, U'A', kCursesWhite, kCursesBlack, 1 + 7, false, false, false, false},
      {'A', 0x1E, D::sixteen, U'A', kCursesYellow + 8, kCursesBlue, 1 + 16 + 14, false, false,
       false, false},
      {'A', 0x34, D::sixteen, U'A', kCursesRed, kCursesCyan, 1 + 48 + 4, false, false, false,
       false},
      {'A', 0x61, D::sixteen, U'A', kCursesBlue, kCursesYellow, 1 + 96 + 1, false, false, false,
       false},
      {'A', 0x5B, D::sixteen, U'A', kCursesCyan + 8, kCursesMagenta, 1 + 80 + 11, false, false,
       false, false},
      {'A', 0x08, D::sixteen, U'A', kCursesBlack + 8, kCursesBlack, 1 + 8, false, false, false,
       false},
      {0xB1, 0x9F, D::sixteen, U'▒', kCursesWhite + 8, kCursesBlue, 1 + 16 + 15, false, true, false,
       false},
      // 8 colours: bright as bold of the base colour; 7 on 0 is pair 0.
      {'A', 0x07, D::eight, U'A', kCursesWhite, kCursesBlack, 0, false, false, false, false},
      {'A', 0x1E, D::eight, U'A', kCursesYellow, kCursesBlue, 8 + 1, true, false, false, false},
      {'A', 0x70, D::eight, U'A', kCursesBlack, kCursesWhite, 56 + 7, false, false, false, false},
      {0x01, 0x8C, D::eight, U'☺', kCursesRed, kCursesBlack, 3, true, true, false, false},
      // Monochrome as the MDA: reverse, underline, bright, invisible.
      {'A', 0x70, D::none, U'A', kCursesWhite, kCursesBlack, 0, false, false, true, false},
      {'A', 0x01, D::none, U'A', kCursesWhite, kCursesBlack, 0, false, false, false, true},
      {'A', 0x0F, D::none, U'A', kCursesWhite, kCursesBlack, 0, true, false, false, false},
      {'A', 0x00, D::none, U' ', kCursesWhite, kCursesBlack, 0, false, false, false, false},
      {'A', 0x87, D::none, U'A', kCursesWhite, kCursesBlack, 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "attr " << std::hex << int(c.attr) << " depth " << int(c.depth));
    CellLook look = cell_look(c.ch, c.attr, c.depth);
    EXPECT_EQ(static_cast<uint32_t>(look.glyph), static_cast<uint32_t>(c.glyph));
    EXPECT_EQ(look.fg, c.fg);
    EXPECT_EQ(look.bg, c.bg);
    EXPECT_EQ(look.pair, c.pair);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.blink, c.blink);
    EXPECT_EQ(look.reverse, c.reverse);
    EXPECT_EQ(look.underline, c.underline);
  }
}

TEST(RenderMap, PairsAreDistinctAndInRange) {
  std::set<int> sixteen, eight;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      // Pair 0 is the terminal's default pair in curses and is left unused here: the numbers run
      // from 1 for (0, 0) to 1 + 112 + 15 = 128 for (15, 7).
      int p = colour_pair(fg, bg, ColourDepth::sixteen);
      EXPECT_TRUE(p >= 1 && p <= 128);
      sixteen.insert(p);
      // With 8 colours a bright foreground shares the pair of its base colour, so only 0 to 7 can
      // be distinct. Pair 0 is in use here, for 7 on 0.
      if (fg < 8) {
        int q = colour_pair(fg, bg, ColourDepth::eight);
        EXPECT_TRUE(q >= 0 && q < 64);
        eight.insert(q);
      }
    }
  }
  // A set drops duplicates, so the full sizes, 8 * 16 and 8 * 8, prove that no two colour
  // combinations share a pair.
  EXPECT_EQ(sixteen.size(), 128u);
  EXPECT_EQ(eight.size(), 64u);
}

}  // namespace
}  // namespace platform::video
