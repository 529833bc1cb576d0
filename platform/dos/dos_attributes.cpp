// dos_attributes.cpp: the DOS attribute byte of a host file (INT 21h
// 4300h/4301h). Read-only, hidden, system and archive are kept in the
// extended attribute "user.DOSATTRIB" as the text "0x" + hex value (the
// convention Samba and Wine use); read-only is mirrored in the owner's
// write bit, so other host tools see it too. The directory bit comes from
// the host file type and is never stored. Each file is reached through a
// descriptor opened beneath its drive's root, and its attributes read
// through that descriptor, or through the directory's descriptor and the
// entry's own name (never a link), so a link never leads elsewhere. Only
// where the host cannot read them from an O_PATH descriptor (a kernel
// without getxattrat) the descriptor's /proc/self/fd name is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";
constexpr uint8_t kStoredBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

#ifndef SYS_getxattrat
#define SYS_getxattrat 464  // the same number on every architecture
#endif

// The argument block of getxattrat (struct xattr_args).
struct XattrArgs {
  uint64_t value = 0;
  uint32_t size = 0;
  uint32_t flags = 0;
};

// getxattrat(dir_fd, name, AT_SYMLINK_NOFOLLOW): the entry's own value,
// never a link's target. -1 with errno (ENOSYS on an older kernel).
ssize_t getxattr_at(int dir_fd, const char* name, char* buf, size_t size) {
  XattrArgs args;
  args.value = reinterpret_cast<uintptr_t>(buf);
  args.size = static_cast<uint32_t>(size);
  return ::syscall(SYS_getxattrat, dir_fd, name, AT_SYMLINK_NOFOLLOW, kAttrName, &args,
                   sizeof args);
}

// The bits in the value read (n bytes of buf), or -1 when none are stored
// (or the file system has no user extended attributes). Read tolerantly:
// "0x21", "0X21", "21", with or without a final NUL; anything else (a
// binary blob) counts as absent.
int parse_bits(const char* buf, ssize_t n) {
  if (n <= 0) return -1;
  std::string text(buf, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\n')) {
    text.pop_back();
  }
  size_t at = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) at = 2;
  if (at >= text.size()) return -1;
  char* end = nullptr;
  const long value = std::strtol(text.c_str() + at, &end, 16);
  if (end == text.c_str() + at || *end != '\0' || value < 0) return -1;
  return static_cast<int>(value & kStoredBits);
}

// The stored bits of the file behind fd: read from fd itself, or, for an
// O_PATH descriptor (path_fd), which the host refuses that, through its
// /proc/self/fd name.
int stored_bits(int fd, bool path_fd) {
  char buf[64] = {0};
  ssize_t n = path_fd ? -1 : ::fgetxattr(fd, kAttrName, buf, sizeof buf - 1);
  if (path_fd || (n < 0 && errno == EBADF)) {
    n = ::getxattr(detail::fd_path(fd).c_str(), kAttrName, buf, sizeof buf - 1);
  }
  return parse_bits(buf, n);
}

// Writes the stored bits. A file system without user extended attributes
// (ENOTSUP) keeps only read-only, through the write bit; hidden, system and
// archive then read as absent. That is not an error.
int store_bits(int fd, uint8_t bits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "0x";
  if (bits >= 16) text += kHex[bits >> 4];
  text += kHex[bits & 15];
  if (::setxattr(detail::fd_path(fd).c_str(), kAttrName, text.data(), text.size(), 0) != 0 &&
      errno != ENOTSUP) {
    return errno;
  }
  return 0;
}

}  // namespace

namespace detail {

namespace {

// The attribute byte from the stored bits (-1: none) and the host type.
uint8_t attr_of(int stored, const struct stat& st) {
  uint8_t attr = stored < 0 ? 0 : static_cast<uint8_t>(stored);
  if (S_ISDIR(st.st_mode)) {
    attr |= kAttrDirectory;
  } else if ((st.st_mode & S_IWUSR) == 0) {
    attr |= kAttrReadOnly;
  }
  return attr;
}

}  // namespace

uint8_t host_attr(int fd, const struct stat& st) {
  return attr_of(stored_bits(fd, true), st);
}

uint8_t entry_attr(int dir_fd, const std::string& name, const struct stat& st) {
  char buf[64] = {0};
  const ssize_t n = getxattr_at(dir_fd, name.c_str(), buf, sizeof buf - 1);
  int stored = parse_bits(buf, n);
  if (n < 0 && errno == ENOSYS) {
    const UniqueFd fd(::openat(dir_fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    stored = fd.fd < 0 ? -1 : stored_bits(fd.fd, true);
  }
  return attr_of(stored, st);
}

// The file's own entry in its directory, or, for a symbolic link, the
// file it leads to beneath the root.
bool host_read_only(const std::string& root, const std::string& host_path) {
  std::string name;
  const UniqueFd dir(parent_beneath(root, host_path, name));
  struct stat st {};
  if (dir.fd < 0 || ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return (entry_attr(dir.fd, name, st) & kAttrReadOnly) != 0;
  const UniqueFd fd(path_beneath(root, host_path, true));
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) return false;
  return (host_attr(fd.fd, st) & kAttrReadOnly) != 0;
}

void copy_stored_attr(int from_fd, int to_fd) {
  const int stored = stored_bits(from_fd, false);
  if (stored >= 0) (void)store_bits(to_fd, static_cast<uint8_t>(stored));
}

}  // namespace detail

int get_attr(std::string_view path, uint8_t& attr) noexcept {
  try {
    attr = 0;
    ResolvedPath r;
    detail::UniqueFd dir;
    std::string name;
    const int rc = detail::resolve_at(path, r, dir, name);
    if (rc != 0) return detail::dos_form(rc, true);
    struct stat st {};
    if (r.exists && dir.fd >= 0 && ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISLNK(st.st_mode)) {
      attr = detail::entry_attr(dir.fd, name, st);
      return 0;
    }
    const detail::UniqueFd fd(r.exists ? detail::path_beneath(r.host_root, r.host_path, true) : -1);
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) return 1002;
    attr = detail::host_attr(fd.fd, st);
    return 0;
  } catch (...) {
    return 1008;
  }
}

int set_attr(std::string_view path, uint8_t attr) noexcept {
  try {
    ResolvedPath r;
    const int rc = resolve(path, r);
    if (rc != 0) return detail::dos_form(rc, true);
    const detail::UniqueFd fd(r.exists ? detail::path_beneath(r.host_root, r.host_path, true) : -1);
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) return 1002;
    const std::string name = detail::fd_path(fd.fd);
    if ((attr & (kAttrVolume | kAttrDirectory)) != 0) return 1005;
    const bool is_dir = S_ISDIR(st.st_mode);
    const mode_t old_mode = st.st_mode & 07777;
    // Anyone but root needs write permission on a file to change its user
    // extended attributes, so a read-only file gets its write bit back
    // first; the final bits are settled after the store (the old ones on
    // failure).
    int err = 0;
    if (!is_dir && (old_mode & S_IWUSR) == 0 && ::chmod(name.c_str(), old_mode | S_IWUSR) != 0) {
      err = errno;
    }
    if (err == 0) err = store_bits(fd.fd, attr & kStoredBits);
    if (!is_dir) {
      mode_t mode = old_mode;
      if (err == 0) mode = (attr & kAttrReadOnly) != 0 ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
      if (::chmod(name.c_str(), mode) != 0 && err == 0) err = errno;
    }
    return err == 0 ? 0 : detail::error_number(err, detail::Call::kDosFile);
  } catch (...) {
    return 1008;
  }
}

}  // namespace platform::dos
