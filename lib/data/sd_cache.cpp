// sd_cache.cpp: the format cache in expanded memory (layouts in
// sd_cache.h): the machine-level driver calls, the handle count, the
// directory page, and the get and store of a cached format. Every call
// waits for EmsPresent first, and every offset read from a page (the free
// word, a directory entry, a cached header's field counts) is checked
// against the page before it is used: the pages come from a state file
// that another program wrote.
#include "lib/data/sd_cache.h"

#include <algorithm>
#include <cstring>

#include "lib/system/control_record.h"
#include "lib/system/ems_handles.h"
#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/ems/ems.h"
#include "platform/memory/byte_layout.h"
#include "platform/memory/memory.h"

namespace lib::data {

namespace sys = lib::system;
namespace ems = platform::ems;

SDFCacheState SDFCache;

namespace {

constexpr int16_t kLastSequence = 255;  // the sequence is one character of the name
constexpr int16_t kHighestOffset = 16368;

// The bytes of physical page 0 from offset on, len of them; false when the
// frame is not there or the range leaves the page.
bool frame_read(int32_t offset, size_t len, std::string& out) {
  if (offset < 0 || offset + static_cast<int64_t>(len) > kSDFPageBytes) return false;
  size_t size = 0;
  const uint8_t* p =
      platform::memory::far_pointer(SDFCache.EmsFrameSeg, static_cast<uint16_t>(offset), size);
  if (p == nullptr || size < len) return false;
  out.assign(reinterpret_cast<const char*>(p), len);
  return true;
}

bool frame_write(int32_t offset, std::string_view bytes) {
  if (offset < 0 || offset + static_cast<int64_t>(bytes.size()) > kSDFPageBytes) return false;
  size_t size = 0;
  uint8_t* p =
      platform::memory::far_pointer(SDFCache.EmsFrameSeg, static_cast<uint16_t>(offset), size);
  if (p == nullptr || size < bytes.size()) return false;
  std::memcpy(p, bytes.data(), bytes.size());
  return true;
}

void find_frame() {
  if (SDFCache.EmsFrameSeg == 0) SDFCache.EmsFrameSeg = EmsPageFrame();
}

// Maps page 0 of sequence n unless it is the one mapped; false on failure
// (nothing is then taken as mapped).
bool map_sequence(int16_t n) {
  if (SDFCache.SDFMappedPage == kSDFMappedBase + n) return true;
  const int16_t handle = sys::EmsFindHandle(sys::SDFHandleName(n));
  if (handle == -1 || EmsMapPage0(handle) != 0) {
    SDFCache.SDFMappedPage = 0;
    return false;
  }
  SDFCache.SDFMappedPage = static_cast<int16_t>(kSDFMappedBase + n);
  return true;
}

// A new page named as sequence n, mapped: true. A page whose naming fails
// is given back at once, so no nameless page is left allocated.
bool new_sequence_page(int16_t n) {
  int16_t handle = -1;
  EmsAllocOnePage(handle);
  if (handle == -1) return false;
  int16_t err = 0;
  EmsNameHandle(handle, sys::SDFHandleName(n), err);
  if (err != 0) {
    (void)sys::EmsFreeHandle(handle);
    return false;
  }
  if (EmsMapPage0(handle) != 0) {
    SDFCache.SDFMappedPage = 0;
    return false;
  }
  SDFCache.SDFMappedPage = static_cast<int16_t>(kSDFMappedBase + n);
  return true;
}

int16_t count_series(std::string (*name)(int16_t)) {
  int16_t n = 0;
  while (n <= kLastSequence && sys::EmsFindHandle(name(n)) != -1) ++n;
  return n;
}

void module(const char* name) {
  sys::TraceBlock.ModuleName = name;
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors) sys::ModuleTrace();
}

}  // namespace

// ------------------------------------------------------- machine level
uint16_t EmsPageFrame() noexcept {
  if (sys::EmsPresent() == 0) return 0;
  uint16_t segment = 0;
  return ems::page_frame(segment) == ems::kOk ? segment : 0;
}

void EmsAllocOnePage(int16_t& handle) noexcept {
  handle = -1;
  uint16_t h = 0;
  if (sys::EmsPresent() != 0 && ems::allocate(1, h) == ems::kOk) handle = static_cast<int16_t>(h);
}

void EmsNameHandle(int16_t handle, std::string_view name, int16_t& err) noexcept {
  err = -1;
  if (sys::EmsPresent() == 0 || handle < 0) return;
  if (ems::set_handle_name(static_cast<uint16_t>(handle), name.substr(0, 8)) == ems::kOk) err = 0;
}

int16_t EmsMapPage0(int16_t handle) noexcept {
  if (sys::EmsPresent() == 0 || handle < 0) return -1;
  return ems::map(0, 0, static_cast<uint16_t>(handle)) == ems::kOk ? 0 : -1;
}

int16_t CountEMSHandles() noexcept {
  if (sys::EmsPresent() == 0) return 0;
  return static_cast<int16_t>(count_series(&sys::BEWHandleName) +
                              count_series(&sys::SDFHandleName));
}

// ------------------------------------------------------------ layouts
std::string PackSDFDirectory(int16_t freeBytes,
                             const std::array<SDFDirEntry, kSDFDirEntries>& dir) {
  std::string b(2 + kSDFDirBytes, '\0');
  platform::memory::put_u16_le(b, 0, static_cast<uint16_t>(freeBytes));
  for (size_t i = 0; i < dir.size(); ++i) {
    platform::memory::put_u16_le(b, 2 + 4 * i, static_cast<uint16_t>(dir[i].HandleNo));
    platform::memory::put_u16_le(b, 4 + 4 * i, static_cast<uint16_t>(dir[i].Offset));
  }
  return b;
}

void UnpackSDFDirectory(std::string_view bytes, int16_t& freeBytes,
                        std::array<SDFDirEntry, kSDFDirEntries>& dir) {
  std::string b(bytes.substr(0, 2 + kSDFDirBytes));
  b.resize(2 + kSDFDirBytes, '\0');
  freeBytes = static_cast<int16_t>(platform::memory::get_u16_le(b, 0));
  for (size_t i = 0; i < dir.size(); ++i) {
    dir[i].HandleNo = static_cast<int16_t>(platform::memory::get_u16_le(b, 2 + 4 * i));
    dir[i].Offset = static_cast<int16_t>(platform::memory::get_u16_le(b, 4 + 4 * i));
  }
}

namespace {

uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

// The checksum of a record: FNV-1a taken over 8-byte little-endian words
// (the last one padded with zeros), so a record of 16 KB costs 2,000
// steps, not 16,000.
uint64_t record_checksum(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (size_t at = 0; at < bytes.size(); at += 8) {
    uint64_t word = 0;
    const size_t n = std::min<size_t>(8, bytes.size() - at);
    for (size_t i = 0; i < n; ++i) word |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    h ^= word;
    h *= 1099511628211ULL;
  }
  return h;
}

void put_u64_le(std::string& b, size_t at, uint64_t v) {
  platform::memory::put_le(b, at, v, 8);
}

}  // namespace

std::string SDFFileTag(std::string_view file, std::string_view record) {
  std::string tag(20, '\0');
  put_u64_le(tag, 0, fnv1a(sys::UpperAscii(sys::TrimBoth(file))));  // the name as DOS sees it
  platform::memory::put_u16_le(tag, 8, static_cast<uint16_t>(record.size()));
  put_u64_le(tag, 10, record_checksum(record));
  return tag;
}

// ---------------------------------------------------------- get, store
ProcStatus GetSDFFromEMS(SDHeader& header, int16_t handleNo, int16_t offset,
                         int16_t mode) noexcept {
  try {
    module("GetSDFFromEMS%");
    if (offset < 1 || offset > kHighestOffset) return kSDFBadOffset;
    if (sys::EmsPresent() == 0 || handleNo < 0 || handleNo > kLastSequence ||
        !map_sequence(handleNo)) {
      return kSDFNoHandleMap;
    }
    find_frame();
    std::string bytes;
    if (!frame_read(offset, kSDHeaderBytes, bytes)) return kSDFBadOffset;
    SDHeader got = UnpackSDHeader(bytes);
    if (mode > 1) {
      const int32_t count = int32_t{got.Count1} + got.Count2;
      if (count < 0 || !frame_read(offset + static_cast<int32_t>(kSDHeaderBytes),
                                   kSDDescriptorBytes * static_cast<size_t>(count), bytes)) {
        return kSDFBadOffset;
      }
      SDFormat.Fields.resize(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        SDFormat.Fields[static_cast<size_t>(i)] = UnpackSDDescriptor(std::string_view(bytes).substr(
            kSDDescriptorBytes * static_cast<size_t>(i), kSDDescriptorBytes));
      }
    }
    header = got;
    return 0;
  } catch (...) {
    return kSDFBadOffset;
  }
}

ProcStatus StoreSDFToEMS(SDHeader& header, int16_t& handleNo, int16_t& offset) noexcept {
  offset = 0;
  try {
    module("StoreSDFToEMS%");
    const size_t size = kSDDescriptorBytes * SDFormat.Fields.size() + kSDHeaderBytes;
    if (size > static_cast<size_t>(kSDFPageFree) || sys::EmsPresent() == 0) return 0;
    find_frame();
    int16_t free = 0;
    int16_t n = 0;
    bool fits = false;
    for (; n <= kLastSequence && !fits; ++n) {
      if (sys::EmsFindHandle(sys::SDFHandleName(n)) != -1) {
        if (!map_sequence(n)) return 0;
        free = static_cast<int16_t>(platform::memory::PeekWord(SDFCache.EmsFrameSeg, 0));
        // A free word the page cannot have (a damaged page) counts as full.
        const int16_t most = n == 0 ? kSDFDirPageFree : kSDFPageFree;
        fits = free >= 0 && free <= most && static_cast<size_t>(free) >= size;
      } else {
        // The directory page is made by the preparation, never here.
        if (n == 0 || SDFCache.EmsPagesAllowed <= CountEMSHandles()) return 0;
        if (!new_sequence_page(n)) return 0;
        free = kSDFPageFree;
        fits = true;
      }
    }
    if (!fits) return 0;
    --n;
    const int32_t at = kSDFPageBytes - free;
    std::string bytes = PackSDHeader(header);
    for (const SDFieldDescriptor& f : SDFormat.Fields) bytes += PackSDDescriptor(f);
    if (!frame_write(at, bytes)) return 0;
    platform::memory::PokeWord(SDFCache.EmsFrameSeg, 0,
                               static_cast<uint16_t>(free - static_cast<int16_t>(size)));
    handleNo = n;
    offset = static_cast<int16_t>(at);
    return 0;
  } catch (...) {
    offset = 0;
    return 0;
  }
}

// ------------------------------------------------------- the directory
void PrepareSDFDirectory() noexcept {
  try {
    if (sys::EmsPresent() == 0) return;
    if (SDFCache.EmsPagesAllowed == 0) {
      SDFCache.EmsPagesAllowed = std::max<int16_t>(0, sys::StrToInt(sys::GetSysField(99)));
      if (SDFCache.EmsPagesAllowed != 0) SDFCache.EmsFrameSeg = EmsPageFrame();
    }
    if (SDFCache.DirectoryLoaded || SDFCache.EmsPagesAllowed == 0) return;
    const int16_t handle = sys::EmsFindHandle(sys::SDFHandleName(0));
    if (handle == -1) {
      if (SDFCache.EmsPagesAllowed <= CountEMSHandles()) return;
      const bool made = new_sequence_page(0);
      SDFCache.SDFMappedPage = made ? kSDFMappedBase : 0;
      if (!made) return;
      find_frame();
      SDFCache.SDFDirectory = {};
      if (!frame_write(0, PackSDFDirectory(kSDFDirPageFree, SDFCache.SDFDirectory))) return;
      SDFCache.DirectoryLoaded = true;
      return;
    }
    if (EmsMapPage0(handle) != 0) {
      SDFCache.SDFMappedPage = 0;
      return;
    }
    SDFCache.SDFMappedPage = kSDFMappedBase;
    find_frame();
    std::string bytes;
    if (!frame_read(0, 2 + kSDFDirBytes, bytes)) return;
    int16_t free = 0;
    UnpackSDFDirectory(bytes, free, SDFCache.SDFDirectory);
    SDFCache.DirectoryLoaded = true;
  } catch (...) {
    SDFCache.DirectoryLoaded = false;
  }
}

namespace {

// The directory entry of an "FD" format the cache may hold, or none.
const SDFDirEntry* listed(const SDHeader& header) {
  if (!SDFCache.DirectoryLoaded || header.Type != "FD" || header.Number < 1 ||
      header.Number > kSDFDirEntries) {
    return nullptr;
  }
  const SDFDirEntry& e = SDFCache.SDFDirectory[static_cast<size_t>(header.Number - 1)];
  return e.Offset == 0 ? nullptr : &e;
}

}  // namespace

bool CachedSDFHeader(SDHeader& header) noexcept {
  try {
    const SDFDirEntry* e = listed(header);
    if (e == nullptr) return false;
    SDHeader got = header;
    if (GetSDFFromEMS(got, e->HandleNo, e->Offset, 1) != 0) return false;
    if (got.Type != header.Type || got.Number != header.Number) return false;
    header = got;
    return true;
  } catch (...) {
    return false;
  }
}

bool TakeSDFFromCache(SDHeader& header, int16_t mode, std::string_view file,
                      std::string_view record) noexcept {
  try {
    const SDFDirEntry* e = listed(header);
    if (e == nullptr) return false;
    SDHeader got = header;
    if (GetSDFFromEMS(got, e->HandleNo, e->Offset, mode) != 0) return false;
    // Another file's format of the same number, a format changed in the
    // file since it was stored, or an entry pointing at something else:
    // read from the file instead.
    if (got.Spare != SDFFileTag(file, record) || got.Type != header.Type ||
        got.Number != header.Number) {
      return false;
    }
    got.Spare.assign(20, '\0');
    header = got;
    return true;
  } catch (...) {
    return false;
  }
}

ProcStatus PutSDFToCache(SDHeader& header, std::string_view file,
                         std::string_view record) noexcept {
  try {
    if (!SDFCache.DirectoryLoaded || header.Type != "FD" || header.Number < 1 ||
        header.Number > kSDFDirEntries) {
      return 0;
    }
    SDHeader tagged = header;
    tagged.Spare = SDFFileTag(file, record);
    SDFDirEntry& e = SDFCache.SDFDirectory[static_cast<size_t>(header.Number - 1)];
    int16_t handleNo = e.HandleNo;
    int16_t offset = e.Offset;
    (void)StoreSDFToEMS(tagged, handleNo, offset);
    e = SDFDirEntry{handleNo, offset};
    if (!map_sequence(0)) return kSDFNoMap;
    const std::string dir = PackSDFDirectory(0, SDFCache.SDFDirectory).substr(2);
    if (!frame_write(2, dir)) return kSDFNoMap;
    return 0;
  } catch (...) {
    return kSDFNoMap;
  }
}

void ResetSDFCache() noexcept {
  SDFCache = SDFCacheState{};
}

}  // namespace lib::data
