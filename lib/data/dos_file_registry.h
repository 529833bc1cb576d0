// dos_file_registry.h: OpenCloseDOSFile, the one entry for opening and
// closing the plain DOS files that stay open beyond one statement. It keeps
// the registry of open files in ChainCommon.DOSFileTable (entries 1 to 20),
// so a second open of the same name hands back the file already open.
#pragma once

#include <cstdint>
#include <string>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

// Actions.
inline constexpr int16_t kDOSOpen = 0;
inline constexpr int16_t kDOSClose = 1;
inline constexpr int16_t kDOSCloseDelete = 2;
inline constexpr int16_t kDOSCloseAll = 3;
inline constexpr int16_t kDOSLookUp = 4;

// Open flags.
inline constexpr int16_t kDOSMustExist = 1;
inline constexpr int16_t kDOSRewind = 2;  // already open: back to the first byte
inline constexpr int16_t kDOSAtEnd = 4;   // binary: after the last byte

// Mode words (DOSOpenMode):
//   BITS    MEANING
//   0-7     1 sequential input, 2 sequential output, 4 random, 8 append,
//           20h binary
//   8-9     access: 1 read, 2 write, 3 read and write, 0 default
//   12-14   sharing: 1 deny read/write, 2 deny write, 3 deny read, 4 deny
//           none, 0 default
inline constexpr int16_t kDOSBinaryBit = 0x20;

// OpenCloseDOSFile (action, fileNo, name, mode, recLen, flags):
//   0 open: name, mode, recLen, flags in; fileNo out (0 on failure). A
//     name already registered (exact text) is not opened again: its file
//     number, mode and record length come back. recLen 0, and the length of
//     a binary file, are registered as -1 (the default).
//   1 close, 2 close and delete: fileNo in; 0 when it was registered (only
//     a registered file is deleted, by its registered name). A close that
//     fails keeps the entry only while the channel stays open: a failed
//     host close frees the number all the same, and so its entry goes.
//   3 close every file of the program and empty the registry.
//   4 look up fileNo: name, mode and recLen out; -1 when not registered.
// Returns 0 or the run time's error number (53 a file that must exist is
// missing, 67 no free file number, and those of the open or delete); -1
// for a look-up that finds nothing. On an error fileNo becomes 0 and
// LastErrorBlock records the number and name. Traced at TraceLevel 1500
// and up, except the test trace's own file (a name holding "WKDSPM").
[[nodiscard]] ProcStatus OpenCloseDOSFile(int16_t action, int16_t& fileNo, std::string& name,
                                          int16_t& mode, int16_t& recLen, int16_t flags) noexcept;

}  // namespace lib::data
