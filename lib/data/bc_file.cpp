// bc_file.cpp: the BC list file: the open and close procedure and its
// three readers. The file is the tax programs'; only the entry count and
// the two lists are read here.
//
// BC file, positions from 1:
//   BYTES                CONTENT
//   1-20                 header (only 12-13 read here)
//   12-13                N, the entry count: 16-bit signed, low byte first
//   21 - 20+4N           entry values: 32-bit signed, low byte first
//   21+4N - 20+7N        entry codes: 3 characters each
// Every position is checked against the file's size before it is read, so
// a bad count never reads outside the file.
#include "lib/data/bc_file.h"

#include "lib/data/dos_file_registry.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace lib::data {
namespace {

namespace sys = lib::system;
namespace dos = platform::dos;

constexpr const char* kReaderTrace = "txdbbcin";
constexpr int16_t kBCMode = 0x0320;  // binary, read and write, no sharing clause
constexpr size_t kCountAt = 11;      // bytes 12-13
constexpr size_t kValueBytes = 4;
constexpr size_t kCodeBytes = 3;
constexpr ProcStatus kSubscriptOutOfRange = 9;
constexpr ProcStatus kBadRecordNumber = 63;

// Reads count bytes at offset (from 0); 62 when they lie beyond the end.
int read_exact(int16_t fileNo, int64_t offset, size_t count, std::string& out) {
  int64_t size = 0;
  int rc = dos::file_size(fileNo, size);
  if (rc != 0) return rc;
  if (offset < 0 || offset + static_cast<int64_t>(count) > size) return sys::kInputPastEnd;
  return dos::read_at(fileNo, offset, count, out);
}

int read_count(int16_t fileNo, int16_t& n) {
  std::string bytes;
  const int rc = read_exact(fileNo, static_cast<int64_t>(kCountAt), 2, bytes);
  if (rc == 0) n = static_cast<int16_t>(platform::memory::get_u16_le(bytes, 0));
  return rc;
}

int32_t value_at(const std::string& bytes, size_t at) {
  return static_cast<int32_t>(platform::memory::get_le(bytes, at, 4));
}

}  // namespace

ProcStatus OpenCloseBCFile(int16_t action, int16_t& fileNo, std::string& name) noexcept {
  try {
    int16_t mode = kBCMode;
    int16_t rec_len = 0;
    if (action == 1) return OpenCloseDOSFile(kDOSClose, fileNo, name, mode, rec_len, 0);
    if (name.empty()) {
      name = sys::WorkDir() + "BC" + sys::GetSysField(8) + "_" + sys::WorkstationId() + ".TMP";
    }
    const int16_t flags = action == 2 ? kDOSMustExist : 0;
    return OpenCloseDOSFile(kDOSOpen, fileNo, name, mode, rec_len, flags);
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

ProcStatus GetBCHeader(int16_t fileNo, std::string& header) noexcept {
  try {
    std::string bytes;
    const int rc = read_exact(fileNo, 0, kBCHeaderBytes, bytes);
    if (rc != 0) return sys::TraceError(rc, __LINE__, kReaderTrace);
    header = bytes;
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kReaderTrace);
  }
}

ProcStatus GetBCEntry(int16_t fileNo, int16_t index, int32_t& value, std::string& code) noexcept {
  try {
    int16_t n = 0;
    int rc = read_count(fileNo, n);
    if (rc != 0) return sys::TraceError(rc, __LINE__, kReaderTrace);
    if (index > n) return -1;
    if (index < 1) return sys::TraceError(kBadRecordNumber, __LINE__, kReaderTrace);
    const int64_t i = index - 1;
    std::string v;
    std::string c;
    rc = read_exact(fileNo, kBCHeaderBytes + static_cast<int64_t>(kValueBytes) * i, kValueBytes, v);
    if (rc == 0) {
      const int64_t codes_at = kBCHeaderBytes + static_cast<int64_t>(kValueBytes) * n;
      rc = read_exact(fileNo, codes_at + static_cast<int64_t>(kCodeBytes) * i, kCodeBytes, c);
    }
    if (rc != 0) return sys::TraceError(rc, __LINE__, kReaderTrace);
    value = value_at(v, 0);
    code = c;
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kReaderTrace);
  }
}

ProcStatus GetBCList(int16_t fileNo, std::vector<int32_t>& values,
                     std::vector<std::string>& codes) noexcept {
  try {
    int16_t n = 0;
    int rc = read_count(fileNo, n);
    if (rc == 0 && n <= 0) rc = kSubscriptOutOfRange;
    std::string v;
    std::string c;
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    if (rc == 0) rc = read_exact(fileNo, kBCHeaderBytes, kValueBytes * count, v);
    if (rc == 0) {
      rc = read_exact(fileNo, kBCHeaderBytes + static_cast<int64_t>(kValueBytes * count),
                      kCodeBytes * count, c);
    }
    if (rc != 0) return sys::TraceError(rc, __LINE__, kReaderTrace);
    values.assign(count + 1, 0);
    codes.assign(count + 1, std::string());
    for (size_t i = 0; i < count; ++i) {
      values[i + 1] = value_at(v, kValueBytes * i);
      codes[i + 1] = c.substr(kCodeBytes * i, kCodeBytes);
    }
    return 0;
  } catch (...) {
    return sys::CaughtError(__LINE__, kReaderTrace);
  }
}

}  // namespace lib::data
