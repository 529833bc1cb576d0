// d0_file.cpp: the D0 reader ("TXDBD0IN"): opening and closing a D0
// file, its cached block, the flags and tables, the three iterators and
// the look-up by id. The layout is tabled in d0_file.h. The block is
// always kD0Bytes long once loaded, so no offset below can run past it.
#include "programs/signon/d0_file.h"

#include <array>

#include "lib/data/dos_file_registry.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace data = lib::data;

constexpr const char* kTraceName = "TXDBD0IN";
using lib::system::kInputPastEnd;
using lib::system::kOutOfMemory;

// 0-based offsets of the table in d0_file.h.
constexpr size_t kNamesAt = 1;
constexpr size_t kBytesAt = 6001;
constexpr size_t kFlagsAt = 6201;
constexpr size_t kIdsAt = 6401;
constexpr size_t kCodesAt = 7201;
constexpr size_t kUnusedAt = 8401;
// These checks pin each table to the end of the one before, so a changed size or offset stops the
// build instead of shifting every later field. The names, for example, end at 1 + 200 * 30 = 6001,
// where the per-entry bytes begin.
static_assert(kNamesAt + kD0Entries * kD0NameBytes == kBytesAt);
static_assert(kBytesAt + kD0Entries == kFlagsAt);
static_assert(kFlagsAt + kD0Entries == kIdsAt);
static_assert(kIdsAt + kD0Entries * 4 == kCodesAt);
static_assert(kCodesAt + kD0Entries * kD0CodeBytes == kUnusedAt);
static_assert(kUnusedAt + 61 == kD0Bytes);

constexpr uint8_t kBit4 = 0x08;
constexpr uint8_t kBitW = 0x10;  // bit 5
constexpr uint8_t kBitD = 0x20;  // bit 6

// Mode words of the registry: binary, access, sharing.
constexpr int16_t kModeReadShared = 0x4120;
constexpr int16_t kModeReadWriteShared = 0x4320;
constexpr int16_t kModeExclusive = 0x1320;

struct D0Reader {
  std::string cache;  // empty = not loaded
  std::string state;
  // Each slot holds the index its iterator returned last; 0 means the next search starts at entry
  // 1.
  std::array<int16_t, 3> positions{};  // NextD0FlagForm, NextD0Form, NextD0WForm
};
D0Reader reader;

// Entry i from 1.
std::string entry_name(int i) {
  // Entry 2 starts at 1 + 1 * 30 = 31, and entry 200 at 5971, so its last byte is 6000, just
  // before the next table. The cache must be loaded first.
  return reader.cache.substr(kNamesAt + static_cast<size_t>(i - 1) * kD0NameBytes, kD0NameBytes);
}
uint8_t entry_flags(int i) {
  return static_cast<uint8_t>(reader.cache[kFlagsAt + static_cast<size_t>(i - 1)]);
}
int32_t entry_id(int i) {
  return static_cast<int32_t>(
      platform::memory::get_le(reader.cache, kIdsAt + static_cast<size_t>(i - 1) * 4, 4));
}
std::string entry_code(int i) {
  return reader.cache.substr(kCodesAt + static_cast<size_t>(i - 1) * kD0CodeBytes, kD0CodeBytes);
}
bool blank(const std::string& text) {
  return sys::TrimRight(text).empty();
}

using Match = bool (*)(uint8_t flags);

// Shared body of the three iterators: which picks the position slot, match tests the flags. The
// search resumes one past the saved position, so 5 continues at entry 6, while 200 leaves nothing
// to scan and goes straight to the end result.
ProcStatus next_entry(int which, Match match, int16_t file_no, std::string& name, int16_t& index,
                      std::string& id) {
  // Must come before any entry is read, because the accessors index the cache without checking
  // that it is filled.
  if (const ProcStatus rc = LoadD0File(file_no); rc != 0) return rc;
  int16_t& position = reader.positions[static_cast<size_t>(which)];
  for (int i = position + 1; i <= kD0Entries; ++i) {
    if (blank(entry_name(i)) || !match(entry_flags(i))) continue;
    name = entry_name(i);
    index = static_cast<int16_t>(i);
    // Both parts lose their padding before they are joined: state "ca" with code "12    " gives
    // "CA12". Only the state is put in upper case.
    id = sys::UpperAscii(sys::TrimRight(reader.state)) + sys::TrimRight(entry_code(i));
    position = index;
    return 0;
  }
  name.clear();
  id.clear();
  index = -1;
  position = 0;
  return 0;
}

}  // namespace

std::string D0FileName(const std::string& state, const std::string& pass) noexcept {
  try {
    return sys::SystemDir() + sys::GetSysField(18) + state + "D" + pass + sys::GetSysField(7) +
           sys::GetSysField(105);
  } catch (...) {
    return {};
  }
}

ProcStatus OpenCloseD0File(int16_t& file_no, std::string& name, int16_t operation,
                           std::string& state, std::string& pass) noexcept {
  try {
    const double pass_value = sys::NumericValue(pass);
    // Refused calls leave before anything changes, so the cache and the current state stay as they
    // were. The pass is checked on a close too.
    if (operation < kD0ReadShared || operation > kD0Close || pass_value < 0 || pass_value > 4)
      return -1;
    if (operation != kD0Close && name.empty()) {
      // The defaults are filled in first because the file name is built from them. A caller that
      // supplies a name gets neither default.
      if (state.empty()) state = sys::GetSysField(17);
      if (pass.empty()) pass = sys::GetSysField(20);
      name = D0FileName(state, pass);
    }
    // Stored after the defaults, so the iterators' ids use the filled-in state, and before the
    // registry is called, so it changes even when the open fails.
    reader.state = state;
    int16_t mode = 0;
    int16_t rec_len = 0;
    if (operation == kD0Close) {
      // The only place that empties the cache; an open leaves it alone. Close the old file before
      // reading another, or the loaded block goes on answering.
      reader.cache.clear();
      return data::OpenCloseDOSFile(data::kDOSClose, file_no, name, mode, rec_len, 0);
    }
    mode = operation == kD0ReadShared        ? kModeReadShared
           : operation == kD0ReadWriteShared ? kModeReadWriteShared
                                             : kModeExclusive;
    return data::OpenCloseDOSFile(data::kDOSOpen, file_no, name, mode, rec_len,
                                  data::kDOSMustExist | data::kDOSRewind);
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus LoadD0File(int16_t file_no) noexcept {
  try {
    // A filled cache answers for whatever file_no is passed; the number matters only for the first
    // read.
    if (!reader.cache.empty()) return 0;
    // Blanks until a read succeeds: a failed read leaves them in place.
    reader.cache.assign(kD0Bytes, ' ');
    std::string block;
    int rc = platform::dos::read_at(file_no, -1, kD0Bytes, block);
    // A short read can come back without an error, so the length is checked as well; only a full
    // block may replace the cache, since every offset relies on its size.
    if (rc == 0 && block.size() != static_cast<size_t>(kD0Bytes)) rc = kInputPastEnd;
    if (rc != 0) return sys::TraceError(rc, __LINE__, kTraceName);
    reader.cache = std::move(block);
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus GetD0Flags(int16_t file_no, std::string& byte, std::string& flags,
                      int16_t mode) noexcept {
  try {
    if (const ProcStatus rc = LoadD0File(file_no); rc != 0) return rc;
    byte = reader.cache.substr(0, 1);
    // With mode 0 or 1 the caller's flags text is left untouched.
    if (mode > 1) flags = reader.cache.substr(kFlagsAt, kD0Entries);
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus GetD0Tables(int16_t file_no, std::string& bytes, std::string& flags,
                       std::string& ids) noexcept {
  try {
    if (const ProcStatus rc = LoadD0File(file_no); rc != 0) return rc;
    bytes = reader.cache.substr(kBytesAt, kD0Entries);
    flags = reader.cache.substr(kFlagsAt, kD0Entries);
    ids = reader.cache.substr(kIdsAt, kD0Entries * 4);
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus NextD0FlagForm(int16_t file_no, std::string& name, int16_t& index,
                          std::string& id) noexcept {
  try {
    return next_entry(
        0, [](uint8_t f) { return (f & kBit4) != 0 && (f & (kBitW | kBitD)) == 0; }, file_no, name,
        index, id);
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus NextD0Form(int16_t file_no, std::string& name, int16_t& index,
                      std::string& id) noexcept {
  try {
    return next_entry(
        1, [](uint8_t f) { return (f & (kBitW | kBitD)) == 0; }, file_no, name, index, id);
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus NextD0WForm(int16_t file_no, std::string& name, int16_t& index,
                       std::string& id) noexcept {
  try {
    // Bit 6 is not tested here: flags of 30h match, although FindD0Entry reports such an entry as
    // "D".
    return next_entry(
        2, [](uint8_t f) { return (f & kBitW) != 0; }, file_no, name, index, id);
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

ProcStatus FindD0Entry(int16_t file_no, int32_t id, int16_t& index, std::string& name,
                       std::string& kind) noexcept {
  try {
    if (const ProcStatus rc = LoadD0File(file_no); rc != 0) return rc;
    index = 0;
    for (int i = 1; i <= kD0Entries; ++i) {
      // Ids need not be unique: the lowest index wins.
      if (entry_id(i) != id) continue;
      index = static_cast<int16_t>(i);
      name = entry_name(i);
      const uint8_t f = entry_flags(i);
      // The order decides the kind: a blank name overrides the flags, and bit 6 is tested before
      // bit 5, so 30h gives "D", 10h "W" and 08h "F".
      kind = blank(name) ? "" : (f & kBitD) ? "D" : (f & kBitW) ? "W" : "F";
      break;
    }
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

}  // namespace programs::signon
