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

ProcStatus FindFirst(std::string_view spec, int16_t attr) noexcept;
ProcStatus FindNext(std::string& name) noexcept;
void GetFindInfo(FindInfo& info) noexcept;
// Decoded members of a FindInfo.
uint8_t FindInfoAttr(const FindInfo& info) noexcept;
uint32_t FindInfoSize(const FindInfo& info) noexcept;
std::string FindInfoName(const FindInfo& info);

ProcStatus FileAttr(std::string_view name, int16_t& attr, int16_t set) noexcept;
ProcStatus SetRAttrs(std::string_view spec, int16_t mode) noexcept;
int16_t IsRemoteDrive(int16_t drive) noexcept;

}  // namespace lib::system
