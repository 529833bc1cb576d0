// nm_file.h: the menu-option file (module TXDBNMIN): one record per menu
// option, naming up to 15 processes that the menu program runs in turn.
// Tools outside the system write it; this module reads one record. The
// queue the processes go into is lib/system/program_queue.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

// NM record, positions from 1 (numbers 16-bit little-endian signed):
//   BYTES     CONTENT
//   1         record type, one digit: "0" a menu-option record
//   2-5       option number, 4 digits zero-padded ("0012")
//   6-7       record length: fixed and variable part together
//   8-166     rest of the fixed part (not read)
//   167-196   15 process numbers; a 0 ends the list
//   197-211   15 first flags (flag A of each process)
//   212-226   15 second flags (flag B)
//   227-end   free text of the option
// Key 0: bytes 1-5. Records are of variable length; the fixed part is the
// first 166 bytes.
inline constexpr int16_t kNMFixedBytes = 166;
inline constexpr int kNMProcesses = 15;
inline constexpr size_t kNMProcessesAt = 166;  // offset of process 1
inline constexpr size_t kNMFlagsAAt = 196;
inline constexpr size_t kNMFlagsBAt = 211;
inline constexpr size_t kNMTextAt = 226;
static_assert(kNMProcessesAt + 2 * kNMProcesses == kNMFlagsAAt);
static_assert(kNMFlagsBAt + kNMProcesses == kNMTextAt);

// The record's process list as the reader hands it out.
struct NMProcessList {
  std::array<int16_t, kNMProcesses> Numbers{};
  std::string FlagsA = std::string(kNMProcesses, ' ');
  std::string FlagsB = std::string(kNMProcesses, ' ');
};

// The default name: field 18 + "FSNM" + field 7 + ".BTV", on the RAM drive
// of VELDORAM when it is there, otherwise in the system directory.
std::string NMFileName() noexcept;

// op 0 opens (an empty name becomes NMFileName() and is handed back; mode
// is the open mode, 0 normal), any other op closes file. 0, or 19000 + the
// record manager's status.
[[nodiscard]] ProcStatus OpenCloseNMFile(int16_t op, int16_t& file, std::string& name,
                                         int16_t mode) noexcept;

// Reads one record. condition: "=" "<" ">" "<=" ">=" "+" (next; physical
// order except for product "UT") "-" (previous); lock 1 or 2 adds the
// wait / no-wait lock. For every condition but "+" and "-" record's bytes
// 1-5 are first made the key's form (one digit, then 4 digits zero-padded)
// and are the key; "+" and "-" go on from the key of the last read. record
// (sized to 166 bytes) receives the fixed part; a longer record counts as
// read. With read_all above 1 the whole record is read again by its
// position when it is longer than what was read, and processes and text
// are filled (15 numbers 0, blank flags and "" for a record of no more
// than 166 bytes). The status of the last record-manager call: 0, 19022
// taken as 0, 19004 / 19009 when there is no such record, or another.
[[nodiscard]] ProcStatus GetNMRecord(int16_t file, std::string& record, NMProcessList& processes,
                                     std::string& text, int16_t read_all,
                                     const std::string& condition, int16_t lock) noexcept;

}  // namespace lib::data
