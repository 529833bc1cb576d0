// video.h: the PC text screen and the display adapter, on a Linux
// terminal or headless. The screen is 80 x rows cells of two bytes, the
// CP437 character then the attribute (foreground bits 0-3, background
// bits 4-6, blink bit 7), laid out exactly as text video memory; it is the
// one source of truth. The terminal renderer and the headless dumper are
// two back ends of the same few calls, chosen at start().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::video {

inline constexpr int kCols = 80;
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonoSegment = 0xB000;

// Starts the screen: the terminal when stdin/stdout are a terminal, the
// headless screen when the key-script setting is given. Idempotent.
// Returns 0, or 1 with a message on stderr when there is neither a
// terminal nor a key script, or the terminal is smaller than 80 x 25.
[[nodiscard]] int start() noexcept;
// Restores the terminal (idempotent); also run at exit and on signals.
void stop() noexcept;
// Around a child process: give the terminal back, then take it again.
void suspend() noexcept;
void resume() noexcept;
bool headless() noexcept;

// Rows of the text screen (25 unless a mode set chose more).
int rows() noexcept;
// Sets the number of text rows (25, 43, 50, or the terminal's rows); the
// screen is cleared to blanks on attribute 7.
void set_rows(int rows) noexcept;
// The terminal's own row count (what a VGA would offer), at least 25.
int terminal_rows() noexcept;

// The cells: 80 * rows() * 2 bytes, row-major, as at B800:0000.
uint8_t* cells() noexcept;
size_t cells_size() noexcept;

// Cursor (rows and columns from 1) and its visibility.
void set_cursor(int row, int col) noexcept;
void cursor(int& row, int& col) noexcept;
void set_cursor_visible(bool visible) noexcept;
bool cursor_visible() noexcept;

// Draws every cell changed since the last flush (the terminal back end),
// and the cursor. Called by the keyboard before it waits for a key.
void flush() noexcept;
// Writes the screen dump (headless back end; a no-op on the terminal).
void dump(std::string_view reason) noexcept;

// ---------------------------------------------------- adapter answers
// Taken from the terminal, or forced by the setting TXVIDEO for tests.
uint16_t equipment_word() noexcept;           // INT 11h; bits 4-5: 01/10 colour, 11 mono
int bios_video_mode() noexcept;               // INT 10h AH=0Fh: 0, 2, 3 or 7
void set_bios_video_mode(int mode) noexcept;  // INT 10h AH=00h (clears the screen)
// INT 10h AX=1A00h: returns the value of AL (1Ah on a VGA).
int display_combination() noexcept;
// INT 10h AH=12h BL=10h: returns BL (unchanged 10h when there is no EGA).
int ega_information() noexcept;
// IOCTL 440Ch/7Fh rows, or 0 when the console does not support it.
int ioctl_rows() noexcept;
void set_border_colour(int colour) noexcept;  // recorded, and in the dump
int border_colour() noexcept;

// ------------------------------------------------------ far memory
// The bytes behind a segment:offset address for the segments that exist
// here: B800h and B000h (the screen cells) and the segments that other
// layers register (the expanded-memory page frame). size receives the
// bytes from offset to the end of the segment's buffer. nullptr for an
// unknown segment.
uint8_t* far_pointer(uint16_t segment, uint16_t offset, size_t& size) noexcept;
void register_segment(uint16_t segment, uint8_t* base, size_t size) noexcept;
void unregister_segment(uint16_t segment) noexcept;

// The beep (BEL on the terminal; counted in the headless dump).
void beep() noexcept;

// CP437 <-> Unicode, one 256-entry table (0-31 and 127 as PC glyphs).
char32_t cp437_to_unicode(uint8_t ch) noexcept;
// 0 when the code point has no CP437 character.
int unicode_to_cp437(char32_t cp) noexcept;

}  // namespace platform::video
