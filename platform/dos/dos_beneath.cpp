// dos_beneath.cpp: every host call of this layer reaches its file from the
// drive's root, never by a plain host path. Names are resolved with
// openat2(RESOLVE_BENEATH) from a descriptor of the root: a symbolic link
// that stays inside the drive works, one that leads out of it (an absolute
// link, or ".." above the root) fails as a missing file would. Calls that
// act on a name itself (unlink, rename, mkdir) act in a parent directory
// opened that way, and calls that have no descriptor form (chmod, xattrs)
// go through the /proc/self/fd name of a descriptor opened that way.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_internal.h"

namespace platform::dos::detail {
namespace {

// The root as a directory descriptor (O_PATH: no read right needed).
int open_root(const std::string& root) {
  return ::open(root.empty() ? "/" : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

// A way out of the drive is a missing file to every caller.
int leave_out(int fd) {
  if (fd < 0 && errno == EXDEV) errno = ENOENT;
  return fd;
}

}  // namespace

int openat2_beneath(int dir, const char* path, int flags, int mode) noexcept {
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags);
  // openat2 refuses a mode without O_CREAT.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<uint64_t>(mode) : 0;
  how.resolve = RESOLVE_BENEATH;
  long fd = 0;
  do {
    fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
}

namespace {

int open_from_root(const std::string& root, const std::string& host_path, int flags, int mode,
                   int (*open_at)(int, const char*, int, int)) noexcept {
  try {
    std::string rel;
    if (!relative_to(root, host_path, rel)) {
      errno = ENOENT;
      return -1;
    }
    const UniqueFd dir(open_root(root));
    if (dir.fd < 0) return -1;
    return leave_out(open_at(dir.fd, rel.c_str(), flags | O_CLOEXEC, mode));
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
