// dos_file_registry.cpp: OpenCloseDOSFile (trace name
// "TXDBXXOC/OpenCloseDOSFile%") and its registry in ChainCommon.DOSFileTable,
// the DOS half of LastErrorBlock and the open/close trace. The channels
// themselves (numbers, modes, sharing) are platform/dos's.

#include "lib/data/dos_file_registry.h"

#include <string_view>

#include "lib/system/chain_common.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::data {

namespace sys = lib::system;
namespace dos = platform::dos;

namespace {

constexpr const char* kTraceName = "TXDBXXOC/OpenCloseDOSFile%";
using lib::system::kBadFileNumber;
using lib::system::kTooManyFiles;
constexpr uint16_t kModeRandom = 0x04;

// The test trace writes its own file through here; tracing that file would
// trace the trace.
bool is_trace_file(const std::string& name) {
  return name.find("WKDSPM") != std::string::npos;
}

sys::DOSFileEntry& entry(int n) {
  return sys::ChainCommon.DOSFileTable[n];
}

// The registered entry holding this name (exact text), or 0.
int entry_of_name(const std::string& name) {
  for (int n = 1; n <= sys::kDOSFileEntries; ++n) {
    if (!entry(n).FileName.empty() && entry(n).FileName == name) return n;
  }
  return 0;
}

// The registered entry of this file number, or 0. Free entries are never
// matched, whatever number they hold.
int entry_of_number(int16_t file_no) {
  for (int n = 1; n <= sys::kDOSFileEntries; ++n) {
    if (!entry(n).FileName.empty() && entry(n).FileNo == file_no) return n;
  }
  return 0;
}

// The first free entry, or 0 when all twenty are in use.
int free_entry() {
  for (int n = 1; n <= sys::kDOSFileEntries; ++n) {
    if (entry(n).FileName.empty()) return n;
  }
  return 0;
}

void clear_entry(int n) {
  entry(n) = sys::DOSFileEntry{};
}

// Back to the first byte: record 1 of a random file, byte 0 otherwise.
int rewind(int16_t file_no, int16_t mode) {
  const bool random = (static_cast<uint16_t>(mode) & 0xFF) == kModeRandom;
  return dos::seek(file_no, random ? 1 : 0);
}

int seek_to_end(int16_t file_no) {
  int64_t bytes = 0;
  int rc = dos::file_size(file_no, bytes);
  if (rc == 0) rc = dos::seek(file_no, bytes);
  return rc;
}

int open_action(int16_t& fileNo, const std::string& name, int16_t& mode, int16_t& recLen,
                int16_t flags) {
  fileNo = 0;
  if (const int hit = entry_of_name(name); hit != 0) {
    fileNo = entry(hit).FileNo;
    mode = entry(hit).Mode;
    recLen = entry(hit).RecLen;
    if ((flags & kDOSRewind) != 0) {
      if (const int rc = rewind(fileNo, mode); rc != 0) return rc;
    }
  } else {
    if ((mode & kDOSBinaryBit) != 0 || recLen == 0) recLen = -1;
    const int16_t free_no = static_cast<int16_t>(dos::free_file());
    if (free_no == 0) return kTooManyFiles;
    if ((flags & kDOSMustExist) != 0 && !dos::file_exists(name)) return sys::kFileNotFound;
    if (const int rc = dos::open_file(free_no, name, static_cast<uint16_t>(mode), recLen);
        rc != 0) {
      return rc;
    }
    fileNo = free_no;
    // With all entries taken the file stays open, unregistered.
    if (const int slot = free_entry(); slot != 0) {
      entry(slot) = sys::DOSFileEntry{name, fileNo, mode, recLen};
    }
  }
  // The mode is the registered one for a file already open.
  if ((mode & kDOSBinaryBit) != 0 && (flags & kDOSAtEnd) != 0) return seek_to_end(fileNo);
  return 0;
}

int close_action(int16_t action, int16_t& fileNo) {
  int rc = dos::close_file(fileNo);
  if (rc == kBadFileNumber) rc = 0;  // CLOSE of a number not open is no error
  // A failed close leaves the entry only while the channel is still open:
  // a host close that fails frees the number all the same, and an entry
  // naming it would hand out a number that is no longer this file's.
  if (rc != 0 && dos::is_open(fileNo)) return rc;
  const int hit = entry_of_number(fileNo);
  if (hit == 0) return rc;  // unregistered: closed, never deleted
  fileNo = 0;
  const std::string registered = entry(hit).FileName;
  // The entry goes with the channel even when the delete fails, so the
  // registry never hands out a closed number.
  clear_entry(hit);
  if (action == kDOSCloseDelete) {
    const int deleted = dos::delete_file(registered);
    if (rc == 0) rc = deleted;
  }
  return rc;
}

void close_all_action() {
  dos::close_all_files();
  for (int n = 1; n <= sys::kDOSFileEntries; ++n) clear_entry(n);
}

int look_up_action(int16_t fileNo, std::string& name, int16_t& mode, int16_t& recLen) {
  name.clear();
  if (const int hit = entry_of_number(fileNo); hit != 0) {
    name = entry(hit).FileName;
    mode = entry(hit).Mode;
    recLen = entry(hit).RecLen;
  }
  return name.empty() ? -1 : 0;
}

// "OCDOSFile:( 0)file=C:\X.DAT; 1;4320;-1"
void trace_action(int16_t action, int16_t fileNo, const std::string& name, int16_t mode,
                  int16_t recLen) {
  sys::SystemMessage("OCDOSFile:(" + sys::NumText(long{action}) + ")file=" + name + ";" +
                     sys::NumText(long{fileNo}) + ";" + sys::HexText(static_cast<uint16_t>(mode)) +
                     ";" + sys::NumText(long{recLen}));
}

}  // namespace

ProcStatus OpenCloseDOSFile(int16_t action, int16_t& fileNo, std::string& name, int16_t& mode,
                            int16_t& recLen, int16_t flags) noexcept {
  int result = 0;
  int looked_up = 0;
  int line = __LINE__;
  try {
    if (action == kDOSOpen) {
      line = __LINE__;
      result = open_action(fileNo, name, mode, recLen, flags);
    } else if (action == kDOSClose || action == kDOSCloseDelete) {
      line = __LINE__;
      result = close_action(action, fileNo);
    } else if (action == kDOSCloseAll) {
      close_all_action();
    } else if (action == kDOSLookUp) {
      // A look-up that finds nothing is an answer, not a failure.
      looked_up = look_up_action(fileNo, name, mode, recLen);
    } else {
      line = __LINE__;
      result = sys::kIllegalFunctionCall;
    }
  } catch (...) {
    result = sys::kOutOfStringSpace;  // the only exception possible here
  }
  if (result != 0) {
    fileNo = 0;
    sys::LastErrorBlock.LastDOSError = static_cast<ProcStatus>(result);
    sys::LastErrorBlock.LastDOSFile = name;
    if (sys::TraceBlock.TraceLevel >= 1000 && !is_trace_file(name)) {
      (void)sys::TraceError(result, line, kTraceName);
    }
  }
  if (action == kDOSLookUp && result == 0) result = looked_up;
  if (sys::TraceBlock.TraceLevel >= 1500 && !is_trace_file(name)) {
    trace_action(action, fileNo, name, mode, recLen);
  }
  return static_cast<ProcStatus>(result);
}

}  // namespace lib::data
