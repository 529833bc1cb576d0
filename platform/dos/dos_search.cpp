// dos_search.cpp: find first/next as DOS answers it: the wildcard rules on
// the padded 8.3 form, the attribute filter, packed DOS time and date, and
// results sorted by name. The search state of FindFirst/FindNext is kept
// by lib/system; this file only lists a directory.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace {

// The 11-character FCB form: name padded to 8, extension to 3. '*' fills
// the rest of its part with '?'. "." and ".." keep their dots as names.
std::string fcb_form(std::string_view text) {
  std::string out(11, ' ');
  if (text == "." || text == "..") {
    out.replace(0, text.size(), text);
    return out;
  }
  const size_t dot = text.find('.');
  const std::string_view name = text.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto fill = [&out](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  fill(name, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// DOS packed time and date of a host modification time (local time).
void pack_time(time_t when, uint16_t& time, uint16_t& date) {
  struct tm t {};
  if (::localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1 January 1980, the earliest date DOS can hold
    return;
  }
  const int year = std::min(t.tm_year - 80, 127);
  time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  date = static_cast<uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

FoundEntry make_entry(const std::string& name, int fd, const struct stat& st) {
  FoundEntry e;
  e.name = name;
  e.attr = detail::host_attr(fd, st);
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  pack_time(st.st_mtime, e.time, e.date);
  return e;
}

// Hidden, system and directory entries only when the search asks for them.
bool passes_filter(uint8_t entry_attr, uint16_t search_attr) {
  const uint8_t special = entry_attr & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (special & ~search_attr) == 0;
}

}  // namespace

bool dos_match(std::string_view pattern, std::string_view name) noexcept {
  try {
    const std::string p = fcb_form(detail::upper_ascii(pattern));
    const std::string n = fcb_form(detail::upper_ascii(name));
    for (size_t i = 0; i < 11; ++i) {
      if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

int find_files(std::string_view spec, uint16_t attr, std::vector<FoundEntry>& out) noexcept {
  try {
    out.clear();
    if (const Device d = device_of(spec); d != Device::kNone) {
      // A device is found in every directory that exists, as DOS finds it.
      if (detail::device_dir_check(spec) != 0) return 1003;
      FoundEntry e;
      e.name = std::string(device_name(d));
      out.push_back(std::move(e));
      return 0;
    }
    std::string_view dir_text;
    std::string_view pattern;
    detail::split_last(spec, dir_text, pattern);
    detail::ParsedPath p;
    int rc = detail::parse_dos_path(dir_text.empty() ? std::string_view(".") : dir_text, false, p);
    if (rc != 0) return detail::dos_form(rc, false);
    std::string host_dir;
    if (detail::walk_dirs(p, p.parts.size(), host_dir) != 0) return 1003;
    std::string pat;
    if (!detail::normalise_component(pattern, true, pat)) return 1002;  // as DOS, and get_attr
    const std::string& root = p.entry->host_root;
    int err = 0;
    const std::vector<detail::HostEntry> entries = detail::list_dir(root, host_dir, err);
    if (err != 0) return detail::error_number(err, detail::Call::kDosPath);
    if ((attr & kAttrDirectory) != 0 && !p.parts.empty()) {
      const detail::UniqueFd fd(detail::path_beneath(root, host_dir, true));
      struct stat st {};
      for (const char* dot : {".", ".."}) {
        if (dos_match(pat, dot) && fd.fd >= 0 && ::fstat(fd.fd, &st) == 0) {
          out.push_back(make_entry(dot, fd.fd, st));
        }
      }
    }
    for (const detail::HostEntry& e : entries) {
      if (!dos_match(pat, e.dos_name)) continue;
      // Vanished, dangling, or a link that leads out of the drive: not seen.
      const detail::UniqueFd fd(
          detail::path_beneath(root, detail::host_join(host_dir, e.host_name), true));
      struct stat st {};
      if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) continue;
      FoundEntry found = make_entry(e.dos_name, fd.fd, st);
      if (passes_filter(found.attr, attr)) out.push_back(std::move(found));
    }
    return out.empty() ? 1018 : 0;
  } catch (...) {
    return 1008;  // insufficient memory
  }
}

}  // namespace platform::dos
