// byte_layout.h: little-endian numbers inside fixed byte layouts (find
// buffers, creation blocks, records), written and read byte by byte so no
// layout depends on the host's struct packing. The caller sizes the text;
// these never grow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lib::system {

// Writes the low `bytes` bytes of v at offset `at`, lowest byte first.
inline void put_le(std::string& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads `bytes` bytes at offset `at` as an unsigned little-endian number.
inline uint32_t get_le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

inline void put_u16_le(std::string& b, size_t at, uint16_t v) {
  put_le(b, at, v, 2);
}
inline uint16_t get_u16_le(const std::string& b, size_t at) {
  return static_cast<uint16_t>(get_le(b, at, 2));
}

}  // namespace lib::system
