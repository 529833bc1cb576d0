// adapter_test.cpp: the adapter's answers from the terminal and TXVIDEO,
// and the video segments as views of the one screen.
#include "platform/video/adapter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/memory/memory.h"
#include "platform/video/video.h"

namespace platform::video {
namespace {

TEST(Adapter, AnswersFromTheTerminalAndTheSetting) {
  struct Case {
    bool colours;
    int rows;
    const char* setting;
    uint16_t equipment;
    int mode, combination, ega, terminal_rows, ioctl;
    int bad;
  };
  const Case cases[] = {
      {true, 25, "", 2, 3, 0x1A, 0x03, 25, 25, 0},   // colour terminal: a VGA
      {false, 25, "", 3, 7, 0x00, 0x10, 25, 25, 0},  // no colours: monochrome
      {true, 43, "", 2, 3, 0x1A, 0x03, 43, 43, 0},   // the terminal's rows
      {true, 20, "", 2, 3, 0x1A, 0x03, 25, 25, 0},   // at least 25
      {true, 500, "", 2, 3, 0x1A, 0x03, kMaxRows, kMaxRows, 0},
      {true, 25, "mono", 3, 7, 0x00, 0x10, 25, 25, 0},
      {false, 25, "colour", 2, 3, 0x1A, 0x03, 25, 25, 0},
      {true, 25, "ega", 2, 3, 0x00, 0x03, 25, 25, 0},
      {true, 25, "cga", 2, 3, 0x00, 0x10, 25, 25, 0},
      {true, 25, "cga,mode=2", 2, 2, 0x00, 0x10, 25, 25, 0},  // black-and-white mode
      {true, 25, "vga rows=50", 2, 3, 0x1A, 0x03, 50, 50, 0},
      {true, 25, "rows=50 ioctl=0", 2, 3, 0x1A, 0x03, 50, 0, 0},  // IOCTL not supported
      {true, 25, "ioctl=43 rows=50", 2, 3, 0x1A, 0x03, 50, 43, 0},
      {true, 25, "equip=1", 1, 3, 0x1A, 0x03, 25, 25, 0},
      {true, 25, "mode=5 equip=0 loud rows=x", 2, 3, 0x1A, 0x03, 25, 25, 4},
      // An IOCTL answer is a 16-bit signed count: larger numbers are bad
      // words, not counts that come back negative or wrapped round.
      {true, 25, "ioctl=32767", 2, 3, 0x1A, 0x03, 25, 32767, 0},
      {true, 25, "ioctl=43 ioctl=32768 ioctl=65586 ioctl=22222201", 2, 3, 0x1A, 0x03, 25, 43, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    int bad = -1;
    AdapterAnswers a = adapter_answers(TerminalFacts{c.colours, c.rows}, c.setting, bad);
    EXPECT_EQ(a.equipment_bits, c.equipment);
    EXPECT_EQ(a.mode, c.mode);
    EXPECT_EQ(a.display_combination, c.combination);
    EXPECT_EQ(a.ega_information, c.ega);
    EXPECT_EQ(a.terminal_rows, c.terminal_rows);
    EXPECT_EQ(a.ioctl_rows, c.ioctl);
    EXPECT_EQ(bad, c.bad);
  }
}

TEST(Adapter, ThePublicAnswersFollowTheSetting) {
  setenv("TXVIDEO", "mono rows=43", 1);
  reload_adapter();
  EXPECT_EQ((equipment_word() >> 4) & 3, 3);
  EXPECT_EQ(bios_video_mode(), 7);
  EXPECT_EQ(ioctl_rows(), 43);
  set_bios_video_mode(3);  // a mode set changes the mode until the next reload
  EXPECT_EQ(bios_video_mode(), 3);
  setenv("TXVIDEO", "colour", 1);
  reload_adapter();
  EXPECT_EQ((equipment_word() >> 4) & 3, 2);
  EXPECT_EQ(display_combination(), 0x1A);
  unsetenv("TXVIDEO");
  reload_adapter();
}

// The video memory is in the real-mode memory map before the first call
// of this layer, at both segments, the screen cells first; nobody else
// can take its segments.
TEST(FarMemory, BothVideoSegmentsAreTheScreen) {
  size_t colour_size = 0, mono_size = 0;
  uint8_t* colour = memory::far_pointer(kColourSegment, 160, colour_size);
  uint8_t* mono = memory::far_pointer(kMonoSegment, 160, mono_size);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour, mono);
  EXPECT_EQ(colour[0], ' ');  // blanks on attribute 7 from the start
  EXPECT_EQ(colour[1], 7);
  set_rows(25);
  EXPECT_EQ(colour, cells() + 160);
  EXPECT_EQ(colour_size, kVideoMemoryBytes - 160);
  EXPECT_EQ(cells_size(), 25u * 160u);
  size_t size = 0;
  EXPECT_EQ(memory::far_pointer(kColourSegment, 0x8000, size), nullptr);  // past the 32 KiB
  uint8_t other[64] = {};
  EXPECT_FALSE(memory::register_segment(kColourSegment, other, sizeof other));
  memory::unregister_segment(kMonoSegment, other);
  EXPECT_EQ(memory::far_pointer(kColourSegment, 0, size), cells());
  EXPECT_EQ(memory::far_pointer(kMonoSegment, 0, size), cells());
}

TEST(Screen, RowsAreKeptInRangeAndClearTheCells) {
  cells()[0] = 'X';
  set_rows(50);
  EXPECT_EQ(rows(), 50);
  EXPECT_EQ(cells()[0], ' ');
  EXPECT_EQ(cells()[1], 7);
  set_rows(10);
  EXPECT_EQ(rows(), 25);
  set_rows(1000);
  EXPECT_EQ(rows(), kMaxRows);
  EXPECT_LE(cells_size(), kVideoMemoryBytes);
  set_rows(25);
}

}  // namespace
}  // namespace platform::video
