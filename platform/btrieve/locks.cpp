// locks.cpp: locks between processes (workstations) on a record-manager
// file, as OFD locks on its companion lock file "<host path>-lock", which
// no DOS search shows. OFD locks belong to the open file description, so
// they die with their process and never touch SQLite's own locks on the
// database. platform/dos probes byte 0 before it deletes the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/btrieve/btrieve_internal.h"

namespace platform::btrieve::detail {
namespace {

// Lock file, byte ranges of one byte each:
//   OFFSET          LOCK
//   0               read lock: the file is open here
//   1               write lock: opened exclusive; read lock: any other open
//   2^32 + id       write lock: the single-record lock of record id
constexpr off_t kOpenByte = 0;
constexpr off_t kExclusiveByte = 1;
constexpr off_t kRecordBase = off_t{1} << 32;

int set_lock(int fd, short type, off_t start, off_t len, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int take_open_locks(Handle& h, bool exclusive) noexcept {
  const std::string path = h.host_path + "-lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && h.read_only) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return h.read_only ? 0 : kPermissionError;  // read-only media: no locks to keep
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    h.lock_dev = st.st_dev;
    h.lock_ino = st.st_ino;
  }
  int rc = set_lock(fd, F_RDLCK, kOpenByte, 1, false);
  if (rc == 0) rc = set_lock(fd, exclusive ? F_WRLCK : F_RDLCK, kExclusiveByte, 1, false);
  if (rc != 0) {
    ::close(fd);
    return kFileLocked;
  }
  h.lock_fd = fd;
  return 0;
}

void drop_lock_file(Handle& h, bool unlock) noexcept {
  if (h.lock_fd < 0) return;
  // Unlocked explicitly: a child forked meanwhile shares the description,
  // and closing alone would leave the locks to it.
  if (unlock) (void)set_lock(h.lock_fd, F_UNLCK, 0, 0, false);
  ::close(h.lock_fd);
  h.lock_fd = -1;
  h.locked_id = 0;
}

int lock_record(Handle& h, int64_t id, bool wait) noexcept {
  if (h.lock_fd < 0) return 0;
  const int rc = set_lock(h.lock_fd, F_WRLCK, kRecordBase + id, 1, wait);
  if (rc == EBADF) return 0;  // a lock file opened read-only cannot hold write locks
  return rc == 0 ? 0 : kRecordLocked;
}

void unlock_record(Handle& h, int64_t id) noexcept {
  if (h.lock_fd < 0 || id == 0) return;
  (void)set_lock(h.lock_fd, F_UNLCK, kRecordBase + id, 1, false);
}

bool held_in_process(const Handle& h, int64_t id) noexcept {
  for (const auto& other : handle_table()) {
    if (other && other.get() != &h && other->owner == current_pid() && other->lock_fd >= 0 &&
        other->lock_dev == h.lock_dev && other->lock_ino == h.lock_ino && other->locked_id == id) {
      return true;
    }
  }
  return false;
}

bool file_held_open(const std::string& host_path) noexcept {
  const std::string path = host_path + "-lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = set_lock(fd, F_WRLCK, kOpenByte, 1, false) != 0;
  ::close(fd);
  return busy;
}

}  // namespace platform::btrieve::detail
