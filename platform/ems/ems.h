// ems.h: expanded memory (LIM EMS 4.0) as a resident driver would offer it
// through INT 67h: page counts, allocation, mapping into the page frame,
// deallocation, version, and handle names. The driver's state (handles,
// names, page contents, the mapping) lives in one file per workstation in a
// run-time directory, under a file lock, so it outlives a program and is
// seen by the next program of the chain.
//
// Settings:
//   TXEMSPAGES  total pages of 16 KB (1 to 2048); unset or 0: no driver.
//               Another size than the state file has starts it afresh,
//               unless another program of the workstation has it open:
//               then the file keeps its size, and this program is told
//               (on stderr) and runs with the file's pages.
//   TXEMSDIR    the directory of the state files; default
//               $XDG_RUNTIME_DIR/txems, else /tmp/txems-<uid> (mode 0700,
//               refused when owned by someone else or open to others)
//   WSID        the workstation: the state file is "ws-<WSID>.ems"
//
// Results are the driver's status as it comes back in AH: 0 success, else
// one of the codes below. Without a driver every call answers 80h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::ems {

inline constexpr int kOk = 0x00;
inline constexpr int kSoftwareFault = 0x80;  // also: no driver loaded
inline constexpr int kInvalidHandle = 0x83;
inline constexpr int kUnknownFunction = 0x84;
inline constexpr int kNoMoreHandles = 0x85;
inline constexpr int kMorePagesThanTotal = 0x87;
inline constexpr int kMorePagesThanFree = 0x88;
inline constexpr int kZeroPages = 0x89;
inline constexpr int kLogicalPageOutOfRange = 0x8A;
inline constexpr int kPhysicalPageOutOfRange = 0x8B;
inline constexpr int kNameNotFound = 0xA0;
inline constexpr int kNameExists = 0xA1;  // 5301h: on another handle; 5401h: the null name

inline constexpr uint16_t kPageBytes = 16384;
inline constexpr int kPhysicalPages = 4;  // the frame: 64 KB
// Physical page p at E000h + p * 400h, registered in the real-mode memory
// map (platform/memory) while the driver is loaded.
inline constexpr uint16_t kFrameSegment = 0xE000;
inline constexpr int kMaxPages = 2048;  // 32 MB, the LIM 4.0 limit
inline constexpr int kNameBytes = 8;

// The presence probe (the "EMMXXXX0" device): true when the setting gives
// pages and the workstation's state file is sound. The first call of any
// function here reads the settings and opens the state; a damaged or
// foreign state file is refused with a message on stderr, and the driver
// is then absent for the rest of the run.
bool present() noexcept;

// 41h: the segment of the page frame (E000h).
[[nodiscard]] int page_frame(uint16_t& segment) noexcept;
// 42h: unallocated and total pages.
[[nodiscard]] int page_counts(uint16_t& free_pages, uint16_t& total_pages) noexcept;
// 43h: a new handle owning pages (cleared to zeros). 89h for 0 pages, 87h
// for more than the total, 88h for more than are free, 85h when all 254
// handles are in use. handle is left alone on failure.
[[nodiscard]] int allocate(uint16_t pages, uint16_t& handle) noexcept;
// 44h: maps a logical page of a handle into physical page 0-3 of the frame
// (logical page FFFFh unmaps it). 8Bh bad physical page, 83h bad handle,
// 8Ah logical page beyond the handle's pages. Writes through the frame go
// straight to the state file, so the next program sees them.
[[nodiscard]] int map(int physical_page, uint16_t logical_page, uint16_t handle) noexcept;
// 45h: frees a handle, its pages and its name; physical pages that showed
// them are unmapped. 83h for a handle not allocated. Handle 0 (the
// system's) owns no pages and always succeeds.
[[nodiscard]] int deallocate(uint16_t handle) noexcept;
// 46h: the version in packed decimal: 40h for 4.0.
[[nodiscard]] int version(uint8_t& bcd) noexcept;
// 5301h: names a handle. A name is 8 raw bytes (a shorter text is filled
// with NULs, a longer one cut); 8 NULs take the name away. A1h when
// another handle already has that name, 83h for a bad handle.
[[nodiscard]] int set_handle_name(uint16_t handle, std::string_view name) noexcept;
// 5401h: the handle with this name. A0h when none has it, A1h when the
// name asked for is the null name (8 NULs).
[[nodiscard]] int search_handle_name(std::string_view name, uint16_t& handle) noexcept;

// Forgets this process's view of the driver: the frame is unmapped, the
// state file closed, and the next call reads the settings again. The
// state file itself stays, as a resident driver's memory would.
void shutdown() noexcept;

// The host path of this workstation's state file (empty before the first
// call or without a driver); for messages and tests.
std::string state_path() noexcept;

}  // namespace platform::ems
