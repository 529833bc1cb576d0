// memory_test.cpp: the real-mode memory map on its own: segments that are
// registered, taken away, refused, and the word peek and poke on them.
#include "platform/memory/memory.h"

#include <gtest/gtest.h>

namespace platform::memory {
namespace {

TEST(MemoryMap, RegisteredSegmentsAndTheirEnds) {
  uint8_t frame[64] = {};
  size_t size = 99;
  EXPECT_EQ(far_pointer(0xD000, 0, size), nullptr);  // nobody registered it
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(register_segment(0xD000, frame, sizeof frame));
  EXPECT_EQ(far_pointer(0xD000, 10, size), frame + 10);
  EXPECT_EQ(size, 54u);
  EXPECT_EQ(far_pointer(0xD000, 64, size), nullptr);  // past its buffer
  EXPECT_EQ(far_pointer(0xD001, 0, size), nullptr);   // by the segment as written

  uint8_t other[16] = {};
  EXPECT_FALSE(register_segment(0xD000, other, sizeof other));  // taken
  EXPECT_FALSE(register_segment(0xD100, nullptr, 16));
  unregister_segment(0xD000, other);  // not its buffer: left alone
  EXPECT_EQ(far_pointer(0xD000, 0, size), frame);
  unregister_segment(0xD000, frame);
  EXPECT_EQ(far_pointer(0xD000, 0, size), nullptr);
  EXPECT_TRUE(register_segment(0xD000, other, sizeof other));  // free again
  unregister_segment(0xD000, other);
}

TEST(MemoryMap, WordsAreLittleEndianAndNeedBothBytes) {
  uint8_t buffer[8] = {};
  ASSERT_TRUE(register_segment(0xC800, buffer, sizeof buffer));
  PokeWord(0xC800, 2, 0xBEEF);
  EXPECT_EQ(buffer[2], 0xEF);
  EXPECT_EQ(buffer[3], 0xBE);
  EXPECT_EQ(PeekWord(0xC800, 2), 0xBEEF);
  buffer[7] = 0x55;
  PokeWord(0xC800, 7, 0x1234);  // only one byte behind it: nothing stored
  EXPECT_EQ(buffer[7], 0x55);
  EXPECT_EQ(PeekWord(0xC800, 7), 0);
  EXPECT_EQ(PeekWord(0xC900, 0), 0);  // no buffer
  PokeWord(0xC900, 0, 1);             // and no fault
  unregister_segment(0xC800, buffer);
}

}  // namespace
}  // namespace platform::memory
