// d0_file.h: the reader of the default-configuration (D0) files (trace
// name "TXDBD0IN"). A D0 file describes the form entries of one state and
// pass; it is written outside this system and read here as one block of
// its first 8462 bytes. Positions from 1:
//   BYTES       SIZE      CONTENT
//   1           1         one byte (GetD0Flags)
//   2-6001      200 x 30  entry names; entry i at 2 + 30(i-1); blank = unused
//   6002-6201   200 x 1   one byte per entry (GetD0Tables)
//   6202-6401   200 x 1   entry flags; entry i at 6201 + i. Bits from 1
//                         (bit 1 = 01h): bit 4 08h, bit 5 10h kind "W",
//                         bit 6 20h kind "D"; neither 5 nor 6: kind "F"
//   6402-7201   200 x 4   entry ids, 32-bit signed, low byte first
//   7202-8401   200 x 6   entry codes
//   8402-8462   61        read, not used
// The reader keeps one file at a time: the cached block, the state code of
// the last OpenCloseD0File, and one position for each of its iterators.
#pragma once

#include <cstdint>
#include <string>

#include "lib/system/status.h"

namespace programs::signon {

using lib::system::ProcStatus;

inline constexpr int kD0Bytes = 8462;
inline constexpr int kD0Entries = 200;
inline constexpr int kD0NameBytes = 30;
inline constexpr int kD0CodeBytes = 6;

// OpenCloseD0File operations.
inline constexpr int16_t kD0ReadShared = 0;
inline constexpr int16_t kD0ReadWriteShared = 1;
inline constexpr int16_t kD0Exclusive = 2;
inline constexpr int16_t kD0Close = 3;

// SystemDir + field 18 + state + "D" + pass + field 7 + field 105.
std::string D0FileName(const std::string& state, const std::string& pass) noexcept;

// Operations 0-2 open (read-only shared, read/write shared, read/write
// exclusive) through the registry of open DOS files; with an empty name an
// empty state becomes field 17 and an empty pass field 20 (handed back)
// and the name is D0FileName (handed back). 3 closes file_no and empties
// the cache. Every call makes state the current state (the first part of
// the iterators' ids). -1 for another operation or a pass outside 0-4;
// 53 a missing file; else the registry's status.
[[nodiscard]] ProcStatus OpenCloseD0File(int16_t& file_no, std::string& name, int16_t operation,
                                         std::string& state, std::string& pass) noexcept;

// Reads the block from the file's current position when the cache is
// empty. 0; 62 a file shorter than the block; or the run-time error. After
// a failed read the cache holds blanks until the file is closed.
[[nodiscard]] ProcStatus LoadD0File(int16_t file_no) noexcept;

// byte: byte 1; mode above 1 also flags: the 200 entry flags.
[[nodiscard]] ProcStatus GetD0Flags(int16_t file_no, std::string& byte, std::string& flags,
                                    int16_t mode) noexcept;
// The per-entry bytes, flags and ids as texts of 200, 200 and 800 bytes.
[[nodiscard]] ProcStatus GetD0Tables(int16_t file_no, std::string& bytes, std::string& flags,
                                     std::string& ids) noexcept;

// The iterators: the next entry after the iterator's position whose name
// is not blank and whose flags match (NextD0FlagForm: bit 4 set, bits 5
// and 6 clear; NextD0Form: bits 5 and 6 clear; NextD0WForm: bit 5 set).
// Found: its 30-character name, index 1-200 and id text (current state,
// trimmed, + its code, trimmed). None left: "", -1, "", and the iterator
// starts again from entry 1. 0 or the status of the load.
[[nodiscard]] ProcStatus NextD0FlagForm(int16_t file_no, std::string& name, int16_t& index,
                                        std::string& id) noexcept;
[[nodiscard]] ProcStatus NextD0Form(int16_t file_no, std::string& name, int16_t& index,
                                    std::string& id) noexcept;
[[nodiscard]] ProcStatus NextD0WForm(int16_t file_no, std::string& name, int16_t& index,
                                     std::string& id) noexcept;

// The first entry whose id is id: its index, 30-character name and kind
// ("D", "W", "F"; "" for a blank name). None: index 0, name and kind as
// they were. 0 or the status of the load.
[[nodiscard]] ProcStatus FindD0Entry(int16_t file_no, int32_t id, int16_t& index, std::string& name,
                                     std::string& kind) noexcept;

}  // namespace programs::signon
