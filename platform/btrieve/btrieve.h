// btrieve.h: the record manager, on SQLite. One call, as the record
// manager's interface took it: operation, position block, data buffer and
// length, key buffer, key number; the status comes back as the result.
// Each record-manager file is one SQLite database at the file's DOS path
// (resolved through platform/dos); the schema is in docs/record-files.md.
#pragma once

#include <cstdint>
#include <string>

namespace platform::btrieve {

inline constexpr int kPosBlockBytes = 128;

// Operation codes (add 50 for a key-only read, 100 / 200 for a
// single-record lock with / without wait).
enum Op : int {
  kOpen = 0,
  kClose = 1,
  kInsert = 2,
  kUpdate = 3,
  kDelete = 4,
  kGetEqual = 5,
  kGetNext = 6,
  kGetPrevious = 7,
  kGetGreater = 8,
  kGetGreaterOrEqual = 9,
  kGetLess = 10,
  kGetLessOrEqual = 11,
  kGetFirst = 12,
  kGetLast = 13,
  kCreate = 14,
  kStat = 15,
  kGetPosition = 22,
  kGetDirect = 23,
  kStepNext = 24,
  kUnlock = 27,  // gives up the position block's single-record lock
  kReset = 28,
};

// One record-manager call.
//   pos_block  the file's position block; at least 128 bytes (else 23);
//              the record manager owns its contents
//   data       the data buffer, data_len bytes on entry (its capacity for
//              a read, the record's length for a write); data_len receives
//              the length returned
//   key        the key buffer, read and written; its size is the buffer's
//              length (a key longer than it gives 21). For open and
//              create: the file name, ended by the first blank or NUL
//   key_no     the key number, or for an open the open mode: only its low
//              8 bits count, as a signed byte (0x101 is key 1, 0xFF is -1)
// Returns the record manager's status (0 success; see btrieve.cpp for the
// table). With the setting TXBTRIEVE=OFF every call answers 20 (record
// manager not loaded).
[[nodiscard]] int call(int op, std::string& pos_block, uint8_t* data, uint16_t& data_len,
                       std::string& key, int key_no) noexcept;

// False when the record manager is not loaded (the setting TXBTRIEVE=OFF):
// every call then answers 20.
[[nodiscard]] bool loaded() noexcept;

// Closes every file of this process and drops its locks (op 28 without a
// position block), for the transfer of control.
void reset_all() noexcept;

// Lets platform/dos ask the record manager whether the journal beside a
// record-manager file is live (dos::set_journal_judge): a hot journal, one
// SQLite would play back, is; one it ignores is not. Every program calls
// it at its start.
void attach_to_dos() noexcept;

}  // namespace platform::btrieve
