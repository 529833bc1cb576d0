// windows.h: frames and the window stack. A window is a framed, filled
// rectangle in a colour class, with a shadow when there is room; the
// cells it covers are saved when it opens and put back when it closes, so
// windows are closed in the reverse order of opening.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lib::ui {

inline constexpr int kWindowSlots = 6;

struct WindowSlot {
  int16_t Shadow = 0;  // -1 with a shadow
  int16_t InUse = 0;   // -1 while open
  int16_t Top = 0;     // the saved area: the window and its shadow
  int16_t Bottom = 0;
  int16_t Left = 0;
  int16_t Right = 0;
  std::string Saved;  // ScreenSaveBuffer of the area; empty while free
};
// Slots 1 to 6 (index 0 unused).
extern std::array<WindowSlot, kWindowSlots + 1> WindowSlots;

// Draws a box in the current colour: single = 0 the double-sided frame
// filled with blanks, else the single-line frame around an untouched
// inside; a title that fits is centred in the top edge. Bad coordinates
// draw nothing and show "Parameter Error in DrawFrame:" and the values.
void DrawFrame(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t single,
               std::string_view title) noexcept;

// window = 0: opens the highest free slot and returns its number in
// window. window = an open slot: closes it, puts its cells back, and sets
// window to 0. window = a free slot: opens that slot. A slot outside 1-6,
// a full stack or bad coordinates on an open show "Parameter Error in
// WindowOp:" and the values and change nothing.
void WindowOp(int16_t& window, int16_t colour_class, int16_t top, int16_t bottom, int16_t left,
              int16_t right, std::string_view title) noexcept;

}  // namespace lib::ui
