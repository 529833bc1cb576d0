// dos_identity.cpp: what a DOS path is on the host, for the functions that
// delete whole folders: two drive letters, or a symbolic link, can name one
// folder, so folders are compared by device and inode, and containment is
// found by climbing the host's real parents (".."), never by path text.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace {

using detail::UniqueFd;

// The components of host_path below root ("" for the root itself).
std::vector<std::string> parts_below(const std::string& root, const std::string& host_path) {
  std::vector<std::string> parts;
  if (host_path.size() <= root.size() + 1) return parts;
  const std::string rel = host_path.substr(root.size() + 1);
  for (size_t pos = 0; pos <= rel.size();) {
    size_t end = rel.find('/', pos);
    if (end == std::string::npos) end = rel.size();
    if (end > pos) parts.push_back(rel.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int host_identity(std::string_view path, HostIdentity& out) noexcept {
  try {
    out = HostIdentity();
    ResolvedPath r;
    const int rc = resolve(path, r);
    if (rc != 0) return rc;
    const std::vector<std::string> parts = parts_below(r.host_root, r.host_path);
    std::string prefix = r.host_root;
    for (size_t i = 0; i < parts.size(); ++i) {
      prefix += "/" + parts[i];
      struct stat st {};
      if (detail::stat_beneath(r.host_root, prefix, st, false) != 0) return 0;  // not there
      if (!S_ISLNK(st.st_mode)) continue;
      if (i + 1 < parts.size()) {
        out.through_link = true;
      } else {
        out.link = true;
      }
    }
    struct stat st {};
    out.exists = parts.empty() || detail::stat_beneath(r.host_root, r.host_path, st, false) == 0;
    if (detail::stat_beneath(r.host_root, r.host_path, st, true) == 0) {
      out.reachable = true;
      out.directory = S_ISDIR(st.st_mode);
      out.device = static_cast<uint64_t>(st.st_dev);
      out.inode = static_cast<uint64_t>(st.st_ino);
    }
    return 0;
  } catch (...) {
    return 7;
  }
}

int host_is_or_holds(std::string_view outer, std::string_view inner, bool& holds) noexcept {
  try {
    holds = false;
    HostIdentity o;
    if (host_identity(outer, o) != 0 || !o.reachable || !o.directory) return 0;
    detail::ParsedPath p;
    const int rc = detail::parse_dos_path(inner, false, p);
    if (rc != 0) return rc;
    // A directory not made yet would be made in its nearest existing
    // parent: that is where it lies.
    std::string host_dir;
    size_t count = p.parts.size();
    while (detail::walk_dirs(p, count, host_dir) != 0) {
      if (count == 0) return 76;
      --count;
    }
    UniqueFd at(detail::path_beneath(p.entry->host_root, host_dir, true));
    if (at.fd < 0) return 76;
    struct stat st {};
    if (::fstat(at.fd, &st) != 0) return 76;
    for (;;) {
      if (static_cast<uint64_t>(st.st_dev) == o.device &&
          static_cast<uint64_t>(st.st_ino) == o.inode) {
        holds = true;
        return 0;
      }
      // The host's own parent, wherever the drive map put the folder: only
      // identities are read on the way up.
      UniqueFd up(::openat(at.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      struct stat up_st {};
      if (up.fd < 0 || ::fstat(up.fd, &up_st) != 0) return 0;
      if (same_file(up_st, st)) return 0;  // the host's "/"
      std::swap(at.fd, up.fd);
      st = up_st;
    }
  } catch (...) {
    return 7;
  }
}

}  // namespace platform::dos
