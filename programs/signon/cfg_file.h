// cfg_file.h: the operator configuration (CFG) file of the sign-on program:
// its creation (trace name "TXDBCFCR") and its record interface
// ("TXDBCFIO"), and the creation of an empty BE file for a new tax group
// ("TXDBBECR"). The default-configuration (D0) files that fill it are
// d0_file.h; the update at sign-on is UpdateCFGRecs (update_cfg.cpp).
//
// CFG file: a record-manager file of 204-byte records, fixed length, one
// key (bytes 1-3, unique, not modifiable, string). Three kinds of record
// share it, positions from 1:
//   CFGRecord, one per pass and state
//     1        pass digit "0" to "4"
//     2-3      state code ("FD" federal)
//     4        one byte the update leaves as the work record holds it
//     5-204    200 form flags, one per entry of the state's D0 file
//   "0PO" processing options: 1-3 "0PO", 4-25 the options, 26-204 NULs
//   "0CV": 1-3 "0CV", 4-14 filled by the caller, 15-204 blanks
#pragma once

#include <cstdint>
#include <string>

#include "lib/system/status.h"

namespace programs::signon {

using lib::system::ProcStatus;

inline constexpr int16_t kCFGRecordBytes = 204;
inline constexpr int16_t kCFGFlagsAt = 4;  // 0-based offset of the 200 form flags
inline constexpr int16_t kCFGFlagCount = 200;
inline constexpr int16_t kPORecordBytes = 25;
inline constexpr int16_t kCVRecordBytes = 14;
static_assert(kCFGFlagsAt + kCFGFlagCount == kCFGRecordBytes);

// OpenCloseCFGFile operations.
inline constexpr int16_t kCFGOpen = 0;
inline constexpr int16_t kCFGClose = 1;

// SystemDir + field 18 + "CFG" + operator + ".BTV": the name the sign-on
// looks for and creates.
std::string CFGFileName(const std::string& operator_code) noexcept;

// Creates an empty CFG file named name; an empty name becomes
// CFGFileName(field 21), the workstation's last operator, and is handed
// back. The sign-on always passes the full name of the operator it means.
// Returns 0, 19059 when the file exists (it is left alone), or the status
// of the create.
[[nodiscard]] ProcStatus CreateCFGFile(std::string& name) noexcept;

// Creates directory + "BE" + group + suffix + ".BTV" empty (116-byte fixed
// part, variable length, key bytes 1-14 unique and modifiable). 19059 when
// it exists, or the status of the create.
[[nodiscard]] ProcStatus CreateBEFile(const std::string& directory, const std::string& group,
                                      const std::string& suffix) noexcept;

// operation 0 opens name with open_mode as the record manager's open mode
// (an empty name: SystemDir + field 18 + type + field 21 + ".BTV", the type
// "CFG" when field 105 is 0, else "C" + its characters 2-3; handed back);
// 1 closes file_no. BtrieveFar's status; another operation gives 19001.
[[nodiscard]] ProcStatus OpenCloseCFGFile(int16_t open_mode, int16_t& file_no, std::string& name,
                                          int16_t operation) noexcept;

// The record of pass and state (get equal on pass + state); lock 1 waits
// for the record lock, 2 does not, other values take none. record receives
// 204 bytes. 0, 19004 missing, or another BtrieveFar status.
[[nodiscard]] ProcStatus GetCFGRecord(int16_t file_no, const std::string& state,
                                      const std::string& pass, int16_t lock,
                                      std::string& record) noexcept;
// Writes record (204 bytes; bytes 1-3 become pass + state) over the record
// of that key, or inserts it. 0 or the failing BtrieveFar status.
[[nodiscard]] ProcStatus PutCFGRecord(int16_t file_no, const std::string& state,
                                      const std::string& pass, std::string& record) noexcept;

// The first 25 bytes of "0PO" / the first 14 of "0CV" (a longer stored
// record is no error). 0, 19004 missing, or another status.
[[nodiscard]] ProcStatus GetPORecord(int16_t file_no, int16_t lock, std::string& record) noexcept;
[[nodiscard]] ProcStatus GetCVRecord(int16_t file_no, int16_t lock, std::string& record) noexcept;
// Writes "0PO" (the 25 bytes, then NULs) / "0CV" (the 14 bytes, then
// blanks), updating the record when it exists. 0 or the failing status.
[[nodiscard]] ProcStatus PutPORecord(int16_t file_no, const std::string& record) noexcept;
[[nodiscard]] ProcStatus PutCVRecord(int16_t file_no, const std::string& record) noexcept;

// Brings the configuration records of operator up to date from the D0
// files of the installed states (dc_file: the open DC file; file_type ""
// is "CFG"), and writes the "0PO" defaults when that record is missing.
// Records that exist stay as they are, but for state "EP". 0, or the
// status of the step that failed (shown on the program-exception screen).
[[nodiscard]] ProcStatus UpdateCFGRecs(const std::string& operator_code, int16_t dc_file,
                                       const std::string& file_type) noexcept;

}  // namespace programs::signon
