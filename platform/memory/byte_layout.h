// byte_layout.h: little-endian numbers inside fixed byte layouts (find
// buffers, creation blocks, records, the shared block, the expanded-memory
// state, real-mode memory), written and read byte by byte so no layout
// depends on the host's struct packing or byte order. The one set of such
// readers and writers for every layer: it includes nothing of the tree.
// The callers size their texts and check their offsets; the indexed forms
// never grow a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::memory {

// Writes the low `bytes` bytes (1 to 8) of v at offset `at`, lowest first.
inline void put_le(std::string& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads `bytes` bytes (1 to 4) at offset `at` as an unsigned little-endian
// number.
inline uint32_t get_le(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

// As get_le, for numbers of up to 8 bytes.
inline uint64_t get_le64(std::string_view b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

// Appends the low `bytes` bytes of v to out, lowest first.
inline void append_le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void put_u16_le(std::string& b, size_t at, uint16_t v) {
  put_le(b, at, v, 2);
}
inline uint16_t get_u16_le(std::string_view b, size_t at) {
  return static_cast<uint16_t>(get_le(b, at, 2));
}

// The same word through a pointer to two bytes of memory.
inline uint16_t get_u16_le(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void put_u16_le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace platform::memory
