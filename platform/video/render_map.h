// render_map.h: how one cell looks on the terminal: the Unicode glyph of
// its CP437 character and the curses colour pair, colours and video
// attributes of its attribute byte. A pure function, shared by the
// renderer and its table test; the curses calls stay in
// terminal_screen.cpp.
#pragma once

#include <cstdint>

namespace platform::video {

// How many colours the terminal shows.
enum class ColourDepth : uint8_t {
  none,     // monochrome: bright as bold, a background as reverse
  eight,    // 8 colours: bright foreground as bold
  sixteen,  // 16 colours (and 129 colour pairs or more)
};

// The curses colour numbers (COLOR_BLACK ... COLOR_WHITE, +8 bright).
inline constexpr int kCursesBlack = 0, kCursesRed = 1, kCursesGreen = 2, kCursesYellow = 3,
                     kCursesBlue = 4, kCursesMagenta = 5, kCursesCyan = 6, kCursesWhite = 7;

struct CellLook {
  char32_t glyph = U' ';
  int pair = 0;  // curses colour pair number
  int fg = kCursesWhite;
  int bg = kCursesBlack;
  bool bold = false;
  bool blink = false;
  bool reverse = false;    // monochrome only
  bool underline = false;  // monochrome only (attribute 01h, as on the MDA)
};

// PC colour 0-15 (black, blue, green, cyan, red, magenta, brown, white,
// then the bright ones) -> curses colour number (0-7, +8 when bright).
int curses_colour(int pc_colour) noexcept;

// The pair that shows PC foreground fg (0-15) on background bg (0-7) at
// this depth; pair 0 is white on black (the renderer sets it so).
//   sixteen: 1 + bg * 16 + fg            (pairs 1-128)
//   eight:   bg * 8 + (7 - (fg & 7))     (pairs 0-63; 7 on 0 is pair 0)
//   none:    0
int colour_pair(int fg, int bg, ColourDepth depth) noexcept;

CellLook cell_look(uint8_t ch, uint8_t attr, ColourDepth depth) noexcept;

}  // namespace platform::video
