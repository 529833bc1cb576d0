// screen_memory.h: the machine-level screen and memory services: saving,
// restoring and recolouring rectangles of the text screen, what kind of
// display is present and how many rows DOS reports, the border colour,
// copies between far addresses, and the expanded-memory probes. The cells
// and the adapter's answers belong to platform/video.
#pragma once

#include <cstdint>
#include <string>

namespace lib::system {

// A saved rectangle (ScreenSaveBuffer):
//   OFFSET  SIZE                      CONTENT
//   0       1                         right - left (columns minus 1)
//   1       1                         bottom - top (rows minus 1)
//   2       (right-left+1)*2 per row  the cells, character then attribute,
//                                     rows from top to bottom
// The caller sizes buf before saving (SaveScreenRegion does); cells that
// fall outside the screen or the buffer are skipped rather than copied.
void SaveScreenRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    std::string& buf) noexcept;
// Writes a saved rectangle back with its upper left corner at (top, left).
void RestoreScreenRect(int16_t top, int16_t left, const std::string& buf) noexcept;
// Sets the attribute of every cell of the rectangle; characters stay.
void PaintAttrRect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr) noexcept;

// -1 when the equipment word shows a colour adapter (bits 4-5 01 or 10).
int16_t IsColourAdapter() noexcept;
// The current BIOS video mode.
int16_t VideoMode() noexcept;
// ScreenType: 1 monochrome, 2 black-and-white, 3 colour, 5 EGA, 7 VGA.
int16_t DetectScreenType() noexcept;
// The overscan (border) colour.
void SetBorderColour(int16_t colour) noexcept;
// The console's rows as DOS reports them (IOCTL 440Ch), 25 when DOS does
// not answer.
int16_t ScreenRowsIoctl() noexcept;

// Copies len bytes (0 to 65535, taken unsigned) from srcSeg:srcOff to
// dstSeg:dstOff, first byte upward a word at a time (each word read
// before it is written), then an odd last byte, so an overlapping copy to
// a higher address comes out as the original's did. Only mapped segments
// (the screen, the page frame, registered buffers) are reached; the copy
// stops at the end of either segment's buffer, and an unknown segment
// copies nothing.
void FarCopy(int16_t srcSeg, int16_t srcOff, int16_t dstSeg, int16_t dstOff, int16_t len) noexcept;

// -1 when an expanded-memory driver is loaded, else 0.
int16_t EmsPresent() noexcept;
// Unallocated expanded-memory pages, or the driver's error status * 256.
// Callers test EmsPresent first.
int16_t EmsFreePages() noexcept;

}  // namespace lib::system
