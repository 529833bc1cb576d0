// sd_cache.h: the format cache in expanded memory. Formats of type "FD",
// once read from a format file, are kept in pages of expanded memory held
// by the workstation's handles "TXSDF" + id + sequence (SDFHandleName);
// the pages outlive the program, so the next program run on the same
// workstation takes the format from there, until the next sign-on frees
// the handles. ReadSDFormat (sd_format.h) is the one user.
//
// Page of handle sequence 0 (the directory page), 16384 bytes:
//   OFFSET  SIZE     CONTENT
//   0       2        free bytes of the page (15582 when new: 16384 - 802)
//   2       200 x 4  SDFDirectory: entry i for format number i (1 to 200):
//                    HandleNo (2, the sequence of the page holding it),
//                    Offset (2, in that page; 0 = not cached)
//   802     rest     cached formats
// Page of handle sequence n >= 1:
//   0       2        free bytes (16382 when new)
//   2       rest     cached formats
// A cached format: the 106-byte header, then 27 bytes per descriptor (as
// many as its two field counts together), formats one after another; a
// page's next free offset is 16384 minus its free word. Bytes 58-77 of a
// cached header (unfilled in the format file) carry the copy's tag
// (SDFFileTag), which the reader clears again:
//   OFFSET  SIZE  CONTENT
//   58      8     hash of the format file's name (FNV-1a, 64 bits)
//   66      2     length of the "F" record it was read from
//   68      8     checksum of that record (FNV-1a, 64 bits)
//   76      2     0
// A copy is handed back only when the file has that name and its "F"
// record still has that length and checksum: a format of another file
// with the same number, or one changed in the file since it was stored,
// is read from the file again (and stored anew).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/data/sd_format.h"

namespace lib::data {

// Statuses of the cache.
inline constexpr ProcStatus kSDFNoMap = 20000;        // a page cannot be mapped
inline constexpr ProcStatus kSDFNoPage = 20001;       // no page allocated, or the limit
inline constexpr ProcStatus kSDFTooLarge = 20004;     // format above 16382 bytes
inline constexpr ProcStatus kSDFNoHandleMap = 20005;  // the handle's page cannot be mapped
inline constexpr ProcStatus kSDFBadOffset = 20006;    // offset outside the page

inline constexpr int16_t kSDFDirEntries = 200;
inline constexpr int16_t kSDFPageBytes = 16384;
inline constexpr int16_t kSDFDirBytes = 800;
inline constexpr int16_t kSDFDirPageFree = 15582;  // 16384 - 2 - 800
inline constexpr int16_t kSDFPageFree = 16382;     // 16384 - 2
inline constexpr int16_t kSDFMappedBase = 256;     // SDFMappedPage: 256 + sequence

struct SDFDirEntry {
  int16_t HandleNo = 0;
  int16_t Offset = 0;
};

// The cache's state, one set per program run.
struct SDFCacheState {
  int16_t EmsPagesAllowed = 0;  // field 99, negative as 0; read again while 0
  uint16_t EmsFrameSeg = 0;     // the page frame; 0 until known
  bool DirectoryLoaded = false;
  std::array<SDFDirEntry, kSDFDirEntries> SDFDirectory{};  // entry i is element i - 1
  int16_t SDFMappedPage = 0;  // 256 + n: page 0 of sequence n is mapped
};
extern SDFCacheState SDFCache;

// ---- machine level: expanded memory through the driver ----
// The page frame's segment (41h), 0 on failure.
uint16_t EmsPageFrame() noexcept;
// One new page (43h): handle receives it, or -1.
void EmsAllocOnePage(int16_t& handle) noexcept;
// Names a handle (5301h) with 8 characters: err 0, or -1.
void EmsNameHandle(int16_t handle, std::string_view name, int16_t& err) noexcept;
// Maps logical page 0 of the handle into physical page 0 (44h): 0 or -1.
int16_t EmsMapPage0(int16_t handle) noexcept;

// The handles of this workstation: the "TXBEW" series and the "TXSDF"
// series, each counted from 0 to its first missing number.
int16_t CountEMSHandles() noexcept;

// Copies the cached format at handle sequence handleNo, offset, into
// header and (mode above 1) SDFormat.Fields. 0; 20005 when the page cannot
// be mapped; 20006 when the offset, or the format's end, lies outside the
// page.
[[nodiscard]] ProcStatus GetSDFFromEMS(SDHeader& header, int16_t handleNo, int16_t offset,
                                       int16_t mode) noexcept;

// Stores header and SDFormat.Fields in the first page with room (a new
// page while the workstation holds fewer handles than allowed); handleNo
// and offset receive where, offset 0 when it was not stored. Always 0.
[[nodiscard]] ProcStatus StoreSDFToEMS(SDHeader& header, int16_t& handleNo,
                                       int16_t& offset) noexcept;

// ---- as ReadSDFormat uses them ----
// Finds or creates the directory page and loads the directory (only with
// a driver present and pages allowed); failures leave it unloaded.
void PrepareSDFDirectory() noexcept;
// For an "FD" format numbered 1 to 200 that the directory lists: the
// cached copy's header, whose TotalLength says how much of the "F" record
// to read for TakeSDFFromCache; false when there is no readable copy.
bool CachedSDFHeader(SDHeader& header) noexcept;
// For an "FD" format numbered 1 to 200 that the directory lists and that
// was stored from this file and from this very "F" record (record: the
// record as the file holds it now, TotalLength bytes): header and
// descriptors from the cache; true when taken.
bool TakeSDFFromCache(SDHeader& header, int16_t mode, std::string_view file,
                      std::string_view record) noexcept;
// Stores a format just read from file (record: its "F" record, whole) and
// writes the directory back. 0, or 20000 when the directory page cannot
// be mapped back.
[[nodiscard]] ProcStatus PutSDFToCache(SDHeader& header, std::string_view file,
                                       std::string_view record) noexcept;

// The directory page's first 802 bytes and back (free word and entries).
std::string PackSDFDirectory(int16_t freeBytes, const std::array<SDFDirEntry, kSDFDirEntries>& dir);
void UnpackSDFDirectory(std::string_view bytes, int16_t& freeBytes,
                        std::array<SDFDirEntry, kSDFDirEntries>& dir);

// The tag of a copy of record, read from file, as it goes into a cached
// header (20 bytes, layout above).
std::string SDFFileTag(std::string_view file, std::string_view record);

// Forgets the state of this run (for tests and a new program run).
void ResetSDFCache() noexcept;

}  // namespace lib::data
