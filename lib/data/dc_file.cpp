// dc_file.cpp: the DC file's readers (module "TXDBDCIN"): opening and
// closing it, the passwords, the installed states and the module list.
// The writer is the set-up program's and keeps to the same layout.
//
// DC file: a plain file without records, read as bytes. Positions from 1:
//   BYTES       LENGTH   CONTENT
//   1-3         3        operator password (asked at sign-on), blank-padded;
//                        all blanks = none
//   4-6         3        supervisor password (set-up), blank-padded
//   7-126       60 x 2   state-code slots: slot i at 7 + 2(i-1); blanks or
//                        NULs = an empty slot
//   127-1326    60 x 20  state-name slots: slot i at 127 + 20(i-1)
//   1327-end    n x 39   the module list: entry k at 1327 + 39(k-1):
//                          4 module code (state code + module number)
//                          35 description, blank-padded
// n = (file length - 1326) \ 39; the bytes of a last, incomplete entry are
// ignored. The writer packs the used state slots from slot 1; the readers
// skip empty slots wherever they lie and sort what they return.
//
// The passwords are stored in plain text, as every workstation's copy of
// the programs reads them; nothing here traces or logs their bytes.
#include "lib/data/dc_file.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "lib/data/dos_file_registry.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::data {

namespace sys = lib::system;
namespace dos = platform::dos;

namespace {

constexpr const char* kPasswordTrace = "TXDBDCIN";
constexpr const char* kStateTrace = "TXDBDCIN/GetDCStateList";
constexpr const char* kModuleTrace = "TXDBDCIN/GetDCModuleList";

constexpr int64_t kCodesAt = 6;  // 0-based offsets of the table above
constexpr size_t kCodeBytes = 2;
constexpr int64_t kNamesAt = 126;
constexpr size_t kNameBytes = 20;
constexpr size_t kModuleCodeBytes = 4;
constexpr size_t kModuleDescBytes = 35;
static_assert(kCodesAt + kDCStateSlots * kCodeBytes == kNamesAt);
static_assert(kNamesAt + kDCStateSlots * kNameBytes == kDCModuleListAt);
static_assert(kModuleCodeBytes + kModuleDescBytes == kDCModuleEntryBytes);

using lib::system::kInputPastEnd;
constexpr ProcStatus kOverflow = 6;
constexpr ProcStatus kNoList = -1;

constexpr int16_t kModeReadOnly = 0x4120;   // binary, read, deny none
constexpr int16_t kModeReadWrite = 0x4320;  // binary, read/write, deny none
constexpr int16_t kModeWriter = 0x2320;     // binary, read/write, deny write

// Exactly count bytes from offset at, or a run-time error.
int read_exact(int16_t file_no, int64_t at, size_t count, std::string& out) {
  const int rc = dos::read_at(file_no, at, count, out);
  if (rc != 0) return rc;
  return out.size() == count ? 0 : kInputPastEnd;
}

// A missing list: the one element 0, empty.
void no_list(std::vector<std::string>& a, std::vector<std::string>& b) {
  a.assign(1, std::string());
  b.assign(1, std::string());
}

bool slot_used(std::string_view code) {
  return code.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos;
}

}  // namespace

std::string DCFileName() noexcept {
  try {
    return sys::SystemDir() + sys::ProductCode() + "FDDC" + sys::GetSysField(7);
  } catch (...) {
    return {};
  }
}

ProcStatus OpenCloseDCFile(int16_t& fileNo, std::string& name, int16_t mode) noexcept {
  int16_t rec_len = 0;
  if (mode == kDCClose) {
    int16_t close_mode = 0;
    return OpenCloseDOSFile(kDOSClose, fileNo, name, close_mode, rec_len, 0);
  }
  if (name.empty()) name = DCFileName();
  int16_t open_mode = mode == kDCReadWrite ? kModeReadWrite
                      : mode == kDCWriter  ? kModeWriter
                                           : kModeReadOnly;
  return OpenCloseDOSFile(kDOSOpen, fileNo, name, open_mode, rec_len, kDOSMustExist);
}

ProcStatus GetDCPasswords(int16_t fileNo, std::string& operatorPassword,
                          std::string& supervisorPassword) noexcept {
  try {
    std::string bytes;
    if (const int rc = read_exact(fileNo, 0, 2 * kDCPasswordBytes, bytes); rc != 0) {
      return sys::TraceError(rc, __LINE__, kPasswordTrace);
    }
    operatorPassword = sys::TrimRight(bytes.substr(0, kDCPasswordBytes));
    supervisorPassword = sys::TrimRight(bytes.substr(kDCPasswordBytes, kDCPasswordBytes));
    return 0;
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kPasswordTrace);
  }
}

ProcStatus GetDCStateList(int16_t fileNo, int16_t withFederal, std::vector<std::string>& codes,
                          std::vector<std::string>& names) noexcept {
  try {
    if (withFederal != 0 && withFederal != 1) {
      return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kStateTrace);
    }
    std::string code_bytes;
    std::string name_bytes;
    int rc = read_exact(fileNo, kCodesAt, kDCStateSlots * kCodeBytes, code_bytes);
    if (rc == 0) rc = read_exact(fileNo, kNamesAt, kDCStateSlots * kNameBytes, name_bytes);
    if (rc != 0) return sys::TraceError(rc, __LINE__, kStateTrace);

    std::vector<std::pair<std::string, std::string>> states;
    for (size_t i = 0; i < kDCStateSlots; ++i) {
      std::string code = code_bytes.substr(i * kCodeBytes, kCodeBytes);
      if (!slot_used(code)) continue;
      states.emplace_back(std::move(code), name_bytes.substr(i * kNameBytes, kNameBytes));
    }
    if (withFederal == 1) states.emplace_back("FD", "FEDERAL");
    if (states.empty()) {
      no_list(codes, names);
      return kNoList;
    }
    // By code, byte by byte; equal codes keep their slot order, as the
    // bubble sort of the original kept them.
    std::stable_sort(states.begin(), states.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    no_list(codes, names);
    for (auto& [code, name] : states) {
      codes.push_back(std::move(code));
      names.push_back(std::move(name));
    }
    return 0;
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kStateTrace);
  }
}

ProcStatus GetDCModuleList(int16_t fileNo, std::vector<std::string>& codes,
                           std::vector<std::string>& descriptions) noexcept {
  try {
    int64_t length = 0;
    if (const int rc = dos::file_size(fileNo, length); rc != 0) {
      return sys::TraceError(rc, __LINE__, kModuleTrace);
    }
    if (length < kDCModuleListAt + kDCModuleEntryBytes) {
      no_list(codes, descriptions);
      return kNoList;
    }
    const int64_t entries = (length - kDCModuleListAt) / kDCModuleEntryBytes;
    if (entries > INT16_MAX) return sys::TraceError(kOverflow, __LINE__, kModuleTrace);
    std::string block;
    if (const int rc = read_exact(fileNo, kDCModuleListAt,
                                  static_cast<size_t>(entries) * kDCModuleEntryBytes, block);
        rc != 0) {
      return sys::TraceError(rc, __LINE__, kModuleTrace);
    }
    no_list(codes, descriptions);
    for (size_t k = 0; k < static_cast<size_t>(entries); ++k) {
      const size_t at = k * kDCModuleEntryBytes;
      codes.push_back(block.substr(at, kModuleCodeBytes));
      descriptions.push_back(block.substr(at + kModuleCodeBytes, kModuleDescBytes));
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return sys::TraceError(sys::kOutOfStringSpace, __LINE__, kModuleTrace);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kModuleTrace);
  }
}

}  // namespace lib::data
