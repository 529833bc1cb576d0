// dos_search.cpp: find first/next as DOS answers it: the wildcard rules on
// the padded 8.3 form, the attribute filter, packed DOS time and date, and
// results sorted by name. The search state of FindFirst/FindNext is kept
// by lib/system; this file only lists a directory: one read of it, each
// entry looked at through the directory's descriptor.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace {

using detail::Call;

// The 11-character FCB form in out: name padded to 8, extension to 3.
// '*' fills the rest of its part with '?'. "." and ".." keep their dots
// as names. No allocation: a search forms every name of its folder.
void fcb_form(std::string_view text, char (&out)[11]) {
  for (char& c : out) c = ' ';
  if (text == "." || text == "..") {
    for (size_t i = 0; i < text.size(); ++i) out[i] = '.';
    return;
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
}

// An upper-case name against the FCB form of an upper-case pattern.
bool fcb_match(const char (&pattern)[11], std::string_view name) {
  char n[11];
  fcb_form(name, n);
  for (size_t i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != n[i]) return false;
  }
  return true;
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

FoundEntry make_entry(const std::string& name, const struct stat& st, uint8_t attr) {
  FoundEntry e;
  e.name = name;
  e.attr = attr;
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  pack_time(st.st_mtime, e.time, e.date);
  return e;
}

FoundEntry make_entry(const std::string& name, int fd, const struct stat& st) {
  return make_entry(name, st, detail::host_attr(fd, st));
}

// Hidden, system and directory entries only when the search asks for them.
bool passes_filter(uint8_t entry_attr, uint16_t search_attr) {
  const uint8_t special = entry_attr & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (special & ~search_attr) == 0;
}

}  // namespace

bool dos_match(std::string_view pattern, std::string_view name) noexcept {
  try {
    char p[11];
    fcb_form(detail::upper_ascii(pattern), p);
    return fcb_match(p, detail::upper_ascii(name));
  } catch (...) {
    return false;
  }
}

namespace detail {

int search_dir(std::string_view spec, uint16_t attr, DirSearch& out) noexcept {
  try {
    out.found.clear();
    std::string_view dir_text;
    std::string_view pattern;
    split_last(spec, dir_text, pattern);
    ParsedPath p;
    int rc = parse_dos_path(dir_text.empty() ? std::string_view(".") : dir_text, false, p);
    if (rc != 0) return dos_form(rc, false);
    if (walk_dirs(p, p.parts.size(), out.host_dir, &out.dir) != 0) return 1003;
    std::string pat;
    if (!normalise_component(pattern, true, pat)) return 1002;  // as DOS, and get_attr
    out.root = p.entry->host_root;
    int err = 0;
    char pat_fcb[11];
    fcb_form(pat, pat_fcb);
    const std::vector<HostEntry> entries = list_dir(
        out.dir.fd, err, [&](std::string_view dos_name) { return fcb_match(pat_fcb, dos_name); });
    if (err != 0) return error_number(err, Call::kDosPath);
    struct stat st {};
    if ((attr & kAttrDirectory) != 0 && !p.parts.empty() && ::fstat(out.dir.fd, &st) == 0) {
      for (const char* dot : {".", ".."}) {
        // Both carry the searched directory's own stat and stored bits.
        if (fcb_match(pat_fcb, dot)) {
          out.found.push_back({make_entry(dot, st, entry_attr(out.dir.fd, ".", st)), dot});
        }
      }
    }
    for (const HostEntry& e : entries) {
      // Vanished, dangling, or a link that leads out of the drive: not seen.
      if (::fstatat(out.dir.fd, e.host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      FoundEntry found;
      if (!S_ISLNK(st.st_mode)) {
        found = make_entry(e.dos_name, st, entry_attr(out.dir.fd, e.host_name, st));
      } else {
        const UniqueFd fd(path_beneath(out.root, host_join(out.host_dir, e.host_name), true));
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) continue;
        found = make_entry(e.dos_name, fd.fd, st);
      }
      if (passes_filter(found.attr, attr)) out.found.push_back({std::move(found), e.host_name});
    }
    return out.found.empty() ? 1018 : 0;
  } catch (...) {
    return 1008;  // insufficient memory
  }
}

}  // namespace detail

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
    detail::DirSearch search;
    const int rc = detail::search_dir(spec, attr, search);
    for (detail::FoundHost& f : search.found) out.push_back(std::move(f.entry));
    return rc;
  } catch (...) {
    return 1008;  // insufficient memory
  }
}

}  // namespace platform::dos
