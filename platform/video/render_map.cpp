// render_map.cpp: the look of a cell on the terminal (render_map.h): the
// CP437 glyph, the PC colours in curses order, bold for a bright
// foreground where the terminal has only 8 colours, blink from bit 7.
#include "platform/video/render_map.h"

#include <array>

#include "platform/video/video.h"

namespace platform::video {
namespace {

// PC order: black, blue, green, cyan, red, magenta, brown, white.
constexpr std::array<int, 8> kPcToCurses = {kCursesBlack,  kCursesBlue, kCursesGreen,
                                            kCursesCyan,   kCursesRed,  kCursesMagenta,
                                            kCursesYellow, kCursesWhite};

}  // namespace

int curses_colour(int pc_colour) noexcept {
  int base = kPcToCurses[static_cast<size_t>(pc_colour & 7)];
  return (pc_colour & 8) != 0 ? base + 8 : base;
}

int colour_pair(int fg, int bg, ColourDepth depth) noexcept {
  fg &= 15;
  bg &= 7;
  switch (depth) {
    case ColourDepth::sixteen:
      return 1 + bg * 16 + fg;
    case ColourDepth::eight:
      return bg * 8 + (7 - (fg & 7));
    case ColourDepth::none:
      break;
  }
  return 0;
}

CellLook cell_look(uint8_t ch, uint8_t attr, ColourDepth depth) noexcept {
  CellLook look;
  look.glyph = cp437_to_unicode(ch);
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  look.blink = (attr & 0x80) != 0;
  look.pair = colour_pair(fg, bg, depth);
  if (depth == ColourDepth::none) {
    // Monochrome, as the MDA shows its attributes: 00h invisible, a
    // background as reverse video, 01h underlined, bright as bold.
    look.fg = kCursesWhite;
    look.bg = kCursesBlack;
    look.bold = (fg & 8) != 0;
    look.reverse = bg != 0;
    look.underline = bg == 0 && (fg & 7) == 1;
    if (fg == 0 && bg == 0) look.glyph = U' ';
    return look;
  }
  look.bg = curses_colour(bg);
  if (depth == ColourDepth::sixteen) {
    look.fg = curses_colour(fg);
  } else {
    look.fg = curses_colour(fg & 7);
    look.bold = (fg & 8) != 0;
  }
  return look;
}

}  // namespace platform::video
