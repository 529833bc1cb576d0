// other_control.cpp: a control file other than the workstation's (the
// product's master, "TL"; the common software's master): one cached
// record and the name it came from, read once, changed field by field and
// written whole. Failures go to the module's handler ("TXSYOTHR") and are
// not reported to the caller. The workstation's own file is
// control_record.cpp's.
//
// A master is shared by every workstation of the installation, and a
// sign-on can hold its cached copy for minutes while it waits for the
// operator. So a field is written into the file as it stands at the write,
// under the file's update lock, never by putting the cached copy back over
// it: another workstation's fields written meanwhile stay.

#include <string>
#include <utility>
#include <vector>

#include "lib/system/boundary.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::system {

namespace {

constexpr char kTraceName[] = "TXSYOTHR";
constexpr int kFieldWidth = 10;
constexpr uint16_t kModeReadShared = 0x4120;       // binary, read, deny none
constexpr uint16_t kModeReadWriteShared = 0x4320;  // binary, read and write, deny none

// How the cached record came to be.
enum class Source {
  kNone,     // nothing cached yet
  kFile,     // read whole from the file
  kMissing,  // no such file: blank record, the file may be created
  kFailed,   // the file exists but could not be read whole
};

struct OtherCache {
  std::string name;
  std::string record = std::string(kSysCtlBytes, ' ');
  Source source = Source::kNone;
  int read_error = 0;
};
OtherCache cache;

// Opens, reads the 3000 bytes at offset 0 and closes; 62 for a file
// shorter than the record.
int read_whole(const std::string& name, std::string& record) {
  const int channel = platform::dos::free_file();
  if (channel == 0) return kTooManyFiles;
  int rc = platform::dos::open_file(channel, name, kModeReadShared, 0);
  if (rc != 0) return rc;
  std::string bytes;
  rc = platform::dos::read_at(channel, 0, kSysCtlBytes, bytes);
  const int close_rc = platform::dos::close_file(channel);
  if (rc == 0 && bytes.size() != static_cast<size_t>(kSysCtlBytes)) rc = kInputPastEnd;
  if (rc == 0) rc = close_rc;
  if (rc == 0) record = bytes;
  return rc;
}

// The whole record replaces the file's in one step (a missing file is
// created), so a write that fails half-way (disk full) leaves the file as
// it was: no half-new record over the master, and no short new file that
// later reads would refuse. Bytes past the record stay.
int write_whole(const std::string& name, const std::string& record) {
  return WriteSysCtlFile(name, record);
}

// The fields to set: number and its 10 characters.
using Cells = std::vector<std::pair<int16_t, std::string>>;

// Sets the fields in the file as it stands now: read, change and replace
// under the file's update lock (platform::dos::update_contents), bytes
// past the record kept. Only a field whose cell differs from the file's is
// changed, all of them in one replace; when none differs the file is not
// written at all. A file that has become shorter than the record meanwhile
// is left alone (62). On success record is the file's record as it is now.
int write_fields(const std::string& name, const Cells& cells, std::string& record) {
  const int channel = platform::dos::free_file();
  if (channel == 0) return kTooManyFiles;
  int rc = platform::dos::open_file(channel, name, kModeReadWriteShared, 0);
  if (rc != 0) return rc;
  rc = platform::dos::update_contents(channel, [&](std::string& image, bool& write) {
    if (image.size() < static_cast<size_t>(kSysCtlBytes)) return int{kInputPastEnd};
    write = false;
    for (const auto& [n, cell] : cells) {
      const size_t at = static_cast<size_t>(n - 1) * kFieldWidth;
      if (image.compare(at, kFieldWidth, cell) == 0) continue;
      image.replace(at, kFieldWidth, cell);
      write = true;
    }
    record = image.substr(0, kSysCtlBytes);
    return 0;
  });
  const int close_rc = platform::dos::close_file(channel);
  return rc != 0 ? rc : close_rc;
}

void load(std::string_view dir, std::string_view prod, std::string_view ws) {
  std::string name = std::string(dir) + std::string(prod) + "FDSC" + std::string(ws);
  if (cache.source != Source::kNone && name == cache.name) return;
  cache.name = std::move(name);
  cache.record.assign(kSysCtlBytes, ' ');
  cache.read_error = 0;
  if (!platform::dos::file_exists(cache.name)) {
    cache.source = Source::kMissing;
    return;
  }
  std::string record;
  const int rc = read_whole(cache.name, record);
  if (rc != 0) {
    cache.source = Source::kFailed;
    cache.read_error = rc;
    (void)ModuleError(rc, __LINE__, kTraceName);
    return;
  }
  cache.record = std::move(record);
  cache.source = Source::kFile;
}

bool valid_field(int16_t n) noexcept {
  return n >= 1 && n <= kSysCtlBytes / kFieldWidth;
}

}  // namespace

void LoadOtherSysCtl(std::string_view dir, std::string_view prod, std::string_view ws) noexcept {
  try {
    load(dir, prod, ws);
  } catch (...) {
    (void)CaughtModuleError(__LINE__, kTraceName);
  }
}

std::string GetOtherSysField(std::string_view dir, std::string_view prod, std::string_view ws,
                             int16_t n) noexcept {
  try {
    load(dir, prod, ws);
    if (!valid_field(n)) return {};
    std::string value = cache.record.substr(static_cast<size_t>(n - 1) * kFieldWidth, kFieldWidth);
    const size_t end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
    return value;
  } catch (...) {
    (void)CaughtModuleError(__LINE__, kTraceName);
    return {};
  }
}

// A record that could not be read whole is never written: it would put a
// blank record with the fields set over the file (the master's site-wide
// fields would be lost). The fields change in the cache only, and the
// read's error is recorded again.
void PutOtherSysFields(std::string_view dir, std::string_view prod, std::string_view ws,
                       const std::vector<std::pair<int16_t, std::string>>& fields) noexcept {
  try {
    load(dir, prod, ws);
    Cells cells;
    for (const auto& [n, value] : fields) {
      // A field number outside the record changes nothing.
      if (!valid_field(n)) continue;
      std::string cell(std::string_view(value).substr(0, kFieldWidth));
      cell.resize(kFieldWidth, ' ');
      cache.record.replace(static_cast<size_t>(n - 1) * kFieldWidth, kFieldWidth, cell);
      cells.emplace_back(n, std::move(cell));
    }
    if (cache.source == Source::kFailed) {
      (void)ModuleError(cache.read_error, __LINE__, kTraceName);
      return;
    }
    const bool in_file = platform::dos::file_exists(cache.name);
    if (in_file && cells.empty()) return;
    std::string record;
    const int rc =
        in_file ? write_fields(cache.name, cells, record) : write_whole(cache.name, cache.record);
    if (in_file && rc == 0) cache.record = std::move(record);
    if (rc != 0) {
      (void)ModuleError(rc, __LINE__, kTraceName);
      return;
    }
    cache.source = Source::kFile;
  } catch (...) {
    (void)CaughtModuleError(__LINE__, kTraceName);
  }
}

void PutOtherSysField(std::string_view dir, std::string_view prod, std::string_view ws, int16_t n,
                      std::string_view value) noexcept {
  try {
    PutOtherSysFields(dir, prod, ws, {{n, std::string(value)}});
  } catch (...) {
    (void)CaughtModuleError(__LINE__, kTraceName);
  }
}

}  // namespace lib::system
