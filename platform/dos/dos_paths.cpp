// dos_paths.cpp: DOS paths to host paths. Parsing (drive, "\" and "/",
// "." and "..", 8.3 cutting), confinement to the drive's root, and the
// case-insensitive look-up of each component, done on every call with no
// cache of names: an exact-case probe, then at most one read of the
// directory. A path is walked once, each directory opened from the one
// before it; a symbolic link is resolved from the drive's root
// (dos_beneath.cpp). The drive map and current directories are in
// drive_map.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace detail {
namespace {

bool is_sep(char c) {
  return c == '\\' || c == '/';
}

// Characters DOS refuses in a name (besides control characters).
bool refused_char(unsigned char c) {
  if (c < 0x21 || c == 0x7F) return true;
  return std::strchr("\"+,/:;<=>[\\]|.", c) != nullptr;
}

// One part (name or extension) of a host name as DOS would accept it.
bool valid_part(std::string_view part, size_t max_len) {
  if (part.empty() || part.size() > max_len) return false;
  for (char c : part) {
    const auto u = static_cast<unsigned char>(c);
    if (refused_char(u) || c == '*' || c == '?') return false;
  }
  return true;
}

// True when host name is "<other>-journal" or "<other>-lock" and <other>
// exists beside it in dir_fd: a companion of a record-manager file, which
// DOS must not see.
bool is_companion(int dir_fd, const std::string& name) {
  std::string base;
  struct stat st {};
  return companion_base(name, base) &&
         ::fstatat(dir_fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Calls each(name) for every entry of the directory dir_fd (an O_PATH
// descriptor will do), "." and ".." included: one read of the directory.
// 0, or the failing errno.
template <typename Each>
int scan_names(int dir_fd, Each each) {
  const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    return err;
  }
  while (const dirent* e = ::readdir(dir)) each(e->d_name);
  ::closedir(dir);
  return 0;
}

// True when host name, a DOS name, reads as dos_name (upper case).
bool same_dos_name(const char* name, const std::string& dos_name) {
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (i >= dos_name.size() || c != dos_name[i]) return false;
  }
  return i == dos_name.size();
}

}  // namespace

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string host_join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string dos_text(const ParsedPath& p, size_t count) {
  std::string out(1, p.drive);
  out += ":";
  for (size_t i = 0; i < count && i < p.parts.size(); ++i) out += "\\" + p.parts[i];
  if (count == 0) out += "\\";
  return out;
}

bool normalise_component(std::string_view raw, bool wild, std::string& out) {
  const size_t dot = raw.find('.');
  std::string_view name = raw.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : raw.substr(dot + 1);
  if (name.empty() || ext.find('.') != std::string_view::npos) return false;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') continue;
    if ((c == '*' || c == '?') ? !wild : refused_char(u)) return false;
  }
  // Kept: DOS cuts an over-long name to 8 and extension to 3 characters.
  out = upper_ascii(name.substr(0, 8));
  if (!ext.empty()) out += "." + upper_ascii(ext.substr(0, 3));
  return true;
}

int parse_dos_path(std::string_view path, bool wild_last, ParsedPath& out) noexcept {
  try {
    DosState& s = state();
    out = ParsedPath();
    while (!path.empty() && path.back() == ' ') path.remove_suffix(1);  // DOS ignores them
    int drive = s.current;
    if (path.size() >= 2 && path[1] == ':') {
      const char letter = upper_ascii(path.substr(0, 1))[0];
      if (letter < 'A' || letter > 'Z') return 64;
      drive = letter - 'A' + 1;
      path.remove_prefix(2);
    }
    if (drive < 1 || drive > 26) return 68;
    out.drive = static_cast<char>('A' + drive - 1);
    out.entry = find_drive(out.drive);
    if (out.entry == nullptr) return 68;
    if (out.entry->not_ready) return 71;
    if (path.empty() || !is_sep(path.front())) out.parts = s.cur_dir[static_cast<size_t>(drive)];
    out.trailing_sep = !path.empty() && is_sep(path.back());
    size_t last_start = path.size();
    while (last_start > 0 && !is_sep(path[last_start - 1])) --last_start;
    size_t pos = 0;
    while (pos < path.size()) {
      size_t end = pos;
      while (end < path.size() && !is_sep(path[end])) ++end;
      const std::string_view raw = path.substr(pos, end - pos);
      const bool last = pos == last_start;
      pos = end + 1;
      if (raw.empty() || raw == ".") continue;
      if (raw == "..") {
        // Invariant: a path never climbs above its drive's root.
        if (!out.parts.empty()) out.parts.pop_back();
        continue;
      }
      std::string part;
      // Kept: DOS answers "path not found" for a directory part it refuses
      // ("A.B.C\X.TXT"), and "bad file name" only for the last part.
      if (!normalise_component(raw, wild_last && last, part)) return last ? 64 : 76;
      out.parts.push_back(part);
    }
    return 0;
  } catch (...) {
    return 7;
  }
}

bool lookup_entry(int dir_fd, const std::string& dos_name, std::string& host_name) {
  struct stat st {};
  if (::fstatat(dir_fd, dos_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    host_name = dos_name;  // the name this layer creates: the common case
    return true;
  }
  bool found = false;
  (void)scan_names(dir_fd, [&](const char* name) {
    if (!same_dos_name(name, dos_name) || (found && host_name <= name)) return;
    if (!is_dos_name(name) || is_companion(dir_fd, name)) return;
    host_name = name;
    found = true;
  });
  return found;
}

std::vector<HostEntry> list_dir(int dir_fd, int& errno_out, const DosNameFilter& wanted) {
  std::vector<HostEntry> result;
  errno_out = scan_names(dir_fd, [&](const char* name) {
    const std::string_view host(name);
    if (!is_dos_name(host)) return;
    char up[kMaxDosName];  // a DOS name is at most 12 characters
    for (size_t i = 0; i < host.size(); ++i) {
      const char c = host[i];
      up[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view dos_name(up, host.size());
    if (wanted && !wanted(dos_name)) return;
    result.push_back({std::string(dos_name), std::string(host)});
  });
  if (errno_out != 0) return {};
  // A companion beside its record-manager file is no file of its own.
  std::erase_if(result, [&](const HostEntry& e) { return is_companion(dir_fd, e.host_name); });
  std::sort(result.begin(), result.end(), [](const HostEntry& a, const HostEntry& b) {
    return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_name < b.host_name;
  });
  // One per DOS name: the exact upper-case name, else the smallest host
  // name (the first of its DOS name in this order).
  size_t kept = 0;
  for (size_t i = 0; i < result.size(); ++i) {
    if (kept > 0 && result[kept - 1].dos_name == result[i].dos_name) {
      if (result[i].host_name == result[i].dos_name) result[kept - 1] = std::move(result[i]);
      continue;
    }
    if (kept != i) result[kept] = std::move(result[i]);
    ++kept;
  }
  result.resize(kept);
  return result;
}

int walk_dirs(const ParsedPath& p, size_t count, std::string& host_dir,
              UniqueFd* dir_out) noexcept {
  try {
    const std::string& root = p.entry->host_root;
    host_dir = root.empty() ? "/" : root;
    UniqueFd dir(path_beneath(root, host_dir, true));
    if (dir.fd < 0) return 76;
    for (size_t i = 0; i < count && i < p.parts.size(); ++i) {
      std::string name;
      if (!lookup_entry(dir.fd, p.parts[i], name)) return 76;
      host_dir = host_join(host_dir, name);
      // A plain directory is opened from the one before; a link here may
      // lead anywhere inside the drive, and nowhere outside it.
      UniqueFd next(entry_beneath(dir.fd, name, root, host_dir, true));
      struct stat st {};
      if (next.fd < 0 || ::fstat(next.fd, &st) != 0 || !S_ISDIR(st.st_mode)) return 76;
      std::swap(dir.fd, next.fd);
    }
    if (dir_out != nullptr) dir_out->reset(dir.release());
    return 0;
  } catch (...) {
    return 7;
  }
}

void split_last(std::string_view path, std::string_view& dir, std::string_view& last) {
  size_t cut = path.size();
  while (cut > 0 && !is_sep(path[cut - 1])) --cut;
  if (cut == 0 && path.size() >= 2 && path[1] == ':') cut = 2;
  dir = path.substr(0, cut);
  last = path.substr(cut);
}

int resolve_at(std::string_view path, ResolvedPath& out, UniqueFd& dir_fd,
               std::string& name) noexcept {
  try {
    out = ResolvedPath();
    name.clear();
    std::string_view trimmed = path;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (trimmed.empty()) return 64;
    ParsedPath p;
    int rc = parse_dos_path(trimmed, false, p);
    if (rc != 0) return rc;
    out.drive = p.drive;
    out.host_root = p.entry->host_root;
    std::string dir;
    const size_t n = p.parts.size();
    rc = walk_dirs(p, n == 0 ? 0 : n - 1, dir, &dir_fd);
    if (rc != 0) return rc;
    out.dos_path = dos_text(p, n);
    if (n == 0) {
      out.host_path = dir;
      out.exists = true;
      return 0;
    }
    const bool found = lookup_entry(dir_fd.fd, p.parts.back(), name);
    if (!found) name = p.parts.back();
    out.host_path = host_join(dir, name);
    // A link that leads out of the drive, or nowhere, is no file.
    struct stat st {};
    if (found && ::fstatat(dir_fd.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      out.exists = !S_ISLNK(st.st_mode) || stat_beneath(out.host_root, out.host_path, st) == 0;
    }
    return 0;
  } catch (...) {
    return 7;
  }
}

}  // namespace detail

int resolve(std::string_view path, ResolvedPath& out) noexcept {
  detail::UniqueFd dir;
  std::string name;
  return detail::resolve_at(path, out, dir, name);
}

bool is_dos_name(std::string_view host_name) noexcept {
  const size_t dot = host_name.find('.');
  if (dot == std::string_view::npos) return detail::valid_part(host_name, 8);
  return detail::valid_part(host_name.substr(0, dot), 8) &&
         detail::valid_part(host_name.substr(dot + 1), 3);
}

namespace {

bool resolved_type(std::string_view path, mode_t type) {
  ResolvedPath r;
  struct stat st {};
  return resolve(path, r) == 0 && r.exists &&
         detail::stat_beneath(r.host_root, r.host_path, st) == 0 && (st.st_mode & S_IFMT) == type;
}

}  // namespace

bool file_exists(std::string_view path) noexcept {
  return resolved_type(path, S_IFREG);
}

bool dir_exists(std::string_view path) noexcept {
  return resolved_type(path, S_IFDIR);
}

}  // namespace platform::dos
