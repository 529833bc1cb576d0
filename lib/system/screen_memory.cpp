// screen_memory.cpp: rectangles of the text screen, display detection,
// the border colour, far copies and the expanded-memory probes. The cells
// are reached through the video segment of the current mode (B000h in mode
// 7, B800h otherwise), chosen afresh on every call, through the real-mode
// memory map (platform/memory); the adapter's answers come from
// platform/video.
#include "lib/system/screen_memory.h"

#include <cstddef>

#include "platform/ems/ems.h"
#include "platform/memory/memory.h"
#include "platform/video/video.h"

namespace lib::system {
namespace {

namespace video = platform::video;

constexpr int kBytesPerRow = video::kCols * 2;

// The bytes of display page 0 of the segment the current mode uses.
uint8_t* screen_bytes(size_t& size) noexcept {
  uint16_t segment = video::bios_video_mode() == 7 ? video::kMonoSegment : video::kColourSegment;
  uint8_t* p = platform::memory::far_pointer(segment, 0, size);
  if (p == nullptr) size = 0;
  return p;
}

// Byte offset of (row, column) from 1, or -1 outside the screen.
long cell_offset(int row, int col, size_t screen_size) noexcept {
  if (row < 1 || col < 1 || col > video::kCols) return -1;
  long off = static_cast<long>(row - 1) * kBytesPerRow + static_cast<long>(col - 1) * 2;
  if (off + 2 > static_cast<long>(screen_size)) return -1;
  return off;
}

}  // namespace

void SaveScreenRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    std::string& buf) noexcept {
  size_t size = 0;
  uint8_t* screen = screen_bytes(size);
  if (buf.size() < 2) return;
  buf[0] = static_cast<char>(static_cast<uint8_t>(right - left));
  buf[1] = static_cast<char>(static_cast<uint8_t>(bottom - top));
  size_t pos = 2;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, pos += 2) {
      long off = cell_offset(r, c, size);
      if (screen == nullptr || off < 0 || pos + 2 > buf.size()) continue;
      buf[pos] = static_cast<char>(screen[off]);
      buf[pos + 1] = static_cast<char>(screen[off + 1]);
    }
  }
}

void RestoreScreenRect(int16_t top, int16_t left, const std::string& buf) noexcept {
  size_t size = 0;
  uint8_t* screen = screen_bytes(size);
  if (screen == nullptr || buf.size() < 2) return;
  int cols = static_cast<uint8_t>(buf[0]) + 1;
  int rows = static_cast<uint8_t>(buf[1]) + 1;
  size_t pos = 2;
  for (int r = top; r < top + rows; ++r) {
    for (int c = left; c < left + cols; ++c, pos += 2) {
      long off = cell_offset(r, c, size);
      if (off < 0 || pos + 2 > buf.size()) continue;
      screen[off] = static_cast<uint8_t>(buf[pos]);
      screen[off + 1] = static_cast<uint8_t>(buf[pos + 1]);
    }
  }
}

void PaintAttrRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
                   int16_t attr) noexcept {
  size_t size = 0;
  uint8_t* screen = screen_bytes(size);
  if (screen == nullptr) return;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      long off = cell_offset(r, c, size);
      if (off >= 0) screen[off + 1] = static_cast<uint8_t>(attr);
    }
  }
}

int16_t IsColourAdapter() noexcept {
  unsigned bits = (video::equipment_word() >> 4) & 3u;
  return (bits == 1 || bits == 2) ? -1 : 0;
}

int16_t VideoMode() noexcept {
  return static_cast<int16_t>(video::bios_video_mode());
}

int16_t DetectScreenType() noexcept {
  if (IsColourAdapter() == 0) return 1;
  int16_t mode = VideoMode();
  if (mode == 7) return 1;
  if (mode == 0 || mode == 2) return 2;
  if (video::display_combination() == 0x1A) return 7;
  if (video::ega_information() != 0x10) return 5;
  return 3;
}

void SetBorderColour(int16_t colour) noexcept {
  video::set_border_colour(colour);
}

int16_t ScreenRowsIoctl() noexcept {
  int rows = video::ioctl_rows();
  return rows > 0 ? static_cast<int16_t>(rows) : int16_t{25};
}

void FarCopy(int16_t srcSeg, int16_t srcOff, int16_t dstSeg, int16_t dstOff, int16_t len) noexcept {
  size_t src_size = 0;
  size_t dst_size = 0;
  const uint8_t* src = platform::memory::far_pointer(static_cast<uint16_t>(srcSeg),
                                                     static_cast<uint16_t>(srcOff), src_size);
  uint8_t* dst = platform::memory::far_pointer(static_cast<uint16_t>(dstSeg),
                                               static_cast<uint16_t>(dstOff), dst_size);
  if (src == nullptr || dst == nullptr) return;
  size_t n = static_cast<uint16_t>(len);
  if (n > src_size) n = src_size;
  if (n > dst_size) n = dst_size;
  // From the first byte upward a word at a time, then an odd last byte,
  // never memmove: each word is read whole before it is written, so an
  // overlapping copy comes out as the original's word moves left it.
  size_t i = 0;
  for (; i + 1 < n; i += 2) {
    const uint8_t low = src[i];
    const uint8_t high = src[i + 1];
    dst[i] = low;
    dst[i + 1] = high;
  }
  if (i < n) dst[i] = src[i];
}

// The driver's presence stands for the "EMMXXXX0" device check.
int16_t EmsPresent() noexcept {
  return platform::ems::present() ? -1 : 0;
}

// 42h: the unallocated pages, or the driver's status in the high byte.
int16_t EmsFreePages() noexcept {
  uint16_t free_pages = 0;
  uint16_t total_pages = 0;
  const int rc = platform::ems::page_counts(free_pages, total_pages);
  if (rc == 0) return static_cast<int16_t>(free_pages);
  return static_cast<int16_t>(static_cast<uint16_t>((rc & 0xFF) << 8));
}

}  // namespace lib::system
