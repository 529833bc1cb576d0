// dos_search.h: finding files by a wildcard pattern with their directory
// entries, reading and changing attributes, and the remote-drive test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::system {

// The directory entry of the last file found: 43 bytes, the DOS find
// buffer's layout.
//   OFFSET  SIZE  FIELD
//   0       21    reserved (search state)
//   21      1     attribute byte
//   22      2     time of last change, DOS packed
//   24      2     date of last change, DOS packed
//   26      4     size, unsigned little-endian
//   30      13    name and extension, NUL-terminated
inline constexpr int kFindInfoBytes = 43;
struct FindInfo {
  std::string bytes = std::string(kFindInfoBytes, '\0');
};

// One search is under way at a time, as with DOS's single find buffer:
// FindFirst starts it over, FindNext goes on with it.
//
// Starts a search for pattern (a DOS path whose last part may hold * and ?)
// with the DOS search attribute attr (hidden, system, directory entries
// added to the normal files) and puts the first entry found into the find
// buffer (GetFindInfo). 0 when one was found; otherwise DOS's answer, not
// traced: 1018 (kDosNoMoreFiles) when the directory holds no match, 1003
// (kDosPathNotFound) for a missing directory or a pattern DOS refuses,
// 1015 an unmapped drive, 1021 a drive not ready; 7, traced, when memory
// ran out.
[[nodiscard]] ProcStatus FindFirst(std::string_view pattern, int16_t attr) noexcept;
// The next entry of the search: its name ("NAME.EXT") in name and its
// entry in the find buffer; 0, or 1018 (kDosNoMoreFiles, name "") when
// the search has ended or none was started; 7, traced, when memory ran
// out.
[[nodiscard]] ProcStatus FindNext(std::string& name) noexcept;
// A copy of the find buffer: the entry FindFirst or FindNext found last.
void GetFindInfo(FindInfo& info) noexcept;
// Decoded members of a FindInfo; 0 or "" for a buffer too short.
uint8_t FindInfoAttr(const FindInfo& info) noexcept;
uint32_t FindInfoSize(const FindInfo& info) noexcept;
std::string FindInfoName(const FindInfo& info);

// set 0: reads the attribute byte of the file name into attr; set not 0:
// gives the file the attribute attr (low byte). 0, or DOS's answer as
// 1000 + code (1002 file not found, 1003 path not found, 1005 a
// directory or volume bit in a set, 1015 unmapped drive); 7, traced, when
// memory ran out.
[[nodiscard]] ProcStatus FileAttr(std::string_view name, int16_t& attr, int16_t set) noexcept;
// Every file matching pattern (hidden ones too): mode 0 clears read-only, 1
// sets it, 2 clears hidden, 3 sets it; another mode changes nothing. Runs
// the one search (FindFirst) to its end: 0 when every matching file was
// changed, and when none matches (1018 is the search's end); otherwise the
// first other FindFirst, FileAttr or FindNext status (1003, 1015...).
[[nodiscard]] ProcStatus SetRAttrs(std::string_view pattern, int16_t mode) noexcept;
// Not 0 (bit 12, 4096) when drive (0 the current, 1 A:, 2 B:...) is a
// network drive, 0 for a local one or one DOS does not know. The setting
// "BIO" exactly "R" makes every drive a network drive. Never fails.
[[nodiscard]] int16_t IsRemoteDrive(int16_t drive) noexcept;

}  // namespace lib::system
