// input.h: the hot-key table, the key-help line drawn from it, and the
// one-line field editor FieldInput through which every keyboard entry of
// the system passes. Keys are texts as the keyboard delivers them: one
// character, or character 0 + the scan code of an extended key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lib::ui {

inline constexpr int kHotKeySlots = 35;

struct HotKey {
  std::string Code = std::string(2, '\0');  // key padded with a blank; two NULs = empty
  std::string Label = std::string(12, ' ');
  int16_t Value = 0;  // handed back when the key ends an input; 0 = inactive
};
// Slots 1-10 F1 to F10, 11 Enter, 12 Esc, 13-35 other keys packed from 13
// (index 0 unused).
using HotKeySet = std::array<HotKey, kHotKeySlots + 1>;
extern HotKeySet HotKeyTable;

// Defines (value not 0) or removes (value 0) a hot key.
void SetHotKey(std::string_view key, int16_t value, std::string_view label) noexcept;
// F1 to F10 from a comma-separated list of labels ("Help,,,,Accept");
// an empty or missing item turns that key off. Does not redraw.
void SetFKeyLabels(std::string_view labels) noexcept;
// Copies the table into saved; clear not 0 also empties the table.
void SaveHotKeys(HotKeySet& saved, int16_t clear) noexcept;
// Copies saved back and redraws the key-help line.
void RestoreHotKeys(const HotKeySet& saved) noexcept;
// Draws the key-help line (row ScreenRows) and blanks the message line.
void ShowKeyLine() noexcept;
// The value of the first slot whose code is key (0 when none).
int16_t HotKeyValue(std::string_view key) noexcept;

// Edits the field at (row, column) of length cells, whose text is read
// back from the screen, under the type letters of type (A auto-exit, O
// action, U capitals, I hidden, '...' edit mask, D date, H hours, digit n
// decimals, N typed decimals, C keep padded) and returns the new text.
// exit_key receives the hot key's value, 0 for Enter (when Enter is not a
// hot key) or running off an auto-exit field, -1 for a failed check in
// mode 4 (check FieldTransfer only, no editing), and in mode 8 the
// negated value when the field was left from its first column. Other
// modes are PrintField's. An invalid number beeps and is edited again.
std::string FieldInput(int16_t row, int16_t column, int16_t length, int16_t colour_class,
                       int16_t mode, std::string_view type, int16_t& exit_key) noexcept;

}  // namespace lib::ui
