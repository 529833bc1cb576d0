// Tests of the screen-memory services: saved rectangles, attribute
// painting, far copies over the mapped segments, and the probes.
#include "lib/system/screen_memory.h"

#include <cstring>

#include "platform/memory/memory.h"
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
  // Overlapping upward by one cell: the first cell repeats.
  FarCopy(seg, 160, seg, 162, 6);
  EXPECT_EQ(cells_text(2, 1, 4), "AAAA");
  std::string before = screen_bytes();
  FarCopy(0x1234, 0, seg, 0, 10);                           // an unknown segment copies nothing
  FarCopy(seg, 0, seg, static_cast<int16_t>(0xFFF0), 100);  // past the buffer: cut, no fault
  EXPECT_EQ(screen_bytes().substr(0, 3000), before.substr(0, 3000));
}

// Any segment of the memory map: what another layer registered (as the
// expanded-memory frame is) is copied to and from like the screen.
TEST_F(ScreenMemoryTest, FarCopyReachesEverySegmentOfTheMemoryMap) {
  uint8_t frame[16] = {};
  ASSERT_TRUE(platform::memory::register_segment(0xE000, frame, sizeof frame));
  put(1, 1, 'Z', 0x4E);
  const int16_t screen = static_cast<int16_t>(platform::video::kColourSegment);
  const int16_t seg = static_cast<int16_t>(0xE000);
  FarCopy(screen, 0, seg, 4, 2);
  EXPECT_EQ(frame[4], 'Z');
  EXPECT_EQ(frame[5], 0x4E);
  frame[10] = 'Y';
  FarCopy(seg, 10, screen, 160, 1);
  EXPECT_EQ(cells_text(2, 1, 1), "Y");
  FarCopy(seg, 12, seg, 0, 100);  // cut at the end of the frame's buffer
  platform::memory::unregister_segment(0xE000, frame);
}

TEST_F(ScreenMemoryTest, FarCopyMovesWordsThenAnOddLastByte) {
  struct Case {
    int src, dst, len;
    const char* after;  // the eight bytes from the base, which held ABCDEFGH
  };
  const Case cases[] = {
      {0, 1, 4, "AABBDFGH"},                         // each word read whole before it is written
      {0, 1, 5, "AABBDDGH"},                         // the odd last byte after the words
      {0, 2, 6, "ABABABAB"},                         // a one-word step repeats the first word
      {0, 3, 3, "ABCABCGH"}, {2, 0, 5, "CDEFGFGH"},  // downward
      {0, 4, 0, "ABCDEFGH"},                         // nothing to copy
  };
  const int16_t seg = static_cast<int16_t>(platform::video::kColourSegment);
  const int base = 9 * 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    std::memcpy(platform::video::cells() + base, "ABCDEFGH", 8);
    FarCopy(seg, static_cast<int16_t>(base + c.src), seg, static_cast<int16_t>(base + c.dst),
            static_cast<int16_t>(c.len));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(platform::video::cells() + base), 8),
              c.after);
  }
}

TEST_F(ScreenMemoryTest, DisplayDetectionAndDosRows) {
  struct Case {
    const char* video;
    int16_t colour_adapter;
    int16_t type;
    int16_t rows;
  };
  const Case cases[] = {
      {"vga ioctl=50", -1, 7, 50}, {"ega ioctl=43", -1, 5, 43}, {"cga", -1, 3, 25},
      {"vga mode=2", -1, 2, 25},  // a black-and-white mode wins over VGA
      {"ega mode=0", -1, 2, 25},   {"vga mode=7", -1, 1, 25},  // mode 7 is monochrome
      {"vga equip=3", 0, 1, 25},                               // the equipment word says monochrome
      {"vga equip=1", -1, 7, 25},                              // 01 is a colour adapter too
      {"mono", 0, 1, 25},          {"vga ioctl=0", -1, 7, 25},  // DOS does not answer: 25
  };
  AdapterSetting setting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.video);
    setting.set(c.video);
    EXPECT_EQ(IsColourAdapter(), c.colour_adapter);
    EXPECT_EQ(DetectScreenType(), c.type);
    EXPECT_EQ(ScreenRowsIoctl(), c.rows);
  }
}

TEST_F(ScreenMemoryTest, ProbesWithoutAnExpandedMemoryDriver) {
  EXPECT_EQ(EmsPresent(), 0);
  EXPECT_GE(ScreenRowsIoctl(), 25);
}

}  // namespace
