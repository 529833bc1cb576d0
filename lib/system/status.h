// status.h: ProcStatus, the 16-bit status every procedure returns, and the
// numbers the system names. 0 success; 1-999 run-time error numbers;
// 1000 + DOS error code; 19000 + record-manager status; 20000-20006 the
// expanded-memory format cache; negative values are procedure-specific.
#pragma once

#include <cstdint>

namespace lib::system {

using ProcStatus = int16_t;

inline constexpr ProcStatus kOk = 0;
inline constexpr ProcStatus kIllegalFunctionCall = 5;
// A failed allocation: the run time's "Out of memory".
inline constexpr ProcStatus kOutOfMemory = 7;
// A text or an array larger than the run time's string space.
inline constexpr ProcStatus kOutOfStringSpace = 14;
inline constexpr ProcStatus kDeviceTimeout = 24;
inline constexpr ProcStatus kDeviceFault = 25;
inline constexpr ProcStatus kOutOfPaper = 27;
inline constexpr ProcStatus kBadFileNumber = 52;
inline constexpr ProcStatus kFileNotFound = 53;
inline constexpr ProcStatus kBadFileMode = 54;
inline constexpr ProcStatus kDeviceIoError = 57;
inline constexpr ProcStatus kDiskFull = 61;
inline constexpr ProcStatus kInputPastEnd = 62;
inline constexpr ProcStatus kBadFileName = 64;
inline constexpr ProcStatus kTooManyFiles = 67;
inline constexpr ProcStatus kDeviceUnavailable = 68;
// Also a file a delete refuses (read-only, or held open elsewhere).
inline constexpr ProcStatus kPermissionDenied = 70;
inline constexpr ProcStatus kDriveNotReady = 71;
inline constexpr ProcStatus kDiskMediaError = 72;
inline constexpr ProcStatus kPathFileAccessError = 75;
inline constexpr ProcStatus kPathNotFound = 76;
inline constexpr ProcStatus kDosFileNotFound = 1002;
inline constexpr ProcStatus kDosPathNotFound = 1003;
inline constexpr ProcStatus kDosNoMoreFiles = 1018;
inline constexpr ProcStatus kBtrieveBase = 19000;

}  // namespace lib::system
