// screen.h: the screen kernel: display kind and row count, the colour
// classes, the formatted field printer through which every text reaches
// the screen, the title bar, the context line, the message line with its
// status area, and saving a screen region. Windows are in windows.h, hot
// keys and the field editor in input.h, message boxes in dialogs.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lib::ui {

inline constexpr int kColourClasses = 18;

struct ColourEntry {
  int16_t Foreground = 0;  // 0-15; + 16 blinks
  int16_t Background = 0;  // 0-7
};

// The screen state of the running program.
struct ScreenBlockRecord {
  std::array<ColourEntry, kColourClasses> ColourTable{};
  int16_t ScreenRows = 25;
};
extern ScreenBlockRecord ScreenBlock;

// The display kind after InitScreen: 1 monochrome, 2 black-and-white,
// 3 colour, 5 EGA, 7 VGA (0 before InitScreen).
int16_t ScreenType() noexcept;

// Starts the screen (the terminal or the headless screen), decides the
// display kind from field 2 and the hardware, sets ScreenRows and the
// colour table, reads TESTFILT when tracing, and installs ShowMessage as
// the system's message line. Returns ScreenType. Without a terminal and
// without a key script the program cannot run: the video layer says why
// and the program ends with exit code 1.
int16_t InitScreen() noexcept;

// Clears the screen in class 1 and draws the title bar on row 1 (border
// colour 1 on a VGA). Right-trims the caller's title.
void ClearScreenTitle(std::string& title) noexcept;
void ClearScreenTitle(std::string_view title) noexcept;
// The 80-character title bar. Right-trims the caller's title.
std::string TitleBarText(std::string& title) noexcept;

// The message line (row ScreenRows - 1, columns 2-79) in capitals; a
// leading Esc is taken off the caller's text and shows " Esc=Cancel" on
// the key-help line, which is blanked otherwise.
void ShowMessage(std::string& message) noexcept;
void ShowMessage(std::string_view message) noexcept;
// The status area at the right end of the message line; it only grows
// until the next ShowMessage.
void ShowStatus(std::string_view text) noexcept;
// The context line (row ScreenRows - 2): group or entity, tax year, and
// the caller's two labelled values.
void ShowContextLine(std::string_view label1, std::string_view value1, std::string_view label2,
                     std::string_view value2) noexcept;

// Formats value by picture to exactly length characters and prints it at
// (row, column) in colour class colour_class. Modes: 0 and 6 print (6
// keeps an unchanged colour), 1 blinking, 2 invisible, 3 hands the text
// back in value without printing, 4 leaves it in FieldTransfer.
void PrintField(int16_t row, int16_t column, int16_t length, int16_t colour_class, int16_t mode,
                std::string_view picture, std::string& value) noexcept;
void PrintField(int16_t row, int16_t column, int16_t length, int16_t colour_class, int16_t mode,
                std::string_view picture, std::string_view value) noexcept;
// The formatted text alone (PrintField's rules, no output).
std::string format_field(int16_t length, std::string_view picture, std::string_view value);

// Sizes buffer and saves the rectangle into it (layout: screen_memory.h).
void SaveScreenRegion(int16_t top, int16_t left, int16_t bottom, int16_t right,
                      std::string& buffer) noexcept;

// ---- the library's own drawing primitives (LOCATE, COLOR, PRINT) ----

// Sets the drawing colour from a colour class; out-of-range classes are
// taken as class 0.
void set_colour_class(int16_t colour_class) noexcept;
// Sets the drawing colour as COLOR fg, bg did.
void set_colour(int16_t foreground, int16_t background) noexcept;
// The attribute byte the current colour writes.
uint8_t current_attribute() noexcept;
// Writes text from (row, column) in the current colour, running on into
// the next rows like PRINT ... ; and stopping at the end of the screen,
// which never scrolls.
void put_text(int row, int column, std::string_view text) noexcept;
// The characters of length cells from (row, column).
std::string read_cells(int row, int column, int length) noexcept;
// Moves the cursor and shows or hides it.
void place_cursor(int row, int column, bool visible) noexcept;
// The beep.
void beep() noexcept;
// Waits for the next key (one character, or NUL + scan code).
std::string wait_key() noexcept;

// The keyboard and the beep as the library reaches them: platform/keyboard
// and platform/video, replaced by tests that type keys and count beeps.
struct UiHost {
  std::string (*wait_key)() noexcept = nullptr;
  void (*beep)() noexcept = nullptr;
};
extern UiHost ui_host;

}  // namespace lib::ui
