// dos_beneath.cpp: every host call of this layer reaches its file from the
// drive's root, never by a plain host path. Names are resolved with
// openat2(RESOLVE_BENEATH) from a descriptor of the root: a symbolic link
// that stays inside the drive works (an absolute one too, spelled out
// relative to the root), one that leads out of it (to another folder, or
// by ".." above the root) fails as a missing file would. Calls that
// act on a name itself (unlink, rename, mkdir) act in a parent directory
// opened that way, and calls that have no descriptor form (chmod, xattrs)
// go through the /proc/self/fd name of a descriptor opened that way.
// Each drive's root is opened once and kept for the life of the program
// (the drive map is read at start; a map set again drops the roots).
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos/dos_internal.h"

namespace platform::dos::detail {
namespace {

// The roots opened so far, each as a directory descriptor (O_PATH: no
// read right needed), by the root's text.
struct KeptRoot {
  std::string root;
  int fd = -1;
};
std::vector<KeptRoot>& kept_roots() {
  static std::vector<KeptRoot> roots;
  return roots;
}

// Only a mapped drive's root is kept. Any other folder a caller names as
// its root (the folder of a spool job, of a record-manager file, of an
// installation) can be removed and made again while the program runs: a
// descriptor kept of it would go on naming the removed folder, and a file
// written there would be lost.
bool is_drive_root(const std::string& root) {
  for (const DriveEntry& d : state().drives) {
    if (d.host_root == root) return true;
  }
  return false;
}

// The descriptor of root: a drive's root is kept, opened on its first use;
// another folder is opened for the one call (kept false: the caller closes
// it). -1 with errno when it cannot be opened (nothing is kept then).
int root_fd(const std::string& root, bool& kept) {
  kept = false;
  for (const KeptRoot& r : kept_roots()) {
    if (r.root == root) {
      kept = true;
      return r.fd;
    }
  }
  const int fd = ::open(root.empty() ? "/" : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !is_drive_root(root)) return fd;
  kept = true;
  try {
    kept_roots().push_back({root, fd});
  } catch (...) {
    ::close(fd);
    errno = ENOMEM;
    return -1;
  }
  return fd;
}

// host_path below root, as a path relative to it ("." for the root).
// False when host_path is not below root at all.
bool relative_to(const std::string& root, const std::string& host_path, std::string& rel) {
  if (host_path == root || (root.empty() && host_path == "/")) {
    rel = ".";
    return true;
  }
  if (host_path.size() <= root.size() + 1 || host_path.compare(0, root.size(), root) != 0 ||
      host_path[root.size()] != '/') {
    return false;
  }
  rel = host_path.substr(root.size() + 1);
  return true;
}

}  // namespace

void forget_roots() noexcept {
  for (const KeptRoot& r : kept_roots()) ::close(r.fd);
  kept_roots().clear();
}

namespace {

// How often an open is asked again when a rename elsewhere raced it.
constexpr int kRacedTries = 100;

int openat2_how(int dir, const char* path, int flags, int mode, uint64_t resolve) noexcept {
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags);
  // openat2 refuses a mode without O_CREAT.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<uint64_t>(mode) : 0;
  how.resolve = resolve;
  long fd = 0;
  // EAGAIN: a rename or a mount anywhere on the host came while a ".." of
  // the path was resolved, and the kernel could not tell that it stayed
  // beneath; asked again, it can (a busy office server renames all day).
  int raced = 0;
  do {
    fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || (errno == EAGAIN && ++raced < kRacedTries)));
  return static_cast<int>(fd);
}

}  // namespace

int openat2_beneath(int dir, const char* path, int flags, int mode) noexcept {
  return openat2_how(dir, path, flags, mode, RESOLVE_BENEATH);
}

namespace {

// The part of an absolute link target below the drive's folder, as the
// map names it or as it really is: true with below ("" for the folder).
bool below_root(const std::string& root, const std::string& target, std::string& below) {
  std::string real;
  if (char* r = ::realpath(root.empty() ? "/" : root.c_str(), nullptr)) {
    real = r;
    std::free(r);
  }
  for (std::string base : {root, real}) {
    if (base == "/") base.clear();
    if (target == base || (base.empty() && target == "/")) {
      below.clear();
      return true;
    }
    if (target.size() > base.size() + 1 && target.compare(0, base.size(), base) == 0 &&
        target[base.size()] == '/') {
      below = target.substr(base.size() + 1);
      return true;
    }
  }
  return false;
}

// openat2 refuses every absolute link (EXDEV), even one that names a place
// inside the drive. rel is then rewritten with its first symbolic link
// spelled out: an absolute target below the drive's folder becomes
// relative to it, a relative one is joined to the link's directory; the
// caller opens the new text beneath the root again, so nothing here can
// reach outside. False when no link can be spelled out that way (it leads
// out, or the path climbs above the root with "..").
bool spell_out_first_link(int root_fd, const std::string& root, std::string& rel,
                          bool follow_last) {
  std::vector<std::string> parts;
  for (size_t pos = 0; pos <= rel.size();) {
    size_t end = rel.find('/', pos);
    if (end == std::string::npos) end = rel.size();
    const std::string part = rel.substr(pos, end - pos);
    if (!part.empty() && part != ".") parts.push_back(part);
    pos = end + 1;
  }
  std::string dir;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string prefix = dir.empty() ? parts[i] : dir + "/" + parts[i];
    if (parts[i] == ".." || (i + 1 == parts.size() && !follow_last)) {
      dir = prefix;
      continue;
    }
    const UniqueFd fd(openat2_beneath(root_fd, prefix.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
      dir = prefix;
      continue;
    }
    char buf[4096];
    const ssize_t n = ::readlinkat(fd.fd, "", buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return false;
    const std::string target(buf, static_cast<size_t>(n));
    std::string spelled;
    if (target[0] == '/') {
      if (!below_root(root, target, spelled)) return false;
    } else {
      spelled = dir.empty() ? target : dir + "/" + target;
    }
    for (size_t j = i + 1; j < parts.size(); ++j) spelled += "/" + parts[j];
    rel = spelled.empty() || spelled[0] == '/' ? "." + spelled : spelled;
    return true;
  }
  return false;
}

int open_from_root(const std::string& root, const std::string& host_path, int flags, int mode,
                   int (*open_at)(int, const char*, int, int)) noexcept {
  try {
    std::string rel;
    if (!relative_to(root, host_path, rel)) {
      errno = ENOENT;
      return -1;
    }
    bool kept = false;
    const int dir = root_fd(root, kept);
    if (dir < 0) return -1;
    const UniqueFd once(kept ? -1 : dir);
    // As many links as the host itself follows in one path.
    for (int links = 0; links < 40; ++links) {
      const int fd = open_at(dir, rel.c_str(), flags | O_CLOEXEC, mode);
      if (fd >= 0 || errno != EXDEV) return fd;
      const bool follow_last =
          (flags & O_NOFOLLOW) == 0 && (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL);
      if (!spell_out_first_link(dir, root, rel, follow_last)) {
        errno = ENOENT;  // a way out of the drive is a missing file
        return -1;
      }
    }
    errno = ELOOP;
    return -1;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

}  // namespace

int open_beneath(const std::string& root, const std::string& host_path, int flags,
                 int mode) noexcept {
  return open_from_root(root, host_path, flags, mode, host_calls().open);
}

int probe_beneath(const std::string& root, const std::string& host_path, int flags) noexcept {
  return open_from_root(root, host_path, flags, 0, openat2_beneath);
}

int path_beneath(const std::string& root, const std::string& host_path, bool follow) noexcept {
  return probe_beneath(root, host_path, O_PATH | (follow ? 0 : O_NOFOLLOW));
}

int entry_beneath(int dir_fd, const std::string& name, const std::string& root,
                  const std::string& host_path, bool follow) noexcept {
  // One component and no link crossed: the entry lies in dir_fd, so
  // beneath the root. RESOLVE_NO_SYMLINKS answers ELOOP for a link.
  const int flags = O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  const int fd = openat2_how(dir_fd, name.c_str(), flags, 0,
                             RESOLVE_BENEATH | (follow ? RESOLVE_NO_SYMLINKS : 0));
  if (fd >= 0 || errno != ELOOP || !follow) return fd;
  return path_beneath(root, host_path, true);
}

int stat_beneath(const std::string& root, const std::string& host_path, struct stat& st,
                 bool follow) noexcept {
  const UniqueFd fd(path_beneath(root, host_path, follow));
  if (fd.fd < 0) return errno;
  return ::fstat(fd.fd, &st) == 0 ? 0 : errno;
}

int parent_beneath(const std::string& root, const std::string& host_path,
                   std::string& name) noexcept {
  try {
    const size_t slash = host_path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= host_path.size()) {
      errno = ENOENT;
      return -1;
    }
    name = host_path.substr(slash + 1);
    const std::string dir = slash == 0 ? std::string("/") : host_path.substr(0, slash);
    UniqueFd fd(path_beneath(root, dir, true));
    if (fd.fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return -1;
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return -1;
    }
    return fd.release();
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

std::string fd_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace platform::dos::detail
