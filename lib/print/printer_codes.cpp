// printer_codes.cpp: GetPrinterCodes, the printer definition files
// "EXTRPRNT" (types 1-28) and "EXTRUNSP" (types 29-31) in the common
// directory, read whole into a cache and searched in memory. Sending the
// string is SetPrinter's (set_printer.cpp).
//
// Both files, positions from 1:
//   BYTES          CONTENT
//   38m+1 - 38m+32 directory entry m (m = 0, 1, ...; entry 0 is not read):
//                  the printer's name, blank-padded
//   38m+33 - 38m+38  the byte position (from 1, decimal digits,
//                  blank-padded) of the printer's string block
//   block          counted strings: one length byte (0-255), then that many
//                  bytes of control codes; numbered from 1 in file order
// String k = p + l + q: p = 9 for 15 characters per inch, 5 for 12, else
// 1; l = 2 at 8 lines per inch, else 0; q = 1 for quality "Q", else 0.
#include <cstddef>
#include <string>

#include "lib/data/dos_file_registry.h"
#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::print {
namespace {

namespace sys = lib::system;

constexpr const char* kTraceName = "TXDBPRIN";
constexpr size_t kEntryBytes = 38;
constexpr size_t kNameBytes = 32;
constexpr size_t kPositionBytes = 6;
static_assert(kNameBytes + kPositionBytes == kEntryBytes);
// The run time held a text of at most 32767 bytes; a larger file does not
// fit the string space the file is read into.
constexpr int64_t kMaxTextBytes = 32767;
using lib::system::kOutOfStringSpace;

// The whole content of the last file read; not tied to a file name (the
// only caller releases it after every call).
std::string g_cache;

int string_number(int16_t pitch, int16_t lpi, std::string_view quality) {
  const int p = pitch == 15 ? 9 : pitch == 12 ? 5 : 1;
  const int l = lpi == 8 ? 2 : 0;
  const int q = sys::UpperAscii(quality) == "Q" ? 1 : 0;
  return p + l + q;
}

// Reads the whole file into g_cache through the registry of open files.
ProcStatus load_file(const std::string& path) {
  int16_t file_no = 0;
  std::string name = path;
  int16_t mode = static_cast<int16_t>(platform::dos::kModeBinary | 0x0100 | 0x4000);
  int16_t rec_len = 0;
  ProcStatus rc = lib::data::OpenCloseDOSFile(lib::data::kDOSOpen, file_no, name, mode, rec_len,
                                              lib::data::kDOSMustExist);
  if (rc != 0) return rc;
  int64_t size = 0;
  rc = static_cast<ProcStatus>(platform::dos::file_size(file_no, size));
  if (rc == 0 && size > kMaxTextBytes) rc = kOutOfStringSpace;
  std::string bytes;
  if (rc == 0) {
    rc = static_cast<ProcStatus>(
        platform::dos::read_at(file_no, 0, static_cast<size_t>(size), bytes));
  }
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSClose, file_no, name, mode, rec_len, 0);
  if (rc == 0) g_cache = std::move(bytes);
  return rc;
}

// Looks entry m up in g_cache. A directory entry or a block position
// outside the file is an illegal function call (5): nothing is read
// beyond the file's end.
ProcStatus look_up(size_t entry, int k, std::string& name, std::string& control) {
  const size_t at = entry * kEntryBytes;
  if (at + kEntryBytes > g_cache.size()) return sys::kIllegalFunctionCall;
  name = g_cache.substr(at, kNameBytes);
  const double position = sys::NumericValue(g_cache.substr(at + kNameBytes, kPositionBytes));
  if (position < 1 || position > static_cast<double>(g_cache.size())) {
    return sys::kIllegalFunctionCall;
  }
  size_t pos = static_cast<size_t>(position) - 1;
  for (int n = 1; n <= k; ++n) {
    if (pos >= g_cache.size()) return 0;  // the block ends before string k
    const size_t len = static_cast<uint8_t>(g_cache[pos]);
    if (pos + 1 + len > g_cache.size()) return 0;  // a string cut off by the file's end
    if (n == k) control = g_cache.substr(pos + 1, len);
    pos += 1 + len;
  }
  return 0;
}

}  // namespace

ProcStatus GetPrinterCodes(int16_t printerType, int16_t pitch, int16_t lpi,
                           std::string_view quality, std::string& name, std::string& controlString,
                           int16_t releaseCache) noexcept {
  ProcStatus rc = 0;
  int line = __LINE__;
  try {
    if (printerType >= 1 && printerType <= 31) {
      const bool unspecified = printerType >= 29;
      const std::string path = sys::CommonDir() + (unspecified ? "EXTRUNSP" : "EXTRPRNT");
      const size_t entry = static_cast<size_t>(unspecified ? printerType - 28 : printerType);
      if (!platform::dos::file_exists(path)) {
        line = __LINE__;
        rc = sys::kFileNotFound;
      } else if (sys::TrimBoth(g_cache).empty()) {
        line = __LINE__;
        rc = load_file(path);
      }
      if (rc == 0) {
        line = __LINE__;
        rc = look_up(entry, string_number(pitch, lpi, quality), name, controlString);
      }
      if (rc != 0) (void)sys::TraceError(rc, line, kTraceName);
      // A customisable printer without its file is no error.
      if (rc == sys::kFileNotFound && unspecified) {
        name = "CUSTOMIZABLE";
        rc = 0;
      }
    }
  } catch (...) {
    rc = sys::TraceError(kOutOfStringSpace, line, kTraceName);
  }
  if (releaseCache != 0) g_cache.clear();
  return rc;
}

}  // namespace lib::print
