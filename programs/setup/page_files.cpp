// page_files.cpp: the P files (module "TXDBP0IN"): opening and closing
// one, and reading a page. One P file is open at a time; a file of kind
// "1" has wide pages, which the reader hands over in the narrow form.
//
// P file: page records of one length L, page n at byte (n - 1) x L; no
// header, no page count. L = 1040 (narrow), 1240 (kind "1", wide).
// Page header, offsets from 0, integers little-endian:
//   OFFSET  SIZE  FIELD
//   0       20    Description, blank-padded
//   20      4     (not read here)
//   24      2     LineCode, 16-bit signed: 132 = lines in half lines
//   26      2     PageWidth, 16-bit signed: print columns
//   28      2     (not read)
//   30      1     flags: bit 0 = signature page
//   31      9     (not read)
// Entry i (1 to 200) from offset 40:
//   narrow, 5 bytes at 40 + 5(i-1): 0 -, 1 default line, 2 -, 3 default
//           column, 4 width
//   wide,   6 bytes at 40 + 6(i-1): 0 -, 1-2 a 16-bit value (handed over
//           apart), 3 -, 4 default column, 5 width
// Entries 181-200 are the twenty firm fields; the others belong to the
// tax programs.
#include "programs/setup/page_files.h"

#include <chrono>

#include "lib/data/dos_file_registry.h"
#include "platform/memory/byte_layout.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"

namespace programs::setup {

namespace sys = lib::system;
namespace data = lib::data;
namespace dos = platform::dos;

namespace {

constexpr const char* kPageTrace = "TXDBP0IN/GetPFileInfo%";
constexpr int16_t kPFileMode = 0x4020;  // binary, default access, deny none
constexpr int kNarrowEntryBytes = 5;
constexpr int kWideEntryBytes = 6;
static_assert(kPFileHeaderBytes + kPFileEntries * kNarrowEntryBytes == kNarrowPageBytes);
static_assert(kPFileHeaderBytes + kPFileEntries * kWideEntryBytes == kWidePageBytes);

constexpr size_t kLineCodeAt = 24;
constexpr size_t kPageWidthAt = 26;
constexpr size_t kFlagsAt = 30;

// On while a P file of kind "1" is open.
bool WideEntries = false;

// The run time's TIMER, for the timing traces.
double seconds_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool timing_shown() {
  const int16_t level = sys::TraceBlock.TraceLevel;
  return level > -2000 && level <= -1990;
}

PFileHeader parse_header(const std::string& bytes) {
  PFileHeader h;
  h.Raw = bytes.substr(0, kPFileHeaderBytes);
  h.Raw.resize(kPFileHeaderBytes, '\0');
  h.Description = h.Raw.substr(0, 20);
  h.LineCode = static_cast<int16_t>(platform::memory::get_u16_le(h.Raw, kLineCodeAt));
  h.PageWidth = static_cast<int16_t>(platform::memory::get_u16_le(h.Raw, kPageWidthAt));
  h.Flags = static_cast<uint8_t>(h.Raw[kFlagsAt]);
  return h;
}

void parse_entries(const std::string& page, bool wide, std::vector<PFileEntry>& entries,
                   std::vector<int16_t>& values) {
  entries.assign(kPFileEntries + 1, PFileEntry());
  if (wide) values.assign(kPFileEntries + 1, 0);
  const size_t step = wide ? kWideEntryBytes : kNarrowEntryBytes;
  for (size_t i = 1; i <= kPFileEntries; ++i) {
    const size_t at = kPFileHeaderBytes + step * (i - 1);
    auto byte = [&](size_t k) { return static_cast<uint8_t>(page[at + k]); };
    PFileEntry& e = entries[i];
    if (!wide) {
      for (size_t k = 0; k < kNarrowEntryBytes; ++k) e.Bytes[k] = byte(k);
      continue;
    }
    e.Bytes = {byte(0), 0, byte(3), byte(4), byte(5)};
    values[i] = static_cast<int16_t>(platform::memory::get_u16_le(page, at + 1));
  }
}

}  // namespace

std::string PFileName(std::string_view kind, std::string_view state) {
  return sys::SystemDir() + sys::GetSysField(18) + std::string(state) + "P" + std::string(kind) +
         sys::GetSysField(7) + sys::GetSysField(105);
}

ProcStatus OpenClosePFile(std::string_view kind, std::string_view state, int16_t mode,
                          std::string& path, int16_t& fileNo) noexcept {
  try {
    if (path.empty()) path = PFileName(kind, state);
    const double started = sys::TraceBlock.TraceLevel < 0 ? seconds_now() : 0.0;
    int16_t open_mode = kPFileMode;
    int16_t rec_len = 0;
    ProcStatus rc = 0;
    if (mode == kPFileClose) {
      WideEntries = false;
      rc = data::OpenCloseDOSFile(data::kDOSClose, fileNo, path, open_mode, rec_len, 0);
    } else {
      if (kind == "1") WideEntries = true;
      rc = data::OpenCloseDOSFile(data::kDOSOpen, fileNo, path, open_mode, rec_len,
                                  data::kDOSMustExist);
    }
    if (timing_shown()) {
      lib::ui::ShowMessage("OpenClosePFile:\t\tTime:" + sys::NumText(seconds_now() - started));
    }
    return rc;
  } catch (...) {
    return sys::kIllegalFunctionCall;
  }
}

ProcStatus GetPFileInfo(int16_t fileNo, int16_t page, PFileHeader& header,
                        std::vector<PFileEntry>& entries, std::vector<int16_t>& values,
                        int16_t mode) noexcept {
  try {
    const int32_t length = WideEntries ? kWidePageBytes : kNarrowPageBytes;
    const int32_t position = (static_cast<int32_t>(page) - 1) * length + 1;
    int64_t file_length = 0;
    int rc = dos::file_size(fileNo, file_length);
    if (rc != 0) return sys::TraceError(rc, __LINE__, kPageTrace);
    if (file_length < position) return -1;
    if (position < 1) return sys::TraceError(63, __LINE__, kPageTrace);  // bad record number
    const bool timed = sys::TraceBlock.TraceLevel < 0;
    const double started = timed ? seconds_now() : 0.0;
    const size_t count = mode == 2 ? static_cast<size_t>(length) : kPFileHeaderBytes;
    std::string bytes;
    rc = dos::read_at(fileNo, position - 1, count, bytes);
    if (rc != 0) return sys::TraceError(rc, __LINE__, kPageTrace);
    bytes.resize(count, '\0');
    const double taken = timed ? seconds_now() - started : 0.0;
    header = parse_header(bytes);
    if (mode == 2) parse_entries(bytes, WideEntries, entries, values);
    if (timing_shown()) {
      lib::ui::ShowMessage("GetPFileInfo:\tpage:" + sys::NumText(static_cast<int>(page)) +
                           "\tTime:" + sys::NumText(taken));
    }
    return 0;
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kPageTrace);
  }
}

void ResetPageFiles() noexcept {
  WideEntries = false;
}

}  // namespace programs::setup
