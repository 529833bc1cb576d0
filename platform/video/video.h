// video.h: the PC text screen and the display adapter, on a Linux
// terminal or headless. The screen is 80 x rows cells of two bytes, the
// CP437 character then the attribute (foreground bits 0-3, background
// bits 4-6, blink bit 7), laid out exactly as text video memory; it is the
// one source of truth. The terminal renderer and the headless dumper are
// two back ends of the same few calls, chosen at start().
//
// Settings (environment variables, read once at the first call):
//   TXKEYS=<file>        key script; switches on headless mode (the script
//                        itself is read by platform/keyboard, keyboard.h).
//   TXSCREENDUMP=<file>  headless only: where the screen dumps are appended
//                        (no dumps without it); start() refuses a file it
//                        cannot write. Format: see dump() below.
//   TXVIDEO=<words>      forces adapter answers, for tests; words separated
//                        by blanks or commas:
//                          mono    monochrome adapter, mode 7 (equipment 11b)
//                          colour  colour VGA, mode 3 (also "color", "vga")
//                          ega     colour EGA, mode 3, no display combination
//                          cga     colour CGA, mode 3, neither EGA nor VGA
//                          mode=N  BIOS video mode N (0, 2, 3 or 7)
//                          equip=N equipment bits 4-5 = N (1, 2 or 3)
//                          rows=N  the terminal's rows (headless: the rows
//                                  a VGA would offer; default 25)
//                          ioctl=N rows answered by IOCTL 440Ch (0 to
//                                  32767); 0 = the console does not
//                                  support the call
//                        Without it: a colour terminal (and headless mode)
//                        is a colour VGA in mode 3, a terminal without
//                        colours a monochrome adapter in mode 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::video {

inline constexpr int kCols = 80;
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonoSegment = 0xB000;
// Video memory behind B800h (and B000h): 32 KiB, as on a colour adapter;
// the screen is its first 80 * rows * 2 bytes, so at most 204 rows.
inline constexpr size_t kVideoMemoryBytes = 32768;
inline constexpr int kMaxRows = 204;

// Starts the screen: the headless screen when the key-script setting is
// given, else the terminal when stdin and stdout are a terminal.
// Idempotent. Returns 0, or 1 with a message on stderr when there is
// neither a terminal nor a key script, the terminal type is unknown or
// cannot place the cursor (TERM unset, TERM=dumb), the terminal is
// smaller than 80 x 25, or (headless) the dump file cannot be written.
// The terminal is given back at exit, on SIGINT, SIGTERM, SIGHUP, SIGQUIT
// and on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGABRT); one without an
// alternate screen is cleared then.
[[nodiscard]] int start() noexcept;
// Restores the terminal (idempotent); also run at exit and on signals.
// What changed is drawn first.
void stop() noexcept;
// Around a child process or a transfer of control: give the terminal back
// (what changed is drawn first), then take it again (resume() repaints
// every cell).
void suspend() noexcept;
void resume() noexcept;
// True once start() chose the headless screen (or, before start(), when
// the key-script setting is given).
bool headless() noexcept;

// Rows of the text screen (25 unless a mode set chose more).
int rows() noexcept;
// Sets the number of text rows (25 to kMaxRows; other values are brought
// into that range); the screen is cleared to blanks on attribute 7.
void set_rows(int rows) noexcept;
// The terminal's own row count (what a VGA would offer), at least 25.
int terminal_rows() noexcept;

// The cells: 80 * rows() * 2 bytes, row-major, as at B800:0000. The
// pointer stays the same for the whole run.
uint8_t* cells() noexcept;
size_t cells_size() noexcept;

// Cursor (rows and columns from 1) and its visibility.
void set_cursor(int row, int col) noexcept;
void cursor(int& row, int& col) noexcept;
void set_cursor_visible(bool visible) noexcept;
bool cursor_visible() noexcept;

// Draws every cell changed since the last flush (the terminal back end),
// and the cursor; after a resize it repaints the whole screen, or shows
// that the terminal is too small. Called by the keyboard at every poll
// and before and while it waits for a key, and by the message line
// (lib/ui ShowMessage, ShowStatus), so a message shown before a long step
// is seen during it. A no-op headless.
void flush() noexcept;
// Appends a screen dump to TXSCREENDUMP (headless back end; a no-op on
// the terminal). The keyboard dumps with reason "wait" at every wait for
// a key and "keys used up" when the script ends; "exit" is dumped at exit.
// One dump:
//   ==== <sequence from 1> <reason>
//   rows <n> cursor <row>,<col> <shown|hidden> beeps <count> border <colour> mode <bios mode>
//   <rows lines: the 80 characters of each row as UTF-8>
//   ---- attributes
//   <rows lines: 160 hex digits, the attribute of each cell, upper case>
void dump(std::string_view reason) noexcept;
// Beeps so far (headless: counted and in the dump; the terminal counts too).
int beep_count() noexcept;

// ---------------------------------------------------- adapter answers
// Taken from the terminal, or forced by the setting TXVIDEO for tests.
// They are answered before start() as well (the display-type program asks
// without starting the screen).
uint16_t equipment_word() noexcept;           // INT 11h; bits 4-5: 01/10 colour, 11 mono
int bios_video_mode() noexcept;               // INT 10h AH=0Fh: 0, 2, 3 or 7
void set_bios_video_mode(int mode) noexcept;  // INT 10h AH=00h (clears the screen, 25 rows)
// INT 10h AX=1A00h: returns the value of AL (1Ah on a VGA).
int display_combination() noexcept;
// INT 10h AH=12h BL=10h: returns BL (unchanged 10h when there is no EGA).
int ega_information() noexcept;
// IOCTL 440Ch/7Fh rows, or 0 when the console does not support it.
int ioctl_rows() noexcept;
void set_border_colour(int colour) noexcept;  // recorded, and in the dump
int border_colour() noexcept;
// Reads TXVIDEO and the terminal again (tests change the setting).
void reload_adapter() noexcept;

// ------------------------------------------------------ video memory
// The video memory is registered in the real-mode memory map
// (platform/memory) at B800h and B000h, both views of the same 32 KiB with
// the screen cells first, before main() runs; far addresses reach it there.

// The beep (BEL on the terminal; counted in the headless dump).
void beep() noexcept;

// CP437 <-> Unicode, one 256-entry table (0-31 and 127 as PC glyphs;
// 0 shows as a blank, 255 as a no-break space).
char32_t cp437_to_unicode(uint8_t ch) noexcept;
// 0 when the code point has no CP437 character.
int unicode_to_cp437(char32_t cp) noexcept;
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace platform::video
