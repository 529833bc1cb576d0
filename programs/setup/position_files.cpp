// position_files.cpp: the PX files (modules "TXDBPXIN" and "TXDBPXOT"):
// opening, closing, finding and reading a page's record, writing its
// positions, and creating the file from its P file. The procedures work
// on ModuleErr as their status, as the module error handler sets it.
//
// PX file: one 82-byte record per signature page of its P file, in page
// order, no header. Record, offsets from 0:
//   OFFSET  SIZE  FIELD
//   0       2     page number, 16-bit signed, little-endian
//   2       40    second position block: 20 (line, column) byte pairs,
//                 created as zeros, written only by selector 0
//   42      40    firm-field positions: pair k at 42 + 2(k-1), line byte
//                 then column byte
// On a page whose LineCode is 132 a line byte of 67 to 132 stands for
// line (value - 66) and a half, 0 to 66 for that whole line.
//
// Every change replaces the file whole (platform::dos::update_contents):
// the tax programs of other workstations read it while it changes, and
// they meet either the old file or the new one, never a torn record; a
// workstation that opened the file before another replaced it reads and
// changes the new file.
#include <algorithm>

#include "lib/data/dos_file_registry.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"
#include "programs/setup/page_files.h"

namespace programs::setup {

namespace sys = lib::system;
namespace data = lib::data;
namespace dos = platform::dos;

int32_t PXStringSpace = kDefaultStringSpace;

namespace {

constexpr const char* kReaderModule = "TXDBPXIN";
constexpr const char* kWriterModule = "TXDBPXOT";
constexpr int16_t kPXFileMode = 0x4320;  // binary, read and write, deny none
constexpr size_t kSecondBlockAt = 2;
constexpr size_t kFirmBlockAt = 42;
static_assert(kFirmBlockAt + 2 * kPositionPairs == kPXRecordBytes);
constexpr int32_t kSpareSpace = 2000;

// What a search of the PX file found. Positions from 0; `after` is where
// the file would stand after the search's last read, as the run time's
// GET moved on by the whole record even past the end.
struct PXSearch {
  bool found = false;
  int64_t record_at = 0;  // offset of the matching record
  int64_t after = 0;
};

int16_t record_page(const std::string& record) {
  return record.size() < 2 ? 0 : static_cast<int16_t>(platform::memory::get_u16_le(record, 0));
}

void read_pairs(const std::string& record, PositionPairs& positions) {
  positions.assign(kPositionPairs + 1, PositionPair());
  for (size_t k = 1; k <= kPositionPairs; ++k) {
    const size_t at = kFirmBlockAt + 2 * (k - 1);
    positions[k].Line = static_cast<uint8_t>(record[at]);
    positions[k].Column = static_cast<uint8_t>(record[at + 1]);
  }
}

// One record at offset at; a record cut short reads as if padded with NULs.
int read_record(int16_t file_no, int64_t at, std::string& record, int64_t& after) {
  const int rc = dos::read_at(file_no, at, kPXRecordBytes, record);
  record.resize(kPXRecordBytes, '\0');
  after = at + kPXRecordBytes;
  return rc;
}

// Finds the record of page in the file's image. The file is searched in
// memory when it fits the string space with room to spare, else one
// record at a time, which reads one record past the end when the page is
// not there: the mode decides where the search leaves the file. Only
// whole records match: the bytes of a record cut short at the end of a
// damaged file are no record, so a write never grows the file by the rest
// of one.
PXSearch search(const std::string& image, int16_t page) {
  PXSearch s;
  const auto length = static_cast<int64_t>(image.size());
  const bool whole = length + kSpareSpace <= PXStringSpace;
  for (int64_t at = 0; at < length && !s.found; at += kPXRecordBytes) {
    s.after = whole ? length : at + kPXRecordBytes;
    const bool complete = at + kPXRecordBytes <= length;
    if (complete && record_page(image.substr(static_cast<size_t>(at), 2)) == page) {
      s.found = true;
      s.record_at = at;
    } else if (!whole) {
      s.after = at + 2 * kPXRecordBytes;  // the next record read
    }
  }
  if (!whole && length == 0) s.after = kPXRecordBytes;
  return s;
}

// The whole file as it stands now (also when another workstation
// replaced it since this one opened it).
int read_image(int16_t file_no, std::string& image) {
  int64_t length = 0;
  int rc = dos::refresh_channel(file_no);
  if (rc == 0) rc = dos::file_size(file_no, length);
  if (rc == 0) rc = dos::read_at(file_no, 0, static_cast<size_t>(length), image);
  return rc;
}

// The run-time error of a step, as the module error handler records it;
// the first error stands.
void module_error(int rc, int line, const char* module) {
  if (rc != 0 && sys::ModuleErr == 0) (void)sys::ModuleError(rc, line, module);
}

// A read that ran past the end of the file replaces "no record" (and a
// success) with -1; a run-time error stands.
void past_end(int64_t after, int64_t length) {
  if (sys::ModuleErr <= 0 && sys::ModuleErr >= -2 && after > length) sys::ModuleErr = -1;
}

}  // namespace

ProcStatus OpenClosePXFile(int16_t mode, std::string_view state, std::string& path, int16_t& fileNo,
                           int16_t& created) noexcept {
  try {
    if (path.empty() || path == "OR") {
      const std::string owner = path.empty() ? sys::GetSysField(18) : std::string("OR");
      path = sys::SystemDir() + owner + std::string(state) + "PX" + sys::GetSysField(7);
    }
    int16_t open_mode = kPXFileMode;
    int16_t rec_len = 0;
    if (mode == kPXOpenCreate || mode == kPXOpenExisting) {
      created = dos::file_exists(path) ? 0 : 1;
      return data::OpenCloseDOSFile(data::kDOSOpen, fileNo, path, open_mode, rec_len,
                                    mode == kPXOpenExisting ? data::kDOSMustExist : 0);
    }
    int64_t length = 0;
    const bool keep = dos::file_size(fileNo, length) == 0 && length > 0;
    return data::OpenCloseDOSFile(keep ? data::kDOSClose : data::kDOSCloseDelete, fileNo, path,
                                  open_mode, rec_len, 0);
  } catch (...) {
    return sys::kIllegalFunctionCall;
  }
}

ProcStatus GetPXRecord(int16_t fileNo, PositionPairs& positions, int16_t& page, std::string_view op,
                       int16_t /*selector*/) noexcept {
  sys::ModuleErr = 0;
  try {
    positions.assign(kPositionPairs + 1, PositionPair());
    int64_t length = 0;
    int64_t after = 0;
    int rc = dos::refresh_channel(fileNo);
    if (rc == 0) rc = dos::file_size(fileNo, length);
    if (rc == 0 && op == "=") {
      std::string image;
      rc = read_image(fileNo, image);
      const PXSearch s = search(image, page);
      after = s.after;
      if (rc == 0 && s.found)
        read_pairs(image.substr(static_cast<size_t>(s.record_at), 82), positions);
      if (rc == 0 && !s.found) sys::ModuleErr = -2;
    } else if (rc == 0 && (op == "F" || op == "+")) {
      const int64_t at = op == "F" ? 0 : dos::position(fileNo);
      std::string record;
      rc = read_record(fileNo, at, record, after);
      // The run time's GET moved on by the whole record, even past the end.
      if (rc == 0) rc = dos::seek(fileNo, after);
      if (rc == 0) {
        read_pairs(record, positions);
        page = record_page(record);
      }
    } else {
      after = dos::position(fileNo);
    }
    module_error(rc, __LINE__, kReaderModule);
    past_end(after, length);
  } catch (...) {
    module_error(sys::kIllegalFunctionCall, __LINE__, kReaderModule);
  }
  const ProcStatus result = sys::ModuleErr;
  sys::ModuleErr = 0;
  return result;
}

ProcStatus PutPXRecord(int16_t fileNo, const PositionPairs& positions, int16_t selector,
                       int16_t page) noexcept {
  sys::ModuleErr = 0;
  try {
    const size_t base = selector == 0 ? kSecondBlockAt : kFirmBlockAt;
    PXSearch s;
    int64_t length = 0;
    // Read, changed and replaced under the file's update lock, so that two
    // workstations changing pages of one file keep each other's changes.
    const int rc = dos::update_contents(fileNo, [&](std::string& image, bool& write) {
      length = static_cast<int64_t>(image.size());
      s = search(image, page);
      write = s.found;
      for (size_t k = 1; write && k <= kPositionPairs && k < positions.size(); ++k) {
        const PositionPair& p = positions[k];
        // A byte holds 0 to 255; anything else was the run time's error 5.
        if (p.Line < 0 || p.Line > 255 || p.Column < 0 || p.Column > 255) {
          return static_cast<int>(sys::kIllegalFunctionCall);
        }
        const size_t at = static_cast<size_t>(s.record_at) + base + 2 * (k - 1);
        image[at] = static_cast<char>(p.Line);
        image[at + 1] = static_cast<char>(p.Column);
      }
      return 0;
    });
    module_error(rc, __LINE__, kWriterModule);
    if (rc == 0 && !s.found) sys::ModuleErr = -2;
    past_end(s.after, length);
  } catch (...) {
    module_error(sys::kIllegalFunctionCall, __LINE__, kWriterModule);
  }
  const ProcStatus result = sys::ModuleErr;
  sys::ModuleErr = 0;
  return result;
}

ProcStatus CreatePXFromPFile(int16_t pxFileNo, int16_t pFileNo) noexcept {
  sys::ModuleErr = 0;
  ProcStatus result = 0;
  try {
    std::string image;
    ProcStatus status = 0;
    PFileHeader header;
    std::vector<PFileEntry> entries;
    std::vector<int16_t> values;
    for (int16_t page = 1; status == 0 && sys::ModuleErr == 0;
         page = static_cast<int16_t>(static_cast<uint16_t>(page) + 1)) {
      status = GetPFileInfo(pFileNo, page, header, entries, values, 2);
      if (status != 0 || (header.Flags & 1) == 0) continue;
      lib::ui::ShowMessage("Creating page positions for " + header.Description);
      std::string record(kPXRecordBytes, '\0');
      platform::memory::put_u16_le(record, 0, static_cast<uint16_t>(page));
      for (size_t k = 1; k <= kPositionPairs; ++k) {
        const PFileEntry& e = entries[kFirmEntryBase + k];
        record[kFirmBlockAt + 2 * (k - 1)] = static_cast<char>(e.DefaultLine());
        record[kFirmBlockAt + 2 * (k - 1) + 1] = static_cast<char>(e.DefaultColumn());
      }
      image += record;
    }
    if (status == -1) status = 0;
    // Written whole, from the first byte, unless a run-time error stopped
    // the records; an empty image leaves the file empty, for the close to
    // delete.
    int written = 0;
    if (sys::ModuleErr == 0 && !image.empty()) {
      written = dos::replace_contents(pxFileNo, image);
      module_error(written, __LINE__, kWriterModule);
    }
    if (written != 0) {
      result = static_cast<ProcStatus>(written);  // a failed write is never a success
    } else if (sys::ModuleErr != 0) {
      result = status == 0 ? -1 : status;
    } else {
      result = status;
    }
  } catch (...) {
    module_error(sys::kIllegalFunctionCall, __LINE__, kWriterModule);
    result = -1;
  }
  sys::ModuleErr = 0;
  return result;
}

}  // namespace programs::setup
