// memory.h: the real-mode memory map. A segment names the host buffer
// that lies behind it, registered by the layer that owns that memory:
// platform/video registers the text video memory at B800h and B000h,
// platform/ems the four pages of its frame at E000h, E400h, E800h and
// EC00h. Far addresses (segment:offset) are looked up by their segment
// as the caller wrote it: an offset runs on through the segment's buffer
// (E000:4000 is the second page of the frame), and a segment nobody
// registered has nothing behind it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::memory {

// Puts size bytes at base behind segment. False, and nothing changes,
// when the segment already belongs to another buffer (the screen stays
// the screen) or base is null.
[[nodiscard]] bool register_segment(uint16_t segment, uint8_t* base, size_t size) noexcept;
// Takes the segment away when base is the buffer behind it; another
// layer's segment is left alone.
void unregister_segment(uint16_t segment, const uint8_t* base) noexcept;

// The bytes behind segment:offset; size receives the bytes from offset to
// the end of the segment's buffer. nullptr (size 0) for a segment nobody
// registered or an offset past its buffer.
uint8_t* far_pointer(uint16_t segment, uint16_t offset, size_t& size) noexcept;

// The 16-bit little-endian word at a far address; 0 when no buffer (or
// only its last byte) lies behind it.
uint16_t PeekWord(uint16_t segment, uint16_t offset) noexcept;
// Stores a word there; nothing happens where no buffer lies behind both
// of its bytes.
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) noexcept;

}  // namespace platform::memory
