// make_dir.cpp: MakeDirPath (trace name "TXMAKDIR"): the walk over the
// levels of a path, the messages for each failure, the write probe of a
// level that exists, and RamDirPath (trace name "TXRAMDIR"). Creating a
// directory, the search and the files themselves are platform/dos's; the
// error box and the question are lib/ui's, reached through the hooks.
#include "lib/system/make_dir.h"

#include <cstdio>
#include <vector>

#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::system {

namespace dos = platform::dos;

namespace {

constexpr const char* kTraceName = "TXMAKDIR";
// Binary, read and write, deny none: the probe is opened directly, not
// through the registry of open files.
constexpr uint16_t kProbeMode = 0x4320;
// The probe was written but a search cannot find it again.
constexpr ProcStatus kProbeLost = kFileNotFound;

ErrorBoxHook error_box_hook = nullptr;
AskYNHook ask_yn_hook = nullptr;

void error_box(std::string_view message) {
  if (error_box_hook != nullptr) {
    error_box_hook(message);
    return;
  }
  std::string text(message);
  for (char& c : text)
    if (c == '|') c = '\n';
  std::fprintf(stderr, "%s\n", text.c_str());
}

std::string ask_yn(std::string_view prompt) {
  if (ask_yn_hook != nullptr) return ask_yn_hook(prompt, "YN", "Y");
  std::fprintf(stderr, "%s N\n", std::string(prompt).c_str());
  return "N";
}

// The error box of a failed create, by error number (71 is a question and
// 75/76 lead to the probe; both are handled by the walk).
std::string create_message(int err, const std::string& level) {
  switch (err) {
    case kDeviceFault:
      return "Device Fault Error (25) creating directory:|" + level;
    case kDeviceIoError:
      return "Device I/O Error (57) creating directory:|" + level;
    case kDiskFull:
      return "Disk full Error (61) creating directory:|" + level;
    case kDeviceUnavailable:
      return "Invalid Drive Error (68) creating directory:|" + level;
    case kPermissionDenied:
      return "Disk Write-protected or Insufficient Rights to create directory:|" + level;
    case kDiskMediaError:
      return "Disk Media Error (72) creating directory:|" + level;
    default:
      return "Error (" + NumText(err) + ") creating directory:|" + level;
  }
}

// The levels of path: the first ends at the first "\" after the drive's
// root (the search starts at the fourth character), each further one at
// the next "\", the last is the whole path.
std::vector<std::string> path_levels(const std::string& path) {
  std::vector<std::string> levels;
  size_t from = 3;
  while (from < path.size()) {
    const size_t at = path.find('\\', from);
    if (at == std::string::npos) break;
    levels.push_back(path.substr(0, at));
    from = at + 1;
  }
  levels.push_back(path);
  return levels;
}

// Proves that an existing level can be written. Returns the level's error
// (0 when the probe came and went); lost is set when the probe was
// written but the search did not find it.
ProcStatus probe_level(const std::string& level, int16_t show, bool& lost) {
  const std::string probe = "\\WKMDIR" + WorkstationId() + ".TMP";
  const std::string name = level + probe;
  const int file_no = dos::free_file();
  int rc = file_no == 0 ? 67 : dos::open_file(file_no, name, kProbeMode, 0);
  if (rc == 0) rc = dos::close_file(file_no);
  if (rc != 0) {
    const ProcStatus err = TraceError(rc, __LINE__, kTraceName);
    if (show != 0)
      error_box("Error " + std::to_string(err) + " checking directory:|" + level + "|Disk Full?");
    return err;
  }
  std::vector<dos::FoundEntry> found;
  rc = dos::find_files(name, 0, found);
  if (rc == 0) {
    rc = dos::delete_file(name);
    return rc == 0 ? kOk : TraceError(rc, __LINE__, kTraceName);
  }
  // "No more files" is the search's answer, not a failure of it.
  const ProcStatus err = rc == kDosNoMoreFiles ? kOk : TraceError(rc, __LINE__, kTraceName);
  if (show != 0)
    error_box("Error" + NumText(err) + " finding dir check file:|" + name + "|Disk Full?");
  lost = true;
  return err;
}

// Creates one level, asking again while the drive is not ready and the
// operator says so. Returns the level's error.
ProcStatus make_level(const std::string& level, int16_t show, bool& lost) {
  for (;;) {
    const int rc = dos::make_dir(level);
    if (rc == 0) return kOk;
    const ProcStatus err = TraceError(rc, __LINE__, kTraceName);
    if (err == kPathFileAccessError || err == kPathNotFound) return probe_level(level, show, lost);
    if (err != kDriveNotReady) {
      if (show != 0) error_box(create_message(err, level));
      return err;
    }
    const std::string answer =
        ask_yn("Drive " + level.substr(0, 1) + " not ready when making directory.  Retry?");
    if (answer != "Y") return err;
  }
}

}  // namespace

void SetDialogHooks(ErrorBoxHook error_box, AskYNHook ask_yn) noexcept {
  error_box_hook = error_box;
  ask_yn_hook = ask_yn;
}

ProcStatus MakeDirPath(std::string_view path, int16_t show) noexcept {
  try {
    std::string dir(path);
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    std::vector<dos::FoundEntry> found;
    if (dos::find_files(dir + "\\*.*", 0, found) == 0) return kOk;
    bool lost = false;
    ProcStatus result = kOk;
    const std::vector<std::string> levels = path_levels(dir);  // named: GCC 12 misreads a temporary
    for (const std::string& level : levels) {
      result = make_level(level, show, lost);
      if (result != kOk) break;
    }
    if (result == kOk && lost) result = kProbeLost;
    return result;
  } catch (...) {
    return CaughtError(__LINE__, kTraceName);
  }
}

std::string RamDirPath(int16_t kind, std::string_view file) noexcept {
  try {
    const std::string ram = dos::getenv_text("VELDORAM");
    if (!ram.empty()) {
      const std::string drive = UpperAscii(ram.substr(0, 1)) + ":\\";
      std::vector<dos::FoundEntry> found;
      if (drive[0] >= 'A' && drive[0] <= 'Z' &&
          dos::find_files(drive + std::string(file), 0, found) == 0) {
        return drive + found.front().name;
      }
    }
    const std::string dir = (kind == 53 || kind == 59) ? WorkDir() : SystemDir();
    return dir + std::string(file);
  } catch (...) {
    return std::string();
  }
}

}  // namespace lib::system
