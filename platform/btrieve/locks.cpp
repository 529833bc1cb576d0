// locks.cpp: locks between processes (workstations) on a record-manager
// file, as OFD locks on its companion lock file "<host path>-lock", which
// no DOS search shows. OFD locks belong to the open file description, so
// they die with their process and never touch SQLite's own locks on the
// database. platform/dos probes byte 0 before it deletes the file.
//
// SQLite's own busy handler only polls: a process that writes in a loop
// wins every race and shuts the others out. So writers queue for their
// turn here, in the kernel, and so do readers that met a writer; SQLite
// itself then waits only briefly (kBusyBudgetMs) for what is outside the
// queue (another program's transaction, a reader between two steps).
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/btrieve/btrieve_internal.h"

namespace platform::btrieve::detail {
namespace {

// Lock file, byte ranges of one byte each:
//   OFFSET          LOCK
//   0               read lock: the file is open here
//   1               write lock: opened exclusive; read lock: any other open
//   2               write lock: the turnstile, held from joining the queue
//                   until the turn is granted
//   3               the turn: write lock for a write transaction, read
//                   lock for reads that met a writer
//   4               write lock: a create of the file is under way (the
//                   creates queue here; byte 0 then keeps the opens out)
//   2^32 + id       write lock: the single-record lock of record id
// The turnstile keeps the queue fair: one who just had the turn must pass
// it again, behind those already waiting there, before the next turn.
constexpr off_t kOpenByte = 0;
constexpr off_t kExclusiveByte = 1;
constexpr off_t kTurnstileByte = 2;
constexpr off_t kTurnByte = 3;
constexpr off_t kCreateByte = 4;
constexpr off_t kRecordBase = off_t{1} << 32;
// A wait for a record lock while this process holds another lock ends
// after this long: the two processes may be waiting for each other.
constexpr int64_t kHeldWaitMs = 2000;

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
  // Only this layer makes the lock file: a link in its place was put there
  // by someone else and is never followed (it could lead off the drive).
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0 && h.read_only) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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
  h.can_queue = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  return 0;
}

void begin_turn(Handle& h, bool write) noexcept {
  if (h.can_queue && !h.in_turn && set_lock(h.lock_fd, F_WRLCK, kTurnstileByte, 1, true) == 0) {
    h.in_turn = set_lock(h.lock_fd, write ? F_WRLCK : F_RDLCK, kTurnByte, 1, true) == 0;
    (void)set_lock(h.lock_fd, F_UNLCK, kTurnstileByte, 1, false);
  }
  h.busy_until = now_ms() + kBusyBudgetMs;
}

void end_turn(Handle& h) noexcept {
  if (h.in_turn) (void)set_lock(h.lock_fd, F_UNLCK, kTurnByte, 1, false);
  h.in_turn = false;
  h.busy_until = 0;
}

void drop_lock_file(Handle& h, bool unlock) noexcept {
  if (h.lock_fd < 0) return;
  // Unlocked explicitly: a child forked meanwhile shares the description,
  // and closing alone would leave the locks to it.
  if (unlock) (void)set_lock(h.lock_fd, F_UNLCK, 0, 0, false);
  ::close(h.lock_fd);
  h.lock_fd = -1;
  h.can_queue = false;
  h.in_turn = false;
  h.locked_id = 0;
}

namespace {

// True when an open of this process holds a single-record lock.
bool holds_record_lock() {
  for (const auto& other : handle_table()) {
    if (other && other->owner == current_pid() && other->locked_id != 0) return true;
  }
  return false;
}

// Tries for the lock until kHeldWaitMs have passed: 0, or the errno.
int lock_bounded(int fd, off_t at) {
  const int64_t until = now_ms() + kHeldWaitMs;
  int64_t pause_us = 500;
  for (;;) {
    const int rc = set_lock(fd, F_WRLCK, at, 1, false);
    if (rc != EAGAIN && rc != EACCES) return rc;
    if (now_ms() >= until) return rc;
    const struct timespec ts = {0, static_cast<long>(pause_us * 1000)};
    ::nanosleep(&ts, nullptr);
    if (pause_us < 20000) pause_us *= 2;
  }
}

}  // namespace

int lock_record(Handle& h, int64_t id, bool wait) noexcept {
  if (h.lock_fd < 0) return 0;
  const off_t at = kRecordBase + id;
  int rc = 0;
  if (!wait) {
    rc = set_lock(h.lock_fd, F_WRLCK, at, 1, false);
  } else if (holds_record_lock()) {
    // OFD locks have no deadlock detection: a wait while holding a lock
    // could wait for ever on a process that waits for this one.
    rc = lock_bounded(h.lock_fd, at);
  } else {
    // Holding no lock, this process is in no cycle: it waits its turn.
    rc = set_lock(h.lock_fd, F_WRLCK, at, 1, true);
  }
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

int hold_creates(const std::string& host_path, int& fd) noexcept {
  fd = -1;
  const std::string path = host_path + "-lock";
  const int lock_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (lock_fd < 0) return kPermissionError;
  if (set_lock(lock_fd, F_WRLCK, kCreateByte, 1, true) != 0) {
    ::close(lock_fd);
    return kPermissionError;
  }
  fd = lock_fd;
  return 0;
}

int hold_closed(int fd) noexcept {
  return set_lock(fd, F_WRLCK, kOpenByte, 1, false) == 0 ? 0 : kFileLocked;
}

void release_hold(int fd) noexcept {
  if (fd < 0) return;
  (void)set_lock(fd, F_UNLCK, kOpenByte, 1, false);
  (void)set_lock(fd, F_UNLCK, kCreateByte, 1, false);
  ::close(fd);
}

}  // namespace platform::btrieve::detail
