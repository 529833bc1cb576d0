// ems.cpp: the expanded-memory driver calls (41h-46h, 5301h, 5401h) and
// the page frame at E000h in the real-mode memory map. Every
// call takes the state file's lock, reads the bookkeeping, changes it and
// writes it back, so programs that follow one another share one driver.
// Mapped pages are the file's own pages mapped into the frame, so what a
// program writes there is in the file at once. The file is ems_store.cpp's.
#include <sys/mman.h>

#include <array>
#include <cstdio>
#include <functional>

#include "platform/ems/ems_state.h"
#include "platform/ems/ems_store.h"
#include "platform/memory/memory.h"

namespace platform::ems {
namespace {

constexpr size_t kFrameBytes = size_t{kPageBytes} * kPhysicalPages;
constexpr uint16_t kSegmentsPerPage = kPageBytes / 16;

struct Driver {
  bool started = false;
  bool loaded = false;
  Store store;
  uint8_t* frame = nullptr;
  std::array<int, kPhysicalPages> shown{-1, -1, -1, -1};  // pool page in each frame page
};

Driver driver;

uint16_t frame_segment(int physical) {
  return static_cast<uint16_t>(kFrameSegment + physical * kSegmentsPerPage);
}

// Puts pool page `page` (or, for -1, an empty private page) behind
// physical page p of the frame; the frame's address never changes.
bool show_page(int p, int page) {
  if (driver.shown[p] == page) return true;
  void* at = driver.frame + size_t{kPageBytes} * p;
  void* got = page < 0 ? mmap(at, kPageBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
                       : mmap(at, kPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                              driver.store.fd,
                              static_cast<off_t>(data_offset(driver.store.total_pages) +
                                                 uint64_t{kPageBytes} * page));
  if (got == MAP_FAILED) return false;
  driver.shown[p] = page;
  return true;
}

// Makes the frame show what the bookkeeping says it shows.
bool sync_frame(const DriverState& s) {
  bool ok = true;
  for (int p = 0; p < kPhysicalPages; ++p) {
    int page =
        s.frame[p].handle == kNone ? -1 : find_page(s, s.frame[p].handle, s.frame[p].logical);
    ok = show_page(p, page) && ok;
  }
  return ok;
}

void unload() {
  if (driver.frame != nullptr) {
    for (int p = 0; p < kPhysicalPages; ++p)
      platform::memory::unregister_segment(frame_segment(p), driver.frame + size_t{kPageBytes} * p);
    munmap(driver.frame, kFrameBytes);
  }
  driver.frame = nullptr;
  driver.shown = {-1, -1, -1, -1};
  close_store(driver.store);
  driver.store = Store{};
  driver.loaded = false;
}

// The first call of a run loads the driver: the state file, then the
// frame as the last program left it.
bool load() {
  if (driver.started) return driver.loaded;
  driver.started = true;
  if (open_store(driver.store) != 0) return false;
  void* f = mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (f == MAP_FAILED) {
    close_store(driver.store);
    return false;
  }
  driver.frame = static_cast<uint8_t*>(f);
  driver.loaded = true;
  for (int p = 0; p < kPhysicalPages; ++p) {
    if (!platform::memory::register_segment(frame_segment(p), driver.frame + size_t{kPageBytes} * p,
                                            kFrameBytes - size_t{kPageBytes} * p)) {
      std::fputs("expanded memory: the page frame at E000h belongs to another buffer\n", stderr);
      unload();
      return false;
    }
  }
  // The frame shows what the last program mapped.
  DriverState s;
  std::string reason;
  if (lock_and_read(driver.store, s, reason) != 0) {
    report_refused(driver.store.path, reason);
    unload();
    return false;
  }
  sync_frame(s);
  unlock(driver.store);
  return true;
}

// One driver call under the lock. step changes the state and says
// whether it changed; the frame follows, then the file. A state file
// damaged behind our back unloads the driver.
int call(const std::function<int(DriverState&, bool&)>& step) noexcept {
  try {
    if (!load()) return kSoftwareFault;
    DriverState s;
    std::string reason;
    if (lock_and_read(driver.store, s, reason) != 0) {
      report_refused(driver.store.path, reason);
      unload();
      return kSoftwareFault;
    }
    const DriverState before = s;
    bool changed = false;
    int rc = step(s, changed);
    if (rc == kOk && changed) {
      if (!sync_frame(s) || write_state(driver.store, s) != 0) {
        sync_frame(before);
        rc = kSoftwareFault;
      }
    } else {
      sync_frame(before);
    }
    unlock(driver.store);
    return rc;
  } catch (...) {
    unlock(driver.store);
    return kSoftwareFault;
  }
}

std::string name8(std::string_view name) {
  std::string n(name.substr(0, kNameBytes));
  n.resize(kNameBytes, '\0');
  return n;
}

bool valid_handle(const DriverState& s, uint16_t handle) {
  return handle < kHandleSlots && s.handles[handle].allocated;
}

}  // namespace

bool present() noexcept {
  try {
    return load();
  } catch (...) {
    return false;
  }
}

int page_frame(uint16_t& segment) noexcept {
  return call([&](DriverState&, bool&) {
    segment = kFrameSegment;
    return kOk;
  });
}

int page_counts(uint16_t& free_count, uint16_t& total) noexcept {
  return call([&](DriverState& s, bool&) {
    free_count = free_pages(s);
    total = s.total_pages;
    return kOk;
  });
}

int allocate(uint16_t pages, uint16_t& handle) noexcept {
  return call([&](DriverState& s, bool& changed) {
    if (pages == 0) return kZeroPages;
    if (pages > s.total_pages) return kMorePagesThanTotal;
    if (pages > free_pages(s)) return kMorePagesThanFree;
    int h = 1;
    while (h < kHandleSlots && s.handles[h].allocated) ++h;
    if (h == kHandleSlots) return kNoMoreHandles;
    s.handles[h].allocated = true;
    s.handles[h].pages = pages;
    s.handles[h].name = std::string(kNameBytes, '\0');
    uint16_t next = 0;
    for (size_t i = 0; i < s.owners.size() && next < pages; ++i) {
      if (s.owners[i].handle != kNone) continue;
      s.owners[i] = PageOwner{static_cast<uint16_t>(h), next++};
      // A new page reads as zeros, whatever its last owner left in it.
      if (clear_page(driver.store, static_cast<int>(i)) != 0) return kSoftwareFault;
    }
    handle = static_cast<uint16_t>(h);
    changed = true;
    return kOk;
  });
}

int map(int physical_page, uint16_t logical_page, uint16_t handle) noexcept {
  return call([&](DriverState& s, bool& changed) {
    if (physical_page < 0 || physical_page >= kPhysicalPages) return kPhysicalPageOutOfRange;
    if (!valid_handle(s, handle)) return kInvalidHandle;
    if (logical_page == kNone) {
      s.frame[physical_page] = FrameEntry{};
    } else {
      if (logical_page >= s.handles[handle].pages) return kLogicalPageOutOfRange;
      s.frame[physical_page] = FrameEntry{handle, logical_page};
    }
    changed = true;
    return kOk;
  });
}

int deallocate(uint16_t handle) noexcept {
  return call([&](DriverState& s, bool& changed) {
    if (!valid_handle(s, handle)) return kInvalidHandle;
    if (handle == 0) return kOk;
    for (FrameEntry& f : s.frame) {
      if (f.handle == handle) f = FrameEntry{};
    }
    for (PageOwner& o : s.owners) {
      if (o.handle == handle) o = PageOwner{};
    }
    s.handles[handle] = HandleEntry{};
    changed = true;
    return kOk;
  });
}

int version(uint8_t& bcd) noexcept {
  return call([&](DriverState&, bool&) {
    bcd = 0x40;
    return kOk;
  });
}

int set_handle_name(uint16_t handle, std::string_view name) noexcept {
  return call([&](DriverState& s, bool& changed) {
    if (!valid_handle(s, handle)) return kInvalidHandle;
    const std::string n = name8(name);
    if (n != std::string(kNameBytes, '\0')) {
      for (int h = 0; h < kHandleSlots; ++h) {
        if (h != handle && s.handles[h].allocated && s.handles[h].name == n) return kNameExists;
      }
    }
    s.handles[handle].name = n;
    changed = true;
    return kOk;
  });
}

int search_handle_name(std::string_view name, uint16_t& handle) noexcept {
  return call([&](DriverState& s, bool&) {
    const std::string n = name8(name);
    if (n == std::string(kNameBytes, '\0')) return kNameExists;
    for (int h = 0; h < kHandleSlots; ++h) {
      if (s.handles[h].allocated && s.handles[h].name == n) {
        handle = static_cast<uint16_t>(h);
        return kOk;
      }
    }
    return kNameNotFound;
  });
}

void shutdown() noexcept {
  unload();
  driver.started = false;
}

std::string state_path() noexcept {
  try {
    return driver.loaded ? driver.store.path : std::string();
  } catch (...) {
    return {};
  }
}

}  // namespace platform::ems
