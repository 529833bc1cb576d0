// dos_search.cpp: finding files by a wildcard pattern (one search under
// way at a time, as with DOS's single find buffer), reading and setting
// attributes, SetRAttrs over a pattern, and the remote-drive test. The
// directory listing, attributes and IOCTL answers are platform/dos's.

#include "lib/system/dos_search.h"

#include <string>
#include <vector>

#include "lib/system/boundary.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace lib::system {

namespace {

using platform::memory::get_le;
using platform::memory::put_le;

// Offsets in the 43-byte find buffer (see dos_search.h). The reserved part
// holds our search state the way DOS kept its own there:
//   0       1     search attribute
//   1       11    the pattern's name and extension, blank-padded
//   12      2     index of the next entry, little-endian
//   14      7     zero
constexpr size_t kOffSearchAttr = 0;
constexpr size_t kOffPattern = 1;
constexpr size_t kOffNextIndex = 12;
constexpr size_t kOffAttr = 21;
constexpr size_t kOffTime = 22;
constexpr size_t kOffDate = 24;
constexpr size_t kOffSize = 26;
constexpr size_t kOffName = 30;
constexpr size_t kNameBytes = 13;
static_assert(kOffName + kNameBytes == kFindInfoBytes);

struct SearchState {
  std::vector<platform::dos::FoundEntry> entries;
  size_t next = 0;
  FindInfo buffer;
};
SearchState search;

// The pattern's last component as DOS kept it: name and extension
// blank-padded to 8 and 3.
std::string pattern_83(std::string_view pattern) {
  const size_t cut = pattern.find_last_of("\\:");
  const std::string_view last = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const size_t dot = last.find('.');
  std::string name(last.substr(0, dot));
  std::string ext(dot == std::string_view::npos ? std::string_view{} : last.substr(dot + 1));
  name.resize(8, ' ');
  ext.resize(3, ' ');
  return name + ext;
}

void fill_buffer(const platform::dos::FoundEntry& e) {
  std::string& b = search.buffer.bytes;
  b[kOffAttr] = static_cast<char>(e.attr);
  put_le(b, kOffTime, e.time, 2);
  put_le(b, kOffDate, e.date, 2);
  put_le(b, kOffSize, e.size, 4);
  // "NAME.EXT" is at most 12 characters; the 13th byte is always its NUL.
  std::string name = e.name.substr(0, kNameBytes - 1);
  name.resize(kNameBytes, '\0');
  b.replace(kOffName, kNameBytes, name);
  put_le(b, kOffNextIndex, static_cast<uint32_t>(search.next), 2);
}

}  // namespace

// DOS's own answers (1000 + code) are results, not errors: no trace.
ProcStatus FindFirst(std::string_view pattern, int16_t attr) noexcept {
  try {
    std::vector<platform::dos::FoundEntry> found;
    const int rc = platform::dos::find_files(pattern, static_cast<uint16_t>(attr), found);
    search.entries.clear();
    search.next = 0;
    if (rc != 0) return static_cast<ProcStatus>(rc);
    search.entries = std::move(found);
    std::string& b = search.buffer.bytes;
    b.assign(kFindInfoBytes, '\0');
    b[kOffSearchAttr] = static_cast<char>(attr & 0xFF);
    b.replace(kOffPattern, 11, pattern_83(pattern).substr(0, 11));
    search.next = 1;
    fill_buffer(search.entries.front());
    return kOk;
  } catch (...) {
    return CaughtError(__LINE__, "TXFINDIT(FindFirst)");
  }
}

ProcStatus FindNext(std::string& name) noexcept {
  try {
    name.clear();
    if (search.next == 0 || search.next >= search.entries.size()) {
      search.next = 0;
      return kDosNoMoreFiles;
    }
    const platform::dos::FoundEntry& e = search.entries[search.next];
    ++search.next;
    fill_buffer(e);
    name = e.name;
    return kOk;
  } catch (...) {
    return CaughtError(__LINE__, "TXFINDIT(FindNext)");
  }
}

void GetFindInfo(FindInfo& info) noexcept {
  try {
    info.bytes = search.buffer.bytes;
  } catch (...) {
  }
}

uint8_t FindInfoAttr(const FindInfo& info) noexcept {
  return info.bytes.size() > kOffAttr ? static_cast<uint8_t>(info.bytes[kOffAttr]) : 0;
}

uint32_t FindInfoSize(const FindInfo& info) noexcept {
  return info.bytes.size() >= kOffSize + 4 ? get_le(info.bytes, kOffSize, 4) : 0;
}

std::string FindInfoName(const FindInfo& info) {
  if (info.bytes.size() < kFindInfoBytes) return {};
  const std::string field = info.bytes.substr(kOffName, kNameBytes);
  return field.substr(0, field.find('\0'));
}

// attr receives the attribute read, or the one set.
ProcStatus FileAttr(std::string_view name, int16_t& attr, int16_t set) noexcept {
  try {
    if (set == 0) {
      uint8_t value = 0;
      const int rc = platform::dos::get_attr(name, value);
      if (rc == 0) attr = value;
      return static_cast<ProcStatus>(rc);
    }
    return static_cast<ProcStatus>(
        platform::dos::set_attr(name, static_cast<uint8_t>(attr & 0xFF)));
  } catch (...) {
    return CaughtError(__LINE__, "TXSETATR(SetRAttrs)");
  }
}

// Modes: 0 clear read-only, 1 set read-only, 2 clear hidden, 3 set hidden.
// Runs the module's one search to its end; "no more files" is success.
ProcStatus SetRAttrs(std::string_view pattern, int16_t mode) noexcept {
  try {
    const size_t slash = pattern.rfind('\\');
    const std::string dir(slash == std::string_view::npos ? std::string_view{}
                                                          : pattern.substr(0, slash + 1));
    const int16_t bit = mode < 2 ? platform::dos::kAttrReadOnly : platform::dos::kAttrHidden;
    const bool on = (mode & 1) != 0;
    ProcStatus rc = FindFirst(pattern, platform::dos::kAttrHidden);
    std::string found = FindInfoName(search.buffer);
    while (rc == kOk) {
      const std::string name = dir + found;
      int16_t attr = 0;
      rc = FileAttr(name, attr, 0);
      if (rc == kOk && mode >= 0 && mode <= 3) {
        attr = static_cast<int16_t>(on ? (attr | bit) : (attr & ~bit));
        rc = FileAttr(name, attr, 1);
      }
      if (rc == kOk) rc = FindNext(found);
    }
    return rc == kDosNoMoreFiles ? kOk : rc;
  } catch (...) {
    return CaughtError(__LINE__, "TXSETATR(SetRAttrs)");
  }
}

// "BIO" exactly "R" makes every drive a network drive; otherwise DOS's
// IOCTL answer, where an error (an invalid drive) counts as local.
int16_t IsRemoteDrive(int16_t drive) noexcept {
  try {
    if (platform::dos::getenv_text("BIO") == "R") return 1;
    uint16_t word = 0;
    if (platform::dos::ioctl_is_remote(drive, word) != 0) return 0;
    return static_cast<int16_t>(word & 0x1000);
  } catch (...) {
    return 0;
  }
}

}  // namespace lib::system
