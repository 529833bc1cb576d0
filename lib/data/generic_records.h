// generic_records.h: the data files whose records an SD format describes
// (firm and preparer records "PF", billing codes "bl", entity records
// "BE", and others): the file name of a two-letter file type, open and
// close (record-manager or plain DOS file), reading a record with an
// operator, a lock and a record-type check, and packing a key from field
// values and unpacking a record into them, by the descriptors of the
// current format (SDFormat, sd_format.h). Trace name "TXDBGNIN".
//
// How a value, held as text, lies in a record, by the field's SD type:
//   TYPES                      STORED AS                 TEXT
//   1-13, 34, 35               FieldLength characters    trailing blanks/NULs cut
//   14-20, 22, 25, 26, 33      32-bit integer, LE        decimal, "-" if negative
//   21, 23, 27-32, 253         16-bit integer, LE        decimal
//   24                         IEEE double, LE           decimal (reads back exact)
//   255                        one byte                  decimal
//   254                        one bit of a byte         "1" set, "0" clear; the
//                                                        bit number is the layout's
//                                                        Marker (1-8, else 128)
//   252                        FieldLength bytes as is   untrimmed
//   any other                  not converted             untrimmed copy when in the
//                                                        record, else unchanged
// Packing rounds a number to the nearest integer, halves to the even one
// (2.5 gives 2, 3.5 gives 4), and saturates at the limits of the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/sd_format.h"

namespace lib::data {

// How a field of an SD type is stored (the table above).
enum class SDStorage { kText, kLong, kInt, kDouble, kByte, kBit, kRaw, kOther };
SDStorage SDFieldType(int16_t fieldType) noexcept;

// The file of a file type: "BE" the group's entity file, "PF" the firm and
// preparer file, others by the alternate file-set code (field 105).
std::string GetGNFileName(std::string_view type);

// close 0 opens, else closes. kind "B" or "L": a record-manager file
// opened in mode (0 normal, -4 exclusive, ...); any other kind: a plain DOS
// file, binary, read and write, deny none (must exist when mode is 0). An
// empty name opens the "ED" file; a name of 2 characters is a file type and
// is replaced by its file name. The status of the call made.
[[nodiscard]] ProcStatus OpenCloseGNFile(int16_t close, int16_t& fileNo, std::string& name,
                                         int16_t mode, std::string_view kind) noexcept;

// Reads one record into record (recLen bytes; recLen receives the length
// read). op: "=", "<", ">", "<=", ">=", "+" next, "-" previous, "FIRST",
// "LAST" (exact case; any other reads nothing and gives 5). lock 1 with
// wait, 2 without. typePos (from 1; 0 = none) is where the record-type
// letter typeChar lies in the key and, kind "L" 4 bytes further on, in the
// record: a record of another type gives 19009 and the key of the last
// record of the right type back. Kind "L" reads by key 1 (its records
// start with a 4-byte automatic number), "B" by key 0; a DOS kind reads
// the first recLen bytes of the file.
[[nodiscard]] ProcStatus GetGNRecord(int16_t& recLen, std::string& key, std::string& record,
                                     int16_t fileNo, std::string_view op, int16_t lock,
                                     char typeChar, int16_t typePos,
                                     std::string_view kind) noexcept;

// The key-field list (header words 80-94, field numbers above 0 counted)
// and field count (the first group's) of a format become current.
void SetGNFieldList(const SDHeader& header) noexcept;

// Builds key from values (field f is element f - 1) over the key-field
// list: text fields padded to their length (in values too), numbers
// packed. 0, or -(the last key field whose type packs no key, or that the
// current format or values do not hold).
int16_t PackGNKey(std::vector<std::string>& values, std::string& key) noexcept;

// Sets every value (field i is element i - 1) from the record by the
// current format's descriptors. A field not wholly inside the record, or
// beyond the format, keeps its value. mode has no effect. Always 0.
int16_t UnpackGNRecord(std::vector<std::string>& values, int16_t mode,
                       const std::string& record) noexcept;

// The bytes a value packs to for a numeric storage (kLong, kInt, kDouble,
// kByte); empty for the others.
std::string PackGNNumber(SDStorage storage, std::string_view value);
// The text of a number unpacked from a 4-, 2-, 8- or 1-byte field.
std::string UnpackGNNumber(SDStorage storage, std::string_view bytes);

}  // namespace lib::data
