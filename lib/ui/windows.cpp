// windows.cpp: DrawFrame and the window stack of six slots, each with the
// saved cells of the area it covers. The shadow is painted as attribute 8
// over the cells right of and below the window, whose characters show
// through dimmed; the rectangle copies are lib/system's.
#include "lib/ui/windows.h"

#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/screen.h"

namespace lib::ui {

// Indexed by the window number itself, which leaves 0 free to mean "no window" in the callers'
// variables.
std::array<WindowSlot, kWindowSlots + 1> WindowSlots;

namespace {

// A number as STR$ printed it, with its leading blank or sign.
std::string num(long v) {
  return lib::system::NumText(v);
}

struct FrameChars {
  char top_left, horizontal, top_right, side, bottom_left, bottom_right;
};
constexpr FrameChars kDouble = {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'};
constexpr FrameChars kSingle = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};

// Both comparisons are strict, so the smallest box is two rows by two columns and right - left - 1
// is never negative. DrawFrame relies on that when it turns the inside width into a size_t.
bool good_rectangle(int top, int bottom, int left, int right) {
  return left > 0 && left < right && right <= 80 && top > 0 && top < bottom &&
         bottom <= ScreenBlock.ScreenRows;
}

// The caller has already checked that slot w is free and the rectangle is good.
void open_slot(int16_t w, int16_t colour_class, int16_t top, int16_t bottom, int16_t left,
               int16_t right, std::string_view title) {
  WindowSlot& slot = WindowSlots[static_cast<size_t>(w)];
  place_cursor(1, 1, false);
  slot.Top = top;
  slot.Bottom = bottom;
  slot.Left = left;
  slot.Right = right;
  slot.InUse = -1;
  slot.Shadow = 0;
  // The shadow needs one more row and two more columns: right = 78 puts its edge on column 80. The
  // slot's bounds grow with it, so that closing also puts back the shaded cells.
  if (bottom < ScreenBlock.ScreenRows && right <= 78) {
    slot.Shadow = -1;
    slot.Bottom = static_cast<int16_t>(bottom + 1);
    slot.Right = static_cast<int16_t>(right + 2);
  }
  set_colour_class(colour_class);
  // Must come before any painting, or the saved cells would already hold the shadow or the frame.
  SaveScreenRegion(slot.Top, slot.Left, slot.Bottom, slot.Right, slot.Saved);
  if (slot.Shadow != 0) {
    lib::system::PaintAttrRect(static_cast<int16_t>(top + 1), right,
                               static_cast<int16_t>(bottom + 1), static_cast<int16_t>(right + 2),
                               8);
    // The strip below starts two columns in: with left 10, right 40 and bottom 12 it runs along
    // row 13 from column 12 to 40.
    lib::system::PaintAttrRect(static_cast<int16_t>(bottom + 1), static_cast<int16_t>(left + 2),
                               static_cast<int16_t>(bottom + 1), right, 8);
  }
  DrawFrame(top, bottom, left, right, 0, title);
}

// Works from the slot's stored position alone. The cells put back are those of the moment of
// opening, so anything drawn over them since is lost.
void close_slot(int16_t& window) {
  WindowSlot& slot = WindowSlots[static_cast<size_t>(window)];
  place_cursor(1, 1, false);
  lib::system::RestoreScreenRect(slot.Top, slot.Left, slot.Saved);
  slot.Saved.clear();
  slot.InUse = 0;
  window = 0;
}

}  // namespace

void DrawFrame(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t single,
               std::string_view title) noexcept {
  if (!good_rectangle(top, bottom, left, right)) {
    ShowMessage("Parameter Error in DrawFrame:" + num(top) + num(bottom) + "/" +
                num(ScreenBlock.ScreenRows) + num(left) + num(right));
    return;
  }
  const FrameChars& f = single == 0 ? kDouble : kSingle;
  size_t inside = static_cast<size_t>(right - left - 1);
  std::string edge(inside, f.horizontal);
  put_text(top, left, f.top_left + edge + f.top_right);
  for (int r = top + 1; r < bottom; ++r) {
    if (single == 0) {
      put_text(r, left, f.side + std::string(inside, ' ') + f.side);
    } else {
      put_text(r, left, std::string(1, f.side));
      put_text(r, right, std::string(1, f.side));
    }
  }
  put_text(bottom, left, f.bottom_left + edge + f.bottom_right);
  long len = static_cast<long>(title.size());
  // A title needs a blank on each side; one that is too long is left out, not cut.
  if (len > 0 && len + 2 <= right - left - 1) {
    // With left 10, right 30 and a title of 5, the inside is 19 and col is 10 + 12 / 2 + 1 = 17,
    // leaving six edge characters on each side. An odd remainder goes to the right.
    int col = left + static_cast<int>((right - left - 1 - len - 2) / 2) + 1;
    put_text(top, col, " " + std::string(title) + " ");
  }
}

void WindowOp(int16_t& window, int16_t colour_class, int16_t top, int16_t bottom, int16_t left,
              int16_t right, std::string_view title) noexcept {
  // Worked on as a copy, so the caller's number stays as it was when the call is refused.
  int16_t w = window;
  if (w == 0) {
    // With no slot free w stays 0, which the range check below turns into the error message.
    for (int16_t s = kWindowSlots; s >= 1 && w == 0; --s) {
      if (WindowSlots[static_cast<size_t>(s)].InUse == 0) w = s;
    }
  }
  bool in_range = w >= 1 && w <= kWindowSlots;
  // Tested before the rectangle, so a close ignores the coordinates, colour and title. The search
  // above yields only free slots, so this is reached only with a number the caller passed.
  if (in_range && WindowSlots[static_cast<size_t>(w)].InUse != 0) {
    close_slot(window);
    return;
  }
  if (!in_range || !good_rectangle(top, bottom, left, right)) {
    ShowMessage("Parameter Error in WindowOp:" + num(window) + num(colour_class) + num(top) +
                num(bottom) + "/" + num(ScreenBlock.ScreenRows) + num(left) + num(right));
    return;
  }
  open_slot(w, colour_class, top, bottom, left, right, title);
  window = w;
}

}  // namespace lib::ui
