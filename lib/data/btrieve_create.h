// btrieve_create.h: the creation block of a record-manager file (one file
// description and one key description per key segment) and the create
// itself, which goes through BtrieveFar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

inline constexpr int kSpecBytes = 16;  // one file or key description

// The creation block: the file description and one key description
// per key segment, as bytes.
using BtrieveSpec = std::string;

// The 16-byte file description (all integers 16-bit little-endian, the
// other bytes 0):
//   OFFSET  SIZE  CONTENT
//   0       2     record length (the fixed part of variable-length records)
//   2       2     page size: recLen + 8 * nDup + 6 (+ 4 for variable
//                 length), rounded up to a multiple of 512
//   4       2     number of keys (+ 1 with the automatic key)
//   10      2     file flags: 8 data compression, + 1 variable length
// followed by the automatic key's description (position 1, length 4,
// extended type 15 auto-increment) when autoKey is 1. The yes/no
// arguments count only when exactly 1.
BtrieveSpec BtrieveFileSpec(int16_t recLen, int16_t nKeys, int16_t nDup, int16_t autoKey,
                            int16_t varLen);

// One 16-byte key description:
//   OFFSET  SIZE  CONTENT
//   0       2     key position in the record, from 1
//   2       2     key length
//   4       2     key flags: 1 duplicates, 2 modifiable, 16 (10h) another
//                 segment follows, 256 (100h) extended key type
//   10      1     extended key type (when flag 256 is set)
// The yes/no arguments count only when exactly 1; extType 0 is the plain
// string key.
BtrieveSpec BtrieveKeySpec(int16_t pos, int16_t len, int16_t dup, int16_t modifiable,
                           int16_t extType, int16_t segmented);

// Creates the record-manager file name from the block (BtrieveFileSpec
// followed by one BtrieveKeySpec per key segment, in key order). An
// existing file gives 19059 when failIfExists is not 0 (nothing changes);
// otherwise it is replaced by an empty file: the new file is built beside
// it and takes its name only when complete, so a create that fails leaves
// the old file and its records as they were. Returns 0, 19059, 19000 + the
// record manager's status, or 70 when the existing file is read-only or
// held open elsewhere (as a delete of it would answer; it stays as it was).
[[nodiscard]] ProcStatus CreateBtrieveFile(std::string_view name, std::string_view spec,
                                           int16_t failIfExists) noexcept;

}  // namespace lib::data
