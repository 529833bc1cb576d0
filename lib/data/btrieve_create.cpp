// btrieve_create.cpp: BtrieveFileSpec, BtrieveKeySpec and CreateBtrieveFile
// (trace name "TXBTCREA/CreateBtrieveFile%"). The byte layouts are tabled
// in btrieve_create.h; the slot handling of the create is BtrieveFar's, the
// file storage platform/btrieve's.

#include "lib/data/btrieve_create.h"

#include <vector>

#include "lib/data/btrieve_far.h"
#include "lib/system/trace.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace lib::data {

namespace {

using platform::memory::put_u16_le;

constexpr int kPageBytes = 512;
constexpr uint16_t kFlagCompression = 8;
constexpr uint16_t kFlagVariableLength = 1;
constexpr uint16_t kKeyDuplicates = 1;
constexpr uint16_t kKeyModifiable = 2;
constexpr uint16_t kKeySegmented = 0x10;
constexpr uint16_t kKeyExtended = 0x100;
constexpr int16_t kAutoIncrementType = 15;

static_assert(kSpecBytes == 16);

// The page size for a record: the record, 8 bytes per duplicate key and
// the page's own 6 (+ 4 for variable length), up to a multiple of 512.
uint16_t page_size(int16_t recLen, int16_t nDup, bool var_len) {
  int32_t p = int32_t{recLen} + 8 * int32_t{nDup} + 6 + (var_len ? 4 : 0);
  if (p > 0) p = (p + kPageBytes - 1) / kPageBytes * kPageBytes;
  return static_cast<uint16_t>(p);
}

// The name as the record manager reads it from its key buffer: up to the
// first blank or NUL.
std::string_view file_part(std::string_view name) {
  const size_t end = name.find_first_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? name : name.substr(0, end);
}

}  // namespace

BtrieveSpec BtrieveFileSpec(int16_t recLen, int16_t nKeys, int16_t nDup, int16_t autoKey,
                            int16_t varLen) {
  std::string block(kSpecBytes, '\0');
  put_u16_le(block, 0, static_cast<uint16_t>(recLen));
  put_u16_le(block, 2, page_size(recLen, nDup, varLen == 1));
  put_u16_le(block, 10, varLen == 1 ? kFlagCompression | kFlagVariableLength : kFlagCompression);
  if (autoKey == 1) {
    put_u16_le(block, 4, static_cast<uint16_t>(nKeys + 1));
    block += BtrieveKeySpec(1, 4, 0, 0, kAutoIncrementType, 0);
  } else {
    put_u16_le(block, 4, static_cast<uint16_t>(nKeys));
  }
  return block;
}

BtrieveSpec BtrieveKeySpec(int16_t pos, int16_t len, int16_t dup, int16_t modifiable,
                           int16_t extType, int16_t segmented) {
  std::string block(kSpecBytes, '\0');
  put_u16_le(block, 0, static_cast<uint16_t>(pos));
  put_u16_le(block, 2, static_cast<uint16_t>(len));
  uint16_t flags = 0;
  if (extType != 0) {
    flags |= kKeyExtended;
    block[10] = static_cast<char>(extType & 0xFF);
  }
  if (dup == 1) flags |= kKeyDuplicates;
  if (modifiable == 1) flags |= kKeyModifiable;
  if (segmented == 1) flags |= kKeySegmented;
  put_u16_le(block, 4, flags);
  return block;
}

ProcStatus CreateBtrieveFile(std::string_view name, std::string_view spec,
                             int16_t failIfExists) noexcept {
  constexpr const char* kTraceName = "TXBTCREA/CreateBtrieveFile%";
  try {
    const std::string path(file_part(name));
    const bool exists = !path.empty() && platform::dos::file_exists(path);
    if (exists) {
      if (failIfExists != 0) return kBtrFileExists;
      uint8_t attr = 0;
      if (platform::dos::get_attr(path, attr) == 0 && (attr & platform::dos::kAttrReadOnly) != 0) {
        return lib::system::TraceError(lib::system::kPermissionDenied, __LINE__, kTraceName);
      }
    }
    std::vector<uint8_t> block(spec.begin(), spec.end());
    int16_t file_no = 0;
    int16_t len = static_cast<int16_t>(block.size());
    std::string key = std::string(name) + ' ';
    // An existing file is not deleted first: the record manager builds the
    // new one beside it and renames it over the old one only once it is
    // complete (key number 0), so a create that fails keeps the old file
    // and its records. A new name is created with -1, which refuses a file
    // that appeared meanwhile.
    const ProcStatus rc = BtrieveFar(platform::btrieve::kCreate, file_no, block.data(), len, key,
                                     exists ? int16_t{0} : int16_t{-1});
    // Held open elsewhere: refused, as the delete refused it.
    if (exists && rc == kBtrFileLocked) {
      return lib::system::TraceError(lib::system::kPermissionDenied, __LINE__, kTraceName);
    }
    return rc;
  } catch (...) {
    return lib::system::TraceError(lib::system::kOutOfStringSpace, __LINE__, kTraceName);
  }
}

}  // namespace lib::data
