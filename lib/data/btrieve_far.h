// btrieve_far.h: the one entry for every record-manager call (BtrieveFar)
// and the low-level call beneath it (BtrieveCall). BtrieveFar keeps the
// file slots in ChainCommon.BtrieveFileTable, so a file opened by one
// procedure or one program of the chain is found again by name. The record
// manager itself is platform/btrieve.
#pragma once

#include <cstdint>
#include <string>

#include "lib/system/status.h"
#include "platform/btrieve/btrieve.h"

namespace lib::data {

using lib::system::ProcStatus;

// The record manager's operation codes, one name each (Op::kGetFirst...);
// a key-only read adds kKeyOnly, a record lock 100 (wait) or 200 (no wait).
using Op = platform::btrieve::Op;
inline constexpr int16_t kKeyOnly = 50;

// Open modes: the key number of an open.
inline constexpr int16_t kOpenNormal = 0;
inline constexpr int16_t kOpenAccelerated = -1;
inline constexpr int16_t kOpenVerify = -3;
inline constexpr int16_t kOpenExclusive = -4;
// Normal mode, and exempt from the accelerated-mode rule for local files.
inline constexpr int16_t kOpenNormalKept = -10;

// Statuses the wrapper produces or acts on (19000 + record-manager status).
inline constexpr ProcStatus kBtrFileNotOpen = 19003;
inline constexpr ProcStatus kBtrKeyNotFound = 19004;
inline constexpr ProcStatus kBtrDuplicateKey = 19005;
inline constexpr ProcStatus kBtrEndOfFile = 19009;
inline constexpr ProcStatus kBtrFileNotFound = 19012;
inline constexpr ProcStatus kBtrNotLoaded = 19020;
inline constexpr ProcStatus kBtrBufferTooShort = 19022;
inline constexpr ProcStatus kBtrPosBlockTooShort = 19023;
inline constexpr ProcStatus kBtrFileExists = 19059;
inline constexpr ProcStatus kBtrRecordLocked = 19084;
inline constexpr ProcStatus kBtrFileLocked = 19085;
inline constexpr ProcStatus kBtrPermission = 19094;

// Calls on a locked file are made this many times in all before 19085 is
// returned.
inline constexpr int kLockedFileCalls = 100;

// BtrieveFar: one record-manager call through the slot table.
//   op       operation code (0 and 200 open, 1 close, 28 reset; + 50 for a
//            key-only read, + 100 / + 200 for a record lock)
//   fileNo   the slot of an open file, 0 for calls without a file. An open
//            returns the chosen slot; a close, a failed open, a reset and
//            every call made through slot 0 return 0. An open of a name
//            already in the table returns its slot and calls nothing.
//   data     the data buffer (for a create, the creation block); dataLen
//            its length on entry and the length returned on exit
//   key      the key buffer, read and written (the record manager writes
//            the key found back into it); for open and create the file
//            name followed by a blank
//   keyNum   the key number; for an open, the open mode (kOpen...). A
//            normal open of a file on a local drive outside the system and
//            common directories becomes accelerated; "BIO" can force the
//            mode of such files ("V" verify, "A" accelerated, "R" / "RR"
//            normal; "RR" also turns other accelerated opens normal).
// Returns 0, or 19000 + the record manager's status (a call meeting a
// locked file is repeated up to 100 calls in all; then 19085). A fileNo
// outside 0 to 20 gives 19003 and calls nothing. Every failure is recorded
// in LastErrorBlock (status and the slot's file name); a failed open leaves
// no slot behind. Traces: every call at TraceLevel 19000 and up, a timing
// line at -1999 to -1990.
[[nodiscard]] ProcStatus BtrieveFar(int16_t op, int16_t& fileNo, void* data, int16_t& dataLen,
                                    std::string& key, int16_t keyNum) noexcept;

// BtrieveCall: one call of the record manager with the slot's position
// block. Writes the record manager's status (not offset) into status and
// the length returned into dataLen: 20 when the record manager is not
// loaded, else 23 when posBlock is shorter than 128 bytes (nothing is
// called then). The record manager receives the low 8 bits of keyNum.
void BtrieveCall(int16_t& op, int16_t& status, std::string& posBlock, void* data, int16_t& dataLen,
                 std::string& key, int16_t& keyNum) noexcept;

// ---- for tests ----
// The record manager's entry, replaceable so a test can answer with a fake
// (85 a given number of times, a failing close, ...). nullptr restores the
// real one. Returns the entry that was in place.
using RecordManagerCall = int (*)(int op, std::string& pos_block, uint8_t* data, uint16_t& data_len,
                                  std::string& key, int key_no) noexcept;
RecordManagerCall set_record_manager_call(RecordManagerCall call) noexcept;

}  // namespace lib::data
