// be_file.h: the BE entity file of a tax group (or entity set): its name,
// its creation block, the handle it is opened through (OpenCloseBEFile)
// and the entity-record reader (GetBERecord). The tax programs and the
// generic record editor write its records; this system reads the type
// letter, the TIN and the calculation lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/data/btrieve_create.h"
#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

// Entity record, the bytes this system reads (positions from 1):
//   BYTES     CONTENT
//   1         record type letter; "E" = entity record
//   2-10      TIN, 9 digits, zero-padded on the left
//   11-14     blanks (the rest of key 0)
//   403-404   calculation lock, 16-bit signed little-endian; not 0 = a
//             calculation of this entity is running somewhere
// Variable-length records with a fixed part of 116 bytes; key 0 is bytes
// 1-14, a unique, modifiable string.
inline constexpr int16_t kBEFixedBytes = 116;
inline constexpr int16_t kBEKeyBytes = 14;
inline constexpr int16_t kBERecordBytes = 911;  // the most a reader takes
inline constexpr int16_t kBECalcLockPos = 403;

// The open BE file: its BtrieveFar slot and the name it was opened under
// (30 characters, blank-padded; a longer name is cut).
struct BEHandle {
  int16_t FileNo = 0;
  std::string FileName = std::string(30, ' ');
};

// GroupDataDir + "BE" + field 8 (group code) + field 4 (qualifier) + ".BTV".
std::string BEFileName() noexcept;
// The creation block of a BE file (BtrieveFileSpec + BtrieveKeySpec).
BtrieveSpec BEFileSpec();

// operation 0 opens name with openMode as BtrieveFar's key number (an
// empty name becomes BEFileName(), which the caller's variable receives;
// the handle's FileName is set whatever the status); 1 closes the handle's
// file and leaves FileName. Returns BtrieveFar's status (0 or 19000 + the
// record manager's); another operation gives 19001 and calls nothing.
[[nodiscard]] ProcStatus OpenCloseBEFile(int16_t operation, BEHandle& handle, std::string& name,
                                         int16_t openMode) noexcept;

// Reads one entity record into record (made 911 bytes; the bytes past a
// shorter record are NUL) by oper, relative to tin:
//   "=" "<" ">" "<=" ">="  keyed by "E" + tin + four blanks
//   "+" "-"                next / previous from the record last read by
//                          any GetBERecord of this program
//   "F" "L"                the first / last entity record
// in any case. tin comes back trimmed and zero-padded on the left to 9.
// lock: 1 record lock with wait, 2 without wait, 5 key only (record is
// left as it was but for byte 1 = "E"), other: no lock.
// Returns 0 (also for a record longer than 911 bytes: its first 911
// bytes), 19009 when the record read is not an entity record (the walk
// has left the entity records) or at the end of the file, or another
// BtrieveFar status (19004, 19084, 19085, ...); an operator outside the
// nine gives 19001 and reads nothing.
[[nodiscard]] ProcStatus GetBERecord(BEHandle& handle, std::string& tin, std::string& record,
                                     std::string_view oper, int16_t lock) noexcept;

// The calculation lock of an entity record (bytes 403-404); 0 for a
// buffer too short to hold it.
int16_t BECalcLock(const std::string& record) noexcept;

}  // namespace lib::data
