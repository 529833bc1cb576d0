// dos_devices.cpp: the reserved device names and the channels open on a
// device. NUL and CON are served here; the printer and serial devices go
// to the services platform/ports installs (dos_devices.h says why it is
// not called directly). No host file of a device's name is ever made.
#include "platform/dos/dos_devices.h"

#include <array>

#include "platform/dos/dos.h"

namespace platform::dos {
namespace {

struct NameEntry {
  std::string_view name;
  Device device;
};
// PRN and AUX are second names for the first printer and serial port, so they share a Device value
// with LPT1 and COM1, and device_name gives back "LPT1" for a path that said PRN.
constexpr NameEntry kNames[] = {
    {"NUL", Device::kNul},   {"CON", Device::kCon},   {"PRN", Device::kLpt1},
    {"AUX", Device::kCom1},  {"LPT1", Device::kLpt1}, {"LPT2", Device::kLpt2},
    {"LPT3", Device::kLpt3}, {"COM1", Device::kCom1}, {"COM2", Device::kCom2},
    {"COM3", Device::kCom3}, {"COM4", Device::kCom4},
};

// Indexed by the numeric value of Device, so the order here must follow the enum's; the empty
// first entry stands for no device.
constexpr std::string_view kCanonical[] = {"",     "NUL",  "CON",  "LPT1", "LPT2",
                                           "LPT3", "COM1", "COM2", "COM3", "COM4"};

bool is_sep(char c) {
  return c == '\\' || c == '/';
}

// The last component of a path, after any drive and directory.
std::string_view last_component(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  size_t start = path.size();
  while (start > 0 && !is_sep(path[start - 1])) --start;
  return path.substr(start);
}

DeviceHooks g_hooks;

struct DeviceChannel {
  bool open = false;
  Device device = Device::kNone;
  int handle = -1;  // the service's handle; -1 for NUL and CON
};
constexpr int kMaxChannel = 255;
// Indexed directly by file number; slot 0 stays unused because valid numbers start at 1.
std::array<DeviceChannel, kMaxChannel + 1> g_channels;

bool needs_service(Device d) {
  return d != Device::kNul && d != Device::kCon && d != Device::kNone;
}

// NUL and CON succeed at once and keep handle -1; for the rest, a missing open hook gives 68.
int open_service(Device d, int& handle) {
  handle = -1;
  if (!needs_service(d)) return 0;
  if (g_hooks.open == nullptr) return 68;
  return g_hooks.open(device_name(d), handle);
}

}  // namespace

// Cuts the path down to a bare name and looks it up: "C:\OUT\lpt1.txt" becomes "lpt1.txt", then
// "lpt1", then "LPT1", which is Device::kLpt1. A path ending in a separator leaves an empty name
// and gives kNone.
Device device_of(std::string_view path) noexcept {
  std::string_view name = last_component(path);
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos) name = name.substr(0, colon);  // "LPT1:BIN"
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);  // any extension
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Every name in kNames has 3 or 4 characters; this test also keeps the copy below within
  // upper[4].
  if (name.size() < 3 || name.size() > 4) return Device::kNone;
  char upper[4] = {};
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view key(upper, name.size());
  for (const NameEntry& e : kNames) {
    if (e.name == key) return e.device;
  }
  return Device::kNone;
}

std::string_view device_name(Device device) noexcept {
  const auto i = static_cast<size_t>(device);
  return i < std::size(kCanonical) ? kCanonical[i] : std::string_view();
}

void set_device_hooks(const DeviceHooks& hooks) noexcept {
  g_hooks = hooks;
}

namespace detail {

// Checks only the directory in front of a device name: "PRN" gives 0, while "C:\NOSUCH\PRN" gives
// 76 when that directory does not exist.
int device_dir_check(std::string_view path) noexcept {
  try {
    std::string_view rest = path;
    std::string drive;
    if (rest.size() >= 2 && rest[1] == ':') {
      drive = std::string(rest.substr(0, 2));
      rest.remove_prefix(2);
    }
    size_t end = rest.size();
    while (end > 0 && !is_sep(rest[end - 1])) --end;
    if (end == 0) return 0;  // no directory given: the current one
    std::string dir(rest.substr(0, end));
    while (dir.size() > 1 && is_sep(dir.back())) dir.pop_back();
    std::string upper = dir;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // \DEV is accepted on any drive without looking for it on the host, which is why the drive was
    // split off first.
    if (upper == "\\DEV" || upper == "/DEV") return 0;
    return dir_exists(drive + dir) ? 0 : 76;
  } catch (...) {
    return 7;
  }
}

bool is_device_channel(int file_no) noexcept {
  return file_no >= 1 && file_no <= kMaxChannel && g_channels[static_cast<size_t>(file_no)].open;
}

int open_device_channel(int file_no, Device device) noexcept {
  if (file_no < 1 || file_no > kMaxChannel) return 52;
  DeviceChannel& ch = g_channels[static_cast<size_t>(file_no)];
  // Tested before the service is opened, so a channel in use keeps its handle.
  if (ch.open) return 55;
  int handle = -1;
  const int rc = open_service(device, handle);
  if (rc != 0) return rc;
  // The slot is filled only after the service has opened, so a failed open leaves the file number
  // free.
  ch.open = true;
  ch.device = device;
  ch.handle = handle;
  return 0;
}

int close_device_channel(int file_no) noexcept {
  if (!is_device_channel(file_no)) return 52;
  DeviceChannel& ch = g_channels[static_cast<size_t>(file_no)];
  int rc = 0;
  if (needs_service(ch.device) && g_hooks.close != nullptr) rc = g_hooks.close(ch.handle);
  // The slot is freed even when the close hook reports an error, which is still returned.
  ch = DeviceChannel();
  return rc;
}

int write_device_channel(int file_no, std::string_view bytes) noexcept {
  if (!is_device_channel(file_no)) return 52;
  const DeviceChannel& ch = g_channels[static_cast<size_t>(file_no)];
  // Writes to NUL and CON, and empty writes, succeed without needing a hook.
  if (!needs_service(ch.device) || bytes.empty()) return 0;
  if (g_hooks.write == nullptr) return 68;
  return g_hooks.write(ch.handle, bytes);
}

// Opens, writes and closes in one call, using no file number. The handle is closed even after a
// failed write, and the write's error takes precedence over the close's.
int write_device_job(Device device, std::string_view bytes) noexcept {
  int handle = -1;
  int rc = open_service(device, handle);
  if (rc != 0 || !needs_service(device)) return rc;
  if (!bytes.empty()) rc = g_hooks.write != nullptr ? g_hooks.write(handle, bytes) : 68;
  const int close_rc = g_hooks.close != nullptr ? g_hooks.close(handle) : 0;
  return rc != 0 ? rc : close_rc;
}

}  // namespace detail
}  // namespace platform::dos
