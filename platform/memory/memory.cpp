// memory.cpp: the segment map of memory.h and the word peek and poke on
// it. The map is small (the two video segments and four frame pages), so
// a sorted vector does; it is never destroyed, because layers unregister
// their segments from their own exit handlers, which may run after this
// file's statics would be gone.
#include "platform/memory/memory.h"

#include <algorithm>
#include <vector>

#include "platform/memory/byte_layout.h"

namespace platform::memory {
namespace {

struct Segment {
  uint16_t segment = 0;
  uint8_t* base = nullptr;
  size_t size = 0;
};

std::vector<Segment>& segments() noexcept {
  static auto* map = new std::vector<Segment>;
  return *map;
}

std::vector<Segment>::iterator find(uint16_t segment) noexcept {
  std::vector<Segment>& map = segments();
  return std::find_if(map.begin(), map.end(),
                      [segment](const Segment& s) { return s.segment == segment; });
}

}  // namespace

bool register_segment(uint16_t segment, uint8_t* base, size_t size) noexcept {
  if (base == nullptr) return false;
  auto it = find(segment);
  if (it != segments().end()) {
    if (it->base != base) return false;
    it->size = size;
    return true;
  }
  try {
    segments().push_back(Segment{segment, base, size});
    return true;
  } catch (...) {
    return false;
  }
}

void unregister_segment(uint16_t segment, const uint8_t* base) noexcept {
  auto it = find(segment);
  if (it != segments().end() && it->base == base) segments().erase(it);
}

uint8_t* far_pointer(uint16_t segment, uint16_t offset, size_t& size) noexcept {
  size = 0;
  auto it = find(segment);
  if (it == segments().end() || offset >= it->size) return nullptr;
  size = it->size - offset;
  return it->base + offset;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) noexcept {
  size_t size = 0;
  const uint8_t* p = far_pointer(segment, offset, size);
  if (p == nullptr || size < 2) return 0;
  return get_u16_le(p);
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) noexcept {
  size_t size = 0;
  uint8_t* p = far_pointer(segment, offset, size);
  if (p == nullptr || size < 2) return;
  put_u16_le(p, value);
}

}  // namespace platform::memory
