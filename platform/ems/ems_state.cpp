// ems_state.cpp: the bookkeeping at the head of the expanded-memory state
// file: its byte layout, the encoding, and the checks that refuse a file
// that is damaged or not ours. Reading and writing the file, and the
// lock, are ems_store.cpp's; what the driver does with the state, ems.cpp's.
#include "platform/ems/ems_state.h"

#include <set>

#include "platform/memory/byte_layout.h"

namespace platform::ems {

// State file, offsets from 0, integers little-endian:
//   OFFSET   SIZE      CONTENT
//   0        8         magic "TXEMSDRV"
//   8        2         layout version, 1
//   10       2         total pages P (1 to 2048)
//   12       2         handle slots, 255
//   14       2         0
//   16       4         bookkeeping bytes M = 3100 + 4 * P
//   20       4         checksum: FNV-1a of bytes 0 to M-1, these 4 taken as 0
//   24       16        the frame: 4 x (handle 2, logical page 2); FFFFh unmapped
//   40       3060      handles 0-254, 12 bytes each: allocated (1 or 0),
//                      0, page count (2), name (8 raw bytes)
//   3100     4 * P     the pool's pages: (handle 2, logical page 2); handle
//                      FFFFh = free
//   D        16384 * P the pages' contents; D = M rounded up to 16384
// The pages' contents are written through the mapped frame and are not
// covered by the checksum; everything that says where they are is.
namespace {

constexpr char kMagic[] = "TXEMSDRV";
constexpr uint16_t kLayoutVersion = 1;
constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kFrameOffset = 24;
constexpr uint32_t kHandlesOffset = 40;
constexpr uint32_t kHandleEntryBytes = 12;
constexpr uint32_t kOwnersOffset = kHandlesOffset + kHandleSlots * kHandleEntryBytes;
static_assert(kFrameOffset + kPhysicalPages * 4 == kHandlesOffset);
static_assert(kOwnersOffset == 3100);
static_assert(kMaxPages <= 0xFFFF);

void put_u16(std::string& b, uint32_t at, uint16_t v) {
  platform::memory::put_le(b, at, v, 2);
}
void put_u32(std::string& b, uint32_t at, uint32_t v) {
  platform::memory::put_le(b, at, v, 4);
}
uint16_t get_u16(std::string_view b, uint32_t at) {
  return platform::memory::get_u16_le(b, at);
}
uint32_t get_u32(std::string_view b, uint32_t at) {
  return platform::memory::get_le(b, at, 4);
}

uint32_t checksum(std::string_view b) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < b.size(); ++i) {
    uint8_t c = (i >= 20 && i < 24) ? 0 : static_cast<uint8_t>(b[i]);
    h = (h ^ c) * 16777619u;
  }
  return h;
}

// The frame, the handles and the owners must agree with one another, so
// that no index read from the file can reach outside the pool.
bool consistent(const DriverState& s, std::string& reason) {
  if (!s.handles[0].allocated || s.handles[0].pages != 0) {
    reason = "the system handle is wrong";
    return false;
  }
  std::vector<uint16_t> counted(kHandleSlots, 0);
  std::set<std::pair<uint16_t, uint16_t>> seen;
  for (const PageOwner& o : s.owners) {
    if (o.handle == kNone) continue;
    if (o.handle >= kHandleSlots || !s.handles[o.handle].allocated ||
        o.logical >= s.handles[o.handle].pages || !seen.insert({o.handle, o.logical}).second) {
      reason = "a page has an impossible owner";
      return false;
    }
    ++counted[o.handle];
  }
  std::set<std::string> names;
  for (int h = 0; h < kHandleSlots; ++h) {
    const HandleEntry& e = s.handles[h];
    if (counted[h] != e.pages || (!e.allocated && e.name != std::string(kNameBytes, '\0'))) {
      reason = "the handle table does not match the pages";
      return false;
    }
    if (e.allocated && e.name != std::string(kNameBytes, '\0') && !names.insert(e.name).second) {
      reason = "two handles have the same name";
      return false;
    }
  }
  for (const FrameEntry& f : s.frame) {
    if (f.handle == kNone) continue;
    if (f.handle >= kHandleSlots || find_page(s, f.handle, f.logical) < 0) {
      reason = "the frame shows a page that does not exist";
      return false;
    }
  }
  return true;
}

}  // namespace

DriverState fresh_state(uint16_t total_pages) {
  DriverState s;
  s.total_pages = total_pages;
  s.owners.assign(total_pages, PageOwner{});
  s.handles[0].allocated = true;
  return s;
}

uint32_t meta_bytes(uint16_t total_pages) {
  return kOwnersOffset + 4u * total_pages;
}

uint64_t data_offset(uint16_t total_pages) {
  return (uint64_t{meta_bytes(total_pages)} + kPageBytes - 1) / kPageBytes * kPageBytes;
}

uint64_t file_bytes(uint16_t total_pages) {
  return data_offset(total_pages) + uint64_t{kPageBytes} * total_pages;
}

std::string encode_state(const DriverState& s) {
  std::string b(meta_bytes(s.total_pages), '\0');
  b.replace(0, 8, kMagic, 8);
  put_u16(b, 8, kLayoutVersion);
  put_u16(b, 10, s.total_pages);
  put_u16(b, 12, kHandleSlots);
  put_u32(b, 16, meta_bytes(s.total_pages));
  for (int p = 0; p < kPhysicalPages; ++p) {
    put_u16(b, kFrameOffset + 4 * p, s.frame[p].handle);
    put_u16(b, kFrameOffset + 4 * p + 2, s.frame[p].logical);
  }
  for (int h = 0; h < kHandleSlots; ++h) {
    uint32_t at = kHandlesOffset + h * kHandleEntryBytes;
    b[at] = s.handles[h].allocated ? 1 : 0;
    put_u16(b, at + 2, s.handles[h].pages);
    b.replace(at + 4, kNameBytes, s.handles[h].name, 0, kNameBytes);
  }
  for (uint32_t i = 0; i < s.owners.size(); ++i) {
    put_u16(b, kOwnersOffset + 4 * i, s.owners[i].handle);
    put_u16(b, kOwnersOffset + 4 * i + 2, s.owners[i].logical);
  }
  put_u32(b, 20, checksum(b));
  return b;
}

int peek_total_pages(std::string_view head, uint16_t& total_pages, std::string& reason) {
  if (head.size() < kHeaderBytes || head.substr(0, 8) != std::string_view(kMagic, 8)) {
    reason = "it is not an expanded-memory state file";
    return -1;
  }
  if (get_u16(head, 8) != kLayoutVersion) {
    reason = "it is of another layout version";
    return -1;
  }
  uint16_t pages = get_u16(head, 10);
  if (pages < 1 || pages > kMaxPages || get_u16(head, 12) != kHandleSlots ||
      get_u16(head, 14) != 0 || get_u32(head, 16) != meta_bytes(pages)) {
    reason = "its sizes are wrong";
    return -1;
  }
  total_pages = pages;
  return 0;
}

int decode_state(std::string_view b, DriverState& out, std::string& reason) {
  uint16_t pages = 0;
  if (peek_total_pages(b, pages, reason) != 0) return -1;
  if (b.size() < meta_bytes(pages)) {
    reason = "it is cut short";
    return -1;
  }
  b = b.substr(0, meta_bytes(pages));
  if (get_u32(b, 20) != checksum(b)) {
    reason = "its checksum is wrong";
    return -1;
  }
  DriverState s = fresh_state(pages);
  for (int p = 0; p < kPhysicalPages; ++p) {
    s.frame[p].handle = get_u16(b, kFrameOffset + 4 * p);
    s.frame[p].logical = get_u16(b, kFrameOffset + 4 * p + 2);
  }
  for (int h = 0; h < kHandleSlots; ++h) {
    uint32_t at = kHandlesOffset + h * kHandleEntryBytes;
    uint8_t flag = static_cast<uint8_t>(b[at]);
    if (flag > 1 || b[at + 1] != 0) {
      reason = "the handle table is damaged";
      return -1;
    }
    s.handles[h].allocated = flag == 1;
    s.handles[h].pages = get_u16(b, at + 2);
    s.handles[h].name = std::string(b.substr(at + 4, kNameBytes));
  }
  for (uint32_t i = 0; i < pages; ++i) {
    s.owners[i].handle = get_u16(b, kOwnersOffset + 4 * i);
    s.owners[i].logical = get_u16(b, kOwnersOffset + 4 * i + 2);
  }
  if (!consistent(s, reason)) return -1;
  out = std::move(s);
  return 0;
}

int find_page(const DriverState& s, uint16_t handle, uint16_t logical) {
  for (size_t i = 0; i < s.owners.size(); ++i) {
    if (s.owners[i].handle == handle && s.owners[i].logical == logical) return static_cast<int>(i);
  }
  return -1;
}

uint16_t free_pages(const DriverState& s) {
  uint16_t n = 0;
  for (const PageOwner& o : s.owners) n = static_cast<uint16_t>(n + (o.handle == kNone ? 1 : 0));
  return n;
}

}  // namespace platform::ems
