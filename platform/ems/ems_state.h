// ems_state.h: inside platform/ems only. The driver's bookkeeping as it
// lies at the head of the state file (handles, names, page owners, the
// mapping of the frame), its encoding, and the checks that refuse a
// damaged or foreign file. The file itself is handled by ems_store.cpp;
// the driver functions by ems.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ems/ems.h"

namespace platform::ems {

inline constexpr int kHandleSlots = 255;   // handles 0-254; 0 is the system's
inline constexpr uint16_t kNone = 0xFFFF;  // free page, unmapped frame page

struct HandleEntry {
  bool allocated = false;
  uint16_t pages = 0;
  std::string name = std::string(kNameBytes, '\0');  // 8 raw bytes
};

struct PageOwner {
  uint16_t handle = kNone;  // kNone: free
  uint16_t logical = 0;     // the handle's logical page number
};

struct FrameEntry {
  uint16_t handle = kNone;  // kNone: nothing mapped
  uint16_t logical = 0;
};

struct DriverState {
  uint16_t total_pages = 0;
  std::array<FrameEntry, kPhysicalPages> frame{};
  std::array<HandleEntry, kHandleSlots> handles{};
  std::vector<PageOwner> owners;  // one per page of the pool
};

// A fresh driver of total_pages pages: every page free, handle 0 allocated
// (the system's handle, no pages), nothing mapped.
DriverState fresh_state(uint16_t total_pages);

// Bytes of the bookkeeping area for a pool, and where the pages begin (a
// multiple of 16 KB, so pages can be mapped from the file).
uint32_t meta_bytes(uint16_t total_pages);
uint64_t data_offset(uint16_t total_pages);
uint64_t file_bytes(uint16_t total_pages);

std::string encode_state(const DriverState& state);

// Reads only the header: 0 with the pool size, or -1 with a reason when
// the bytes are not the head of a state file of ours.
int peek_total_pages(std::string_view head, uint16_t& total_pages, std::string& reason);
// 0 with the state, or -1 with a reason (magic, version, sizes, checksum,
// or bookkeeping that contradicts itself).
int decode_state(std::string_view bytes, DriverState& state, std::string& reason);

// The number of the pool page holding logical page n of a handle, or -1.
int find_page(const DriverState& state, uint16_t handle, uint16_t logical);
uint16_t free_pages(const DriverState& state);

}  // namespace platform::ems
