// Tests of frames and the window stack: slots, shadows, exact restores and
// the parameter errors.
#include "lib/ui/windows.h"

#include "lib/ui/screen.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::WindowOp;
using lib::ui::WindowSlots;
using namespace ui_test;

// WindowOp opens and closes windows through its first argument, a variable holding the slot
// number: 0 asks for a free slot, and a second argument of 0 closes the slot and sets the variable
// back to 0. The tests therefore check the variable and the WindowSlots entry as well as the
// screen. UiTest empties the slots before each test, so the first window lands in slot 6.
class WindowsTest : public UiTest {
 protected:
  // A screen with a different character and attribute in every cell, so
  // any cell put back wrongly shows.
  void fill_pattern() {
    uint8_t* cells = platform::video::cells();
    // Characters repeat after 26 cells and attributes after 127, so a pair recurs only after 3302
    // cells, more than the 2000 of a 25 by 80 screen.
    for (size_t i = 0; i + 1 < platform::video::cells_size(); i += 2) {
      cells[i] = static_cast<uint8_t>('A' + (i / 2) % 26);
      cells[i + 1] = static_cast<uint8_t>((i / 2) % 127 + 1);
    }
  }
  std::string message_line() { return cells_text(lib::ui::ScreenBlock.ScreenRows - 1, 2, 78); }
};

TEST_F(WindowsTest, NestedWindowsTakeSlotsFromSixAndRestoreExactly) {
  fill_pattern();
  std::string before = screen_bytes();
  int16_t a = 0, b = 0, c = 0;
  WindowOp(a, 4, 3, 12, 5, 40, "One");
  WindowOp(b, 5, 6, 15, 20, 60, "");
  WindowOp(c, 7, 10, 20, 30, 78, "Three");
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 4);
  EXPECT_NE(screen_bytes(), before);
  // The windows overlap, so a later save holds parts of the earlier windows. Closing must run c,
  // b, a, or pieces of closed frames would come back.
  WindowOp(c, 0, 0, 0, 0, 0, "");
  WindowOp(b, 0, 0, 0, 0, 0, "");
  WindowOp(a, 0, 0, 0, 0, 0, "");
  EXPECT_EQ(c, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(screen_bytes(), before);
  EXPECT_EQ(WindowSlots[6].InUse, 0);
  EXPECT_TRUE(WindowSlots[6].Saved.empty());
}

TEST_F(WindowsTest, FrameFillAndShadowCells) {
  fill_pattern();
  std::string before = screen_bytes();
  // A row takes 160 bytes, character before attribute: row 6, column 31 is at 5 * 160 + 30 * 2 =
  // 860.
  auto under = [&](int r, int col) {
    const int at = (r - 1) * 160 + (col - 1) * 2;
    return before[static_cast<size_t>(at)];
  };
  int16_t w = 0;
  WindowOp(w, 4, 5, 10, 10, 30, "Hi");
  uint8_t box = class_attr(4);
  EXPECT_EQ(cells_text(5, 10, 8), "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  // The inside is 19 columns wide and the padded title 4, so (19 - 4) / 2 = 7 line cells come
  // first and the title starts at column 18.
  EXPECT_EQ(cells_text(5, 18, 4), " Hi ");  // centred in the top edge
  EXPECT_EQ(cells_text(5, 30, 1), "\xB7");
  EXPECT_EQ(cells_text(7, 10, 21), "\xBA" + std::string(19, ' ') + "\xBA");
  EXPECT_EQ(cells_text(10, 10, 1), "\xD3");
  EXPECT_EQ(cells_text(10, 30, 1), "\xBD");
  EXPECT_EQ(attr(7, 15), box);
  // Shadow: two columns to the right from row 6, and the row below from
  // column 12; the characters underneath stay.
  for (int r = 6; r <= 11; ++r) {
    for (int col : {31, 32}) {
      EXPECT_EQ(attr(r, col), 8) << r << "," << col;
      EXPECT_EQ(cells_text(r, col, 1)[0], under(r, col));
    }
  }
  for (int col = 12; col <= 30; ++col) EXPECT_EQ(attr(11, col), 8) << col;
  EXPECT_NE(attr(11, 11), 8);
  EXPECT_NE(attr(5, 31), 8);
  EXPECT_EQ(WindowSlots[6].Bottom, 11);
  EXPECT_EQ(WindowSlots[6].Right, 32);
  // The saved area includes the shadow: rows 5 to 11 by columns 10 to 32, two bytes a cell, is 322
  // bytes, and 4 more make 326.
  EXPECT_EQ(WindowSlots[6].Saved.size(), 4u + 7u * 23u * 2u);
}

TEST_F(WindowsTest, NoShadowAtTheLastRowOrTheRightEdge) {
  struct Case {
    int16_t top, bottom, left, right;
  };
  // Bottom 25 leaves no row for the shadow; right 79 leaves one column where it needs two, and
  // right 80 leaves none.
  const Case cases[] = {{20, 25, 10, 30}, {5, 10, 10, 79}, {5, 10, 10, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    int16_t w = 0;
    WindowOp(w, 4, c.top, c.bottom, c.left, c.right, "");
    EXPECT_EQ(WindowSlots[6].Shadow, 0);
    EXPECT_EQ(WindowSlots[6].Bottom, c.bottom);
    EXPECT_EQ(WindowSlots[6].Right, c.right);
    WindowOp(w, 0, 0, 0, 0, 0, "");
  }
}

TEST_F(WindowsTest, ParameterErrorsChangeNothing) {
  std::string before = screen_bytes();
  // Slots run from 1 to 6, so 7 is refused and the variable keeps its value.
  int16_t w = 7;
  WindowOp(w, 4, 5, 10, 10, 30, "");
  EXPECT_EQ(message_line(),
            lib::ui::format_field(78, "", "PARAMETER ERROR IN WINDOWOP: 7 4 5 10/ 25 10 30"));
  EXPECT_EQ(w, 7);
  int16_t bad = 0;
  WindowOp(bad, 4, 10, 5, 10, 30, "");  // bottom above top
  EXPECT_EQ(bad, 0);
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(WindowSlots[static_cast<size_t>(s)].InUse, 0);

  lib::ui::DrawFrame(3, 8, 0, 20, 0, "");
  EXPECT_EQ(message_line(),
            lib::ui::format_field(78, "", "PARAMETER ERROR IN DRAWFRAME: 3 8/ 25 0 20"));
  // Only the message and key-help lines changed.
  std::string after = screen_bytes();
  EXPECT_EQ(after.substr(0, 22 * 160), before.substr(0, 22 * 160));
}

TEST_F(WindowsTest, AFullStackRefusesASeventhWindow) {
  int16_t w[6] = {};
  for (auto& s : w) WindowOp(s, 4, 2, 5, 2, 20, "");
  int16_t seventh = 0;
  WindowOp(seventh, 4, 2, 5, 2, 20, "");
  EXPECT_EQ(seventh, 0);
  EXPECT_EQ(message_line().substr(0, 28), "PARAMETER ERROR IN WINDOWOP:");
  // All six windows cover the same cells, so they too close last opened first.
  for (int i = 5; i >= 0; --i) WindowOp(w[i], 0, 0, 0, 0, 0, "");
}

TEST_F(WindowsTest, FrameTitleAndSingleLineStyle) {
  fill_pattern();
  lib::ui::set_colour_class(1);
  lib::ui::DrawFrame(3, 6, 10, 20, 0, "123456789");  // longer than inside - 2: no title
  EXPECT_EQ(cells_text(3, 10, 11), "\xD6" + std::string(9, '\xC4') + "\xB7");
  // Taken before the second frame is drawn, since style 1 must leave these cells alone.
  std::string inside = cells_text(4, 41, 8);
  lib::ui::DrawFrame(3, 6, 40, 50, 1, "");
  EXPECT_EQ(cells_text(3, 40, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
  EXPECT_EQ(cells_text(4, 40, 1), "\xB3");
  EXPECT_EQ(cells_text(4, 41, 8), inside);  // the inside is untouched
  EXPECT_EQ(cells_text(6, 40, 11), "\xC0" + std::string(9, '\xC4') + "\xD9");
}

TEST_F(WindowsTest, ANamedFreeSlotOpensThere) {
  int16_t w = 3;  // e.g. a number kept after its window was closed
  WindowOp(w, 4, 5, 10, 10, 30, "");
  EXPECT_EQ(w, 3);
  // An open slot is marked -1, not 1.
  EXPECT_EQ(WindowSlots[3].InUse, -1);
  EXPECT_EQ(WindowSlots[6].InUse, 0);
  WindowOp(w, 0, 0, 0, 0, 0, "");
  EXPECT_EQ(w, 0);
}

}  // namespace
