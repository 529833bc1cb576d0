// page_record.h: the layout of a page record of the laser forms' page
// files (P files), and its one packer. The set-up program reads the pages
// (programs/setup/page_files.cpp); P files are written outside this system,
// and mkinstall writes the demo installation's through PackPageRecord, so
// the offsets are named once.
//
// P file: page records of one length L, page n at byte (n - 1) x L; no
// header, no page count. L = 1040 (narrow), 1240 (kind "1", wide).
// Page header, offsets from 0, integers little-endian:
//   OFFSET  SIZE  FIELD
//   0       20    Description, blank-padded
//   20      4     (not read)
//   24      2     LineCode, 16-bit signed: 132 = lines in half lines
//   26      2     PageWidth, 16-bit signed: print columns
//   28      2     (not read)
//   30      1     flags: bit 0 = signature page
//   31      9     (not read)
// Entry i (1 to 200) from offset 40:
//   narrow, 5 bytes at 40 + 5(i-1): 0 -, 1 default line, 2 -, 3 default
//           column, 4 width
//   wide,   6 bytes at 40 + 6(i-1): 0 -, 1-2 a 16-bit value (handed over
//           apart), 3 -, 4 default column, 5 width
// Entries 181-200 are the twenty firm fields; the others belong to the
// tax programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lib::data {

inline constexpr int kPFileHeaderBytes = 40;
inline constexpr int kPFileEntries = 200;
inline constexpr int kNarrowEntryBytes = 5;
inline constexpr int kWideEntryBytes = 6;
inline constexpr int kNarrowPageBytes = 1040;  // 40 + 200 x 5
inline constexpr int kWidePageBytes = 1240;    // 40 + 200 x 6, kind "1"
static_assert(kPFileHeaderBytes + kPFileEntries * kNarrowEntryBytes == kNarrowPageBytes);
static_assert(kPFileHeaderBytes + kPFileEntries * kWideEntryBytes == kWidePageBytes);
inline constexpr int kFirmEntryBase = 180;  // entry 180 + k: firm field k
inline constexpr int16_t kHalfLineCode = 132;

inline constexpr size_t kPageDescriptionBytes = 20;
inline constexpr size_t kPageLineCodeAt = 24;
inline constexpr size_t kPageWidthAt = 26;
inline constexpr size_t kPageFlagsAt = 30;
inline constexpr uint8_t kPageSignature = 0x01;  // flags bit 0

// Offsets inside an entry.
inline constexpr size_t kNarrowLineAt = 1;
inline constexpr size_t kNarrowColumnAt = 3;
inline constexpr size_t kNarrowWidthAt = 4;
inline constexpr size_t kWideValueAt = 1;  // 2 bytes
inline constexpr size_t kWideColumnAt = 4;
inline constexpr size_t kWideWidthAt = 5;

// Where entry i (1 to 200) begins in its page.
constexpr size_t PageEntryAt(size_t i, bool wide) {
  return kPFileHeaderBytes + (wide ? kWideEntryBytes : kNarrowEntryBytes) * (i - 1);
}

// One entry to write: a narrow page takes line, a wide page value.
struct PageEntryFields {
  uint8_t line = 0;
  uint16_t value = 0;
  uint8_t column = 0;
  uint8_t width = 0;
};

struct PageRecordFields {
  std::string description;  // cut or blank-padded to 20
  int16_t line_code = 0;
  int16_t page_width = 0;
  uint8_t flags = 0;
  std::vector<PageEntryFields> entries;  // entry i at index i - 1; at most 200
};

// The page record: 1040 bytes, or 1240 for a wide page; bytes no field
// names are zero.
std::string PackPageRecord(const PageRecordFields& page, bool wide);

}  // namespace lib::data
