// dos_sharing.cpp: DOS share modes between processes, emulated with OFD
// locks (fcntl F_OFD_*) on bytes far beyond any real file data, the way
// SMB servers emulate them. Each open holds a shared lock on one byte for
// each access it has and each access it denies; an open is refused when
// what it wants is denied by another open, or what it denies is held.
#include "platform/dos/dos_sharing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/dos_internal.h"

namespace platform::dos::detail {
namespace {

// Lock bytes, from kShareBase:
//   OFFSET  HELD (shared) BY AN OPEN THAT ...
//   0       has read access
//   1       has write access
//   2       denies read to others
//   3       denies write to others
//   4       the gate: held exclusively while one open checks and takes
//           its bytes, so two opens cannot pass each other
//   5       the update lock: held exclusively while one open reads,
//           changes and replaces the whole file
constexpr off_t kShareBase = 0x7000000000000000LL;
constexpr off_t kHasRead = 0;
constexpr off_t kHasWrite = 1;
constexpr off_t kDeniesRead = 2;
constexpr off_t kDeniesWrite = 3;
constexpr off_t kGate = 4;
constexpr off_t kUpdate = 5;

bool set_lock(int fd, int cmd, short type, off_t which) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareBase + which;
  fl.l_len = 1;
  fl.l_pid = 0;  // required for OFD locks
  while (::fcntl(fd, cmd, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when another open file description holds the byte.
bool held_by_other(int fd, off_t which) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareBase + which;
  fl.l_len = 1;
  fl.l_pid = 0;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool conflicts(int fd, const ShareRequest& req) {
  // Exclusive use (delete, rename) asks about every byte: one query.
  if (req.read && req.write && req.deny_read && req.deny_write) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + kHasRead;
    fl.l_len = kDeniesWrite - kHasRead + 1;
    fl.l_pid = 0;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  }
  return (req.read && held_by_other(fd, kDeniesRead)) ||
         (req.write && held_by_other(fd, kDeniesWrite)) ||
         (req.deny_read && held_by_other(fd, kHasRead)) ||
         (req.deny_write && held_by_other(fd, kHasWrite));
}

}  // namespace

int probe_share(const std::string& root, const std::string& host_path,
                const ShareRequest& req) noexcept {
  const int fd = probe_beneath(root, host_path, O_RDONLY);
  if (fd < 0) return 0;  // nothing to share: the caller meets the real error
  const bool conflict = conflicts(fd, req);
  ::close(fd);
  return conflict ? 70 : 0;
}

int probe_share_fd(int fd, const ShareRequest& req) noexcept {
  return conflicts(fd, req) ? 70 : 0;
}

int take_share(int fd, bool can_write_fd, const ShareRequest& req) noexcept {
  // The gate needs a descriptor open for writing; a read-only descriptor
  // (a host file we may not write) checks without it.
  const bool gated = can_write_fd && set_lock(fd, F_OFD_SETLKW, F_WRLCK, kGate);
  bool conflict = conflicts(fd, req);
  if (!conflict) {
    const std::pair<bool, off_t> bytes[] = {{req.read, kHasRead},
                                            {req.write, kHasWrite},
                                            {req.deny_read, kDeniesRead},
                                            {req.deny_write, kDeniesWrite}};
    for (const auto& [wanted, which] : bytes) {
      // EBADF: a write-only descriptor cannot hold shared locks; it then
      // goes unguarded rather than refused.
      if (wanted && !set_lock(fd, F_OFD_SETLK, F_RDLCK, which) && errno != EBADF) conflict = true;
    }
  }
  if (gated) (void)set_lock(fd, F_OFD_SETLK, F_UNLCK, kGate);
  return conflict ? 70 : 0;
}

int hold_update_lock(int fd) noexcept {
  return set_lock(fd, F_OFD_SETLKW, F_WRLCK, kUpdate) ? 0 : errno;
}

void drop_update_lock(int fd) noexcept {
  (void)set_lock(fd, F_OFD_SETLK, F_UNLCK, kUpdate);
}

ShareRequest share_request(int sharing, bool read, bool write) noexcept {
  ShareRequest req;
  req.read = read;
  req.write = write;
  switch (sharing) {
    case 1:
      req.deny_read = req.deny_write = true;
      break;
    case 2:
      req.deny_write = true;
      break;
    case 3:
      req.deny_read = true;
      break;
    case 4:
      break;
    default:
      req.deny_write = write;
      break;  // compatibility mode
  }
  return req;
}

}  // namespace platform::dos::detail
