// sd_format.h: SD formats, the definitions of a screen and of a record
// layout that the format file ("TXUPFMNT.BTV" of the set-up program, the
// product's own "..FSSD.." file) holds: the in-memory format (header, field
// descriptors, field layout, edit lists), its byte layouts, and the reader
// that keeps the last format read (OpenSDFile, GetSDScreenInfo,
// ReadSDFormat). Formats of type "FD" also go through the expanded-memory
// cache (sd_cache.h). The generic records (generic_records.h) work from the
// descriptors; the form building is lib/ui's (sd_form.h).
//
// Format file: a record-manager file of variable-length records, key 0 the
// first 4 bytes (type, number, record kind). Readers may hand a 5-byte key
// buffer, the fifth byte a blank: the key itself is 4 bytes long, or it
// would reach into the record's total-length word.
//
// "S" record (screen text):            "F" record (field definitions):
//   OFFSET SIZE CONTENT                  OFFSET SIZE CONTENT
//   0      2    type                     0      2    type
//   2      1    number                   2      1    number
//   3      1    "S"                      3      1    "F"
//   4      2    total length             4      2    total length
//   6      2    (not used)               6      2    SDRecLen
//   8      2    page lines               8      2    fields of group 1
//   10     2    (not used)               10     2    fields of group 2
//   12     1    (not used)               12     2    layout entries at (from 1)
//   13     rest the lines, each ended    14     2    edit lists at (from 1)
//               by a line feed           16     1    bit 0: format flag
//                                        17     30   title
//                                        47     1    file kind B, L, F, other
//                                        48     4    four small numbers
//                                        52     20   (not read)
//                                        72     8    key fields (1 byte each);
//                                                    kind F: number, flags,
//                                                    2 characters, 4 numbers
//                                        80     8/f  packed descriptors
//   Words are 16-bit, low byte first.    (12)   8/f  layout entries
//                                        (14)   var  edit lists
//
// Packed descriptor (8 bytes): 0 flags (bit k: flag k + 1), 1 FieldType,
// 2 FieldLength, 3 decimals digit, 4 attribute character, 5 attribute
// number, 6-7 RecordPos. Layout entry (8 bytes): 0 bit 0 PlusOnly, bit 1
// Flag2, 1 Row, 2 Col, 3 Marker, 4 LayoutChar, 5 ListNo, 6-7 LayoutWord.
// Edit list: kind ("M" choice list, else range), count n, width w, then
// n items of w characters with one separator between them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

// One field of a format (27 bytes in the format cache):
//   OFFSET SIZE  CONTENT
//   0      8 x 2 Flags: 0 clear, -1 set
//   16     2     FieldType (the SD type; generic_records.h)
//   18     2     FieldLength
//   20     2     Decimals: the decimals digit, 0 to 9
//   22     1     AttrChar (carried, not used)
//   23     2     AttrWord (carried, not used)
//   25     2     RecordPos: from 1; 0 or less: not in the record
struct SDFieldDescriptor {
  std::array<int16_t, 8> Flags{};
  int16_t FieldType = 0;
  int16_t FieldLength = 0;
  int16_t Decimals = 0;
  char AttrChar = '\0';
  int16_t AttrWord = 0;
  int16_t RecordPos = 0;
};
inline constexpr size_t kSDDescriptorBytes = 27;

// Where a field lies on the page and which edit list it takes (15 bytes:
// PlusOnly, Flag2, Row, Col, Marker 16-bit, LayoutChar 1, ListNo and
// LayoutWord 16-bit).
struct SDFieldLayout {
  int16_t PlusOnly = 0;  // -1: no negative value
  int16_t Flag2 = 0;
  int16_t Row = 0;
  int16_t Col = 0;
  int16_t Marker = 0;  // not 0: a list marker; type 254: the bit number
  char LayoutChar = '\0';
  int16_t ListNo = 0;  // the format's edit list, 0 = none
  int16_t LayoutWord = 0;
};

struct SDListInfo {
  char Kind = '\0';  // 'M' a choice list, else a range
  int16_t Count = 0;
  int16_t Width = 0;
};

// The format header (106 bytes in the format cache):
//   OFFSET SIZE  CONTENT
//   0      2     Type                  49     1      FileKind
//   2      2     Number                50     4 x 2  Numbers
//   4      1     Kind ("F")            58     20     Spare (not filled)
//   5      2     TotalLength           78     2      FNumber (file kind F)
//   7      2     SDRecLen              80     8 x 2  KeyFields; kind F: flags
//   9      2     Count1                96     2 x 1  FChars (kind F)
//   11     2     Count2                98     4 x 2  FNumbers (kind F)
//   13     2     LayoutPos
//   15     2     ListPos
//   17     2     FormatFlag (-1 or 0)
//   19     30    Title
// Before a read the caller sets Type and Number.
struct SDHeader {
  std::string Type = "  ";
  int16_t Number = 0;
  char Kind = '\0';
  int16_t TotalLength = 0;
  int16_t SDRecLen = 0;
  int16_t Count1 = 0;
  int16_t Count2 = 0;
  int16_t LayoutPos = 0;
  int16_t ListPos = 0;
  int16_t FormatFlag = 0;
  std::string Title = std::string(30, ' ');
  char FileKind = '\0';
  std::array<int16_t, 4> Numbers{};
  std::string Spare = std::string(20, '\0');
  int16_t FNumber = 0;
  std::array<int16_t, 8> KeyFields{};
  std::array<char, 2> FChars{};
  std::array<int16_t, 4> FNumbers{};
};
inline constexpr size_t kSDHeaderBytes = 106;
inline constexpr size_t kSDFixedBytes = 80;  // the "F" record's fixed part
inline constexpr size_t kSDScreenFixedBytes = 13;

// The first 13 bytes of an "S" record.
struct SDScreenInfo {
  std::string Type = "  ";
  int16_t Number = 0;
  char Kind = '\0';
  int16_t TotalLength = 0;
  int16_t Word6 = 0;
  int16_t LineCount = 0;
  int16_t Word10 = 0;
  int16_t Byte12 = 0;
};

// The current format of the program, shared by the reader, the cache, the
// generic records and the form building; field i is element i - 1.
struct SDFormatBlock {
  std::vector<SDFieldDescriptor> Fields;
  std::vector<SDFieldLayout> Layout;
  std::vector<SDListInfo> Lists;
  std::vector<std::string> ListTexts;
  // The key-field list and field count of SetGNFieldList.
  std::array<int16_t, 8> KeyFields{};
  int16_t KeyCount = 0;
  int16_t FieldCount = 0;
  // The key of the last successful GetGNRecord.
  std::string SavedKey;
  // The one-format cache: the last header read, its mode (0 after a failed
  // read), the slot and the file it came from.
  SDHeader CachedHeader;
  int16_t CachedMode = 0;
  int16_t CachedFileNo = 0;
  std::string CachedFileName;
};
extern SDFormatBlock SDFormat;

// The run time's string space (near heap) that the readers' size checks
// stand for: a record or an array that would not fit gives status 14.
inline constexpr int32_t kStringSpace = 65000;
using lib::system::kOutOfStringSpace;
// The most fields a format may have: 64 KB of 8-byte array entries. A
// header that counts more (a damaged file) is refused with status 14.
inline constexpr int32_t kMaxSDFields = 8192;

// ---- byte layouts ----
// The 106-byte and 27-byte forms of the format cache, field by field.
std::string PackSDHeader(const SDHeader& header);
SDHeader UnpackSDHeader(std::string_view bytes);  // 106 bytes (shorter: zeros)
std::string PackSDDescriptor(const SDFieldDescriptor& field);
SDFieldDescriptor UnpackSDDescriptor(std::string_view bytes);  // 27 bytes
// The header from the first 80 bytes of an "F" record (shorter: zeros).
SDHeader HeaderFromFRecord(std::string_view record);
// The 8-byte layout entry of a record.
SDFieldLayout UnpackLayoutEntry(std::string_view entry);
// The 13 bytes of an "S" record.
SDScreenInfo UnpackScreenInfo(std::string_view bytes);

// Expands count packed descriptors, 8 bytes apart from byte 80 of source,
// into count descriptors (zeroed first); descriptors whose bytes lie past
// the end of source stay zero.
void UnpackPosRecords(int16_t count, std::string_view source,
                      std::vector<SDFieldDescriptor>& destination) noexcept;

// The layout entries (from header.LayoutPos) and edit lists (from
// header.ListPos) of a whole "F" record into SDFormat. 0, or -1 when an
// entry or a list lies outside the record (what was inside is kept).
int16_t UnpackLayoutAndLists(const SDHeader& header, std::string_view record) noexcept;

// ---- the reader ----

// op 0 opens, 1 closes the format file; an empty name becomes the product's
// format file (field 18 + "FSSD" + field 7 + ".BTV", or with field 105 set
// field 18 + field 17 + "SD" + field 105 from its second character + "." +
// field 7), found on the RAM drive first (RamDirPath). A close sets fileNo
// to 0. The status of BtrieveFar.
[[nodiscard]] ProcStatus OpenSDFile(int16_t op, int16_t& fileNo, std::string& name,
                                    int16_t openMode) noexcept;

// Reads the "S" record of screenInfo.Type and Number: the 13 bytes into
// screenInfo, the whole record into text. lock 1 with wait, 2 without.
[[nodiscard]] ProcStatus GetSDScreenInfo(SDScreenInfo& screenInfo, std::string& text,
                                         int16_t fileNo, int16_t lock) noexcept;

// Reads the "F" record of header.Type and Number into header and SDFormat:
// mode 1 the header, 2 also the descriptors, 3 also the layout and the
// edit lists. The last format read is kept: the same format from the same
// file with no higher mode and no lock is not read again. "FD" formats go
// through the expanded-memory cache. Record-manager statuses as they come
// (19022 on the fixed parts counts as 0); 20000 when the cache's directory
// page cannot be mapped back after a store.
[[nodiscard]] ProcStatus ReadSDFormat(SDHeader& header, int16_t fileNo, int16_t lock,
                                      int16_t mode) noexcept;

// Forgets the kept format (for tests and a new program run).
void ResetSDFormat() noexcept;

}  // namespace lib::data
