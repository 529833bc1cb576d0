// page_files.h: the page files (P files) of the laser forms and the
// position files (PX files) that hold a practice's own print positions of
// the firm fields on the signature pages. A P file is written outside this
// system and only read here (modules "TXDBP0IN"); a PX file is created
// from its P file and updated here ("TXDBPXIN", "TXDBPXOT"), and read by
// the tax programs when they print. The firm-positions screen
// (firm_positions.h) is their one user. Layout tables are in
// lib/data/page_record.h (P) and position_files.cpp (PX).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/page_record.h"
#include "lib/system/status.h"

namespace programs::setup {

using lib::system::ProcStatus;

// The page record's layout (lib/data/page_record.h).
using lib::data::kFirmEntryBase;
using lib::data::kHalfLineCode;
using lib::data::kNarrowPageBytes;
using lib::data::kPFileEntries;
using lib::data::kPFileHeaderBytes;
using lib::data::kWidePageBytes;
inline constexpr int kPXRecordBytes = 82;
inline constexpr int kPositionPairs = 20;

// P file open modes (OpenClosePFile) and PX file modes (OpenClosePXFile).
inline constexpr int16_t kPFileOpen = 0;
inline constexpr int16_t kPFileClose = 3;
inline constexpr int16_t kPXOpenCreate = 0;  // a missing file is created
inline constexpr int16_t kPXClose = 1;       // an empty file is deleted
inline constexpr int16_t kPXOpenExisting = 2;

// The first 40 bytes of a page, and the fields this system reads.
struct PFileHeader {
  std::string Raw = std::string(kPFileHeaderBytes, '\0');
  std::string Description = std::string(20, ' ');  // bytes 0-19
  int16_t LineCode = 0;                            // 132: lines in half lines on this page
  int16_t PageWidth = 0;                           // print columns
  uint8_t Flags = 0;                               // bit 0: a signature page
};

// One entry of a page in its narrow form (a wide entry is handed over as
// byte 0, a zero byte, bytes 3, 4 and 5).
struct PFileEntry {
  std::array<uint8_t, 5> Bytes{};
  uint8_t DefaultLine() const { return Bytes[1]; }
  uint8_t DefaultColumn() const { return Bytes[3]; }
  uint8_t Width() const { return Bytes[4]; }
};

// A print position: line and column. Arrays of 21, pair k at index k.
struct PositionPair {
  int16_t Line = 0;
  int16_t Column = 0;
};
using PositionPairs = std::vector<PositionPair>;

// ---- P files ----

// The default P file name: SystemDir + field 18 + state + "P" + kind +
// field 7 + field 105.
std::string PFileName(std::string_view kind, std::string_view state);

// Mode 3 closes fileNo (the file stays); any other mode opens path (empty:
// the default name, handed back) shared for reading; the file must exist.
// Kind "1" has wide pages until the next close. Returns the registry's
// status (53 a missing file).
[[nodiscard]] ProcStatus OpenClosePFile(std::string_view kind, std::string_view state, int16_t mode,
                                        std::string& path, int16_t& fileNo) noexcept;

// Page `page` (from 1) of the open P file. Mode 2: header, entries 1 to
// 200 (index 0 unused) and, on a wide page, the 16-bit values of its
// entries; any other mode the header only. 0; -1 a page that begins
// beyond the end of the file; otherwise a run-time error (63 a page
// number below 1). A last page cut short reads as if padded with NULs.
[[nodiscard]] ProcStatus GetPFileInfo(int16_t fileNo, int16_t page, PFileHeader& header,
                                      std::vector<PFileEntry>& entries,
                                      std::vector<int16_t>& values, int16_t mode) noexcept;

// ---- PX files ----

// The free string space the PX search and creation count on: a search
// holds the whole file in memory when it fits with 2000 bytes to spare,
// and reads one record at a time otherwise. Tests make it small.
extern int32_t PXStringSpace;
inline constexpr int32_t kDefaultStringSpace = 60000;

// path empty: SystemDir + field 18 + state + "PX" + field 7; "OR": the
// organizers' SystemDir + "OR" + state + "PX" + field 7; any other path as
// given (the name is handed back). Modes 0 and 2 open it shared for reading
// and writing (created: 1 when it did not exist; mode 2 refuses a missing
// file with 53); any other mode closes fileNo, deleting a file still
// empty. Returns the registry's status.
[[nodiscard]] ProcStatus OpenClosePXFile(int16_t mode, std::string_view state, std::string& path,
                                         int16_t& fileNo, int16_t& created) noexcept;

// Op "=": the positions of page's record; "F" the first record, "+" the
// next, each giving page. positions: 21 pairs, firm pairs 1 to 20 (all 0
// when nothing was read). 0; -2 no record of the page; -1 a read that ran
// past the end of the file; otherwise a run-time error.
[[nodiscard]] ProcStatus GetPXRecord(int16_t fileNo, PositionPairs& positions, int16_t& page,
                                     std::string_view op, int16_t selector) noexcept;

// Writes positions 1 to 20 into page's record: selector 0 the second
// block (bytes 2-41), any other the firm positions (bytes 42-81); the rest
// of the file stays as it was. The file is replaced whole. Results as
// GetPXRecord; 5 and nothing written for a line or column outside 0-255.
[[nodiscard]] ProcStatus PutPXRecord(int16_t fileNo, const PositionPairs& positions,
                                     int16_t selector, int16_t page) noexcept;

// Fills the PX file from its first byte with one record per signature
// page of the P file: the page number, 40 zero bytes, and the default line
// and column of entries 181 to 200. 0, -1 when a run-time error stopped
// the records, or the P file's read error (the records so far written).
[[nodiscard]] ProcStatus CreatePXFromPFile(int16_t pxFileNo, int16_t pFileNo) noexcept;

// Clears the P file module's state (the wide-page flag), for tests.
void ResetPageFiles() noexcept;

}  // namespace programs::setup
