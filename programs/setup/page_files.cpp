// page_files.cpp: the P files (module "TXDBP0IN"): opening and closing
// one, and reading a page. One P file is open at a time; a file of kind
// "1" has wide pages, which the reader hands over in the narrow form.
// The page record's layout is lib/data/page_record.h.
#include "programs/setup/page_files.h"

#include <chrono>

#include "lib/data/dos_file_registry.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace programs::setup {

namespace sys = lib::system;
namespace data = lib::data;
namespace dos = platform::dos;

namespace {

constexpr const char* kPageTrace = "TXDBP0IN/GetPFileInfo%";
constexpr int16_t kPFileMode = 0x4020;  // binary, default access, deny none
using data::kNarrowEntryBytes;
using data::PageEntryAt;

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
  h.Description = h.Raw.substr(0, data::kPageDescriptionBytes);
  h.LineCode = static_cast<int16_t>(platform::memory::get_u16_le(h.Raw, data::kPageLineCodeAt));
  h.PageWidth = static_cast<int16_t>(platform::memory::get_u16_le(h.Raw, data::kPageWidthAt));
  h.Flags = static_cast<uint8_t>(h.Raw[data::kPageFlagsAt]);
  return h;
}

void parse_entries(const std::string& page, bool wide, std::vector<PFileEntry>& entries,
                   std::vector<int16_t>& values) {
  entries.assign(kPFileEntries + 1, PFileEntry());
  if (wide) values.assign(kPFileEntries + 1, 0);
  for (size_t i = 1; i <= kPFileEntries; ++i) {
    const size_t at = PageEntryAt(i, wide);
    auto byte = [&](size_t k) { return static_cast<uint8_t>(page[at + k]); };
    PFileEntry& e = entries[i];
    if (!wide) {
      for (size_t k = 0; k < kNarrowEntryBytes; ++k) e.Bytes[k] = byte(k);
      continue;
    }
    e.Bytes = {byte(0), 0, byte(3), byte(data::kWideColumnAt), byte(data::kWideWidthAt)};
    values[i] = static_cast<int16_t>(platform::memory::get_u16_le(page, at + data::kWideValueAt));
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
