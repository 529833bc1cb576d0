// Tests of the screen-memory services: saved rectangles, attribute
// painting, far copies over the mapped segments, and the probes.
#include "lib/system/screen_memory.h"

#include "tests/lib/ui/ui_fixture.h"

namespace {

using namespace lib::system;
using namespace ui_test;

class ScreenMemoryTest : public UiTest {
 protected:
  void put(int row, int col, char ch, uint8_t a) {
    size_t off = static_cast<size_t>(row - 1) * 160 + static_cast<size_t>(col - 1) * 2;
    platform::video::cells()[off] = static_cast<uint8_t>(ch);
    platform::video::cells()[off + 1] = a;
  }
};

TEST_F(ScreenMemoryTest, OneCellSavesAsFourBytes) {
  put(3, 4, 'Q', 0x1E);
  std::string buf(4, '\xFF');
  SaveScreenRect(3, 4, 3, 4, buf);
  EXPECT_EQ(buf, std::string("\0\0Q\x1E", 4));
}

TEST_F(ScreenMemoryTest, RectangleRestoresElsewhereFromItsOwnSize) {
  put(2, 2, 'a', 1);
  put(2, 3, 'b', 2);
  put(3, 2, 'c', 3);
  put(3, 3, 'd', 4);
  std::string buf(2 + 2 * 2 * 2, '\0');
  SaveScreenRect(2, 2, 3, 3, buf);
  EXPECT_EQ(buf, std::string("\x01\x01"
                             "a\x01"
                             "b\x02"
                             "c\x03"
                             "d\x04",
                             10));
  RestoreScreenRect(10, 70, buf);
  EXPECT_EQ(cells_text(10, 70, 2), "ab");
  EXPECT_EQ(cells_text(11, 70, 2), "cd");
  EXPECT_EQ(attr(11, 71), 4);
  EXPECT_EQ(cells_text(10, 72, 1), " ");  // nothing beyond the saved width
}

TEST_F(ScreenMemoryTest, PaintKeepsTheCharacters) {
  put(5, 5, 'x', 0x17);
  PaintAttrRect(5, 5, 6, 6, 8);
  EXPECT_EQ(cells_text(5, 5, 1), "x");
  EXPECT_EQ(attr(5, 5), 8);
  EXPECT_EQ(attr(6, 6), 8);
  EXPECT_NE(attr(5, 7), 8);
}

TEST_F(ScreenMemoryTest, FarCopyOverTheScreenSegment) {
  put(1, 1, 'A', 1);
  put(1, 2, 'B', 2);
  const int16_t seg = static_cast<int16_t>(platform::video::kColourSegment);
  FarCopy(seg, 0, seg, 160, 4);  // row 1 cells 1-2 to row 2 cells 1-2
  EXPECT_EQ(cells_text(2, 1, 2), "AB");
  EXPECT_EQ(attr(2, 2), 2);
  // Overlapping upward by one cell: the first cell repeats, byte by byte.
  FarCopy(seg, 160, seg, 162, 6);
  EXPECT_EQ(cells_text(2, 1, 4), "AAAA");
  std::string before = screen_bytes();
  FarCopy(0x1234, 0, seg, 0, 10);                           // an unknown segment copies nothing
  FarCopy(seg, 0, seg, static_cast<int16_t>(0xFFF0), 100);  // past the buffer: cut, no fault
  EXPECT_EQ(screen_bytes().substr(0, 3000), before.substr(0, 3000));
}

TEST_F(ScreenMemoryTest, ProbesWithoutAnExpandedMemoryDriver) {
  EXPECT_EQ(EmsPresent(), 0);
  EXPECT_GE(ScreenRowsIoctl(), 25);
}

}  // namespace
