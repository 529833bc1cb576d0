// locks.cpp: locks between processes (workstations) on a record-manager
// file, as OFD locks on its companion lock file "<host path>-lock", which
// no DOS search shows. OFD locks belong to the open file description, so
// they die with their process and never touch SQLite's own locks on the
// database. platform/dos probes byte 0 before it deletes the file.
//
// SQLite's own busy handler only polls: a process that writes in a loop
// wins every race and shuts the others out, and readers that take and drop
// SQLite's shared lock all the time keep a writer from its commit. So a
// writer takes its turn here, in the kernel, in order of arrival, and then
// waits, in the kernel too, for the reads already running to end; a read
// first looks whether a writer has the turn (one lock call) and, if one
// has, queues behind it (so does a read that looked just before a writer
// took the turn, once SQLite finds the database busy). SQLite itself then
// waits only briefly (kBusyBudgetMs) for what is outside the queue
// (another program's transaction).
//
// No wait here is without a bound: a process stopped or hung in its turn
// keeps the others waiting kTurnWaitMs, after which their calls answer 85.
//
// The lock file's first four bytes count the writers at the turn (waiting
// for it or holding it), in a shared mapping: while the count is 0 a read
// needs no lock call at all. The count is only a hint. A read that found 0
// just before a writer came meets the writer's transaction as a busy
// database and queues then; a count left too high by a writer that died at
// the turn only sends reads the slow way (one lock call) until an open
// finds the file open nowhere else and sets it to 0 again.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/btrieve/btrieve_internal.h"

namespace platform::btrieve::detail {
namespace {

// Lock file, byte ranges of one byte each:
//   OFFSET          LOCK
//   0               read lock: the file is open here
//   1               write lock: opened exclusive; read lock: any other open
//   2               the turnstile: write lock by a writer from joining the
//                   queue until its turn is granted; read lock by a read
//                   queued behind a writer, until the read is done
//   3               the turn: write lock from a writer's turn to the end of
//                   its transaction; read lock by a queued read, until it
//                   is granted
//   4               write lock: a create of the file is under way (the
//                   creates queue here; byte 0 then keeps the opens out)
//   2^32 + id       write lock: the single-record lock of record id
// The turnstile keeps the writers' queue fair: one who just had the turn
// must pass it again, behind those already waiting there. Reads queued
// behind a writer hold it shared, so the next writer waits for them there;
// but every hand-over to the reads costs the writer a pause (the reads must
// be woken and run, and it must be woken after them), so a writer that
// finds only reads at the turnstile goes ahead of them, to the turn, up to
// kPassReadsMax times in a row before it waits for them. A writer waits
// for the reads running on SQLite's own read-lock bytes of the database
// (kSharedFirst), which every SQLite reader holds while it reads. Linux
// grants a new read lock while a write lock waits, so readers that went on
// at will would keep the writer waiting there for ever: they look at byte
// 3 first and, seeing the turn taken, queue for it instead.
constexpr off_t kOpenByte = 0;
constexpr off_t kExclusiveByte = 1;
constexpr off_t kTurnstileByte = 2;
constexpr off_t kTurnByte = 3;
constexpr off_t kCreateByte = 4;
// SQLite's lock bytes in the database file: a reader holds a read lock on
// this range while it reads, a writer a write lock to commit.
constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedBytes = 510;
constexpr off_t kRecordBase = off_t{1} << 32;
// A wait for a record lock while this process holds another lock ends
// after this long: the two processes may be waiting for each other.
constexpr int64_t kHeldWaitMs = 2000;
// The longest wait for a turn, or for another create of the same name.
constexpr int64_t kTurnWaitMs = 2000;
// Once a wait on a file has run out, further waits on it last this long
// until one is granted: the wrapper's hundred repeats of a call that found
// the file held cost kTurnWaitMs once, not a hundred times.
constexpr int64_t kStuckWaitMs = 50;
// A bounded wait is woken this often after its deadline, in case the first
// wake-up came just before the wait began.
constexpr long kWakeRepeatNs = 5 * 1000 * 1000;
// How often a writer that finds reads queued at the turnstile goes ahead of
// them in a row. The reads then wait at most this many turns more of each
// writer; fewer hand-overs keep a writer among many readers near its speed
// alone.
constexpr int kPassReadsMax = 3;
// A read queued behind a writer looks for the turn this often, for the
// first kQueuedSteadyMs, then less and less often. It does not wait for it
// in the kernel: a writer whose turn ends would then wake every queued read
// itself before its call could return (on a virtual machine each wake-up
// of an idle processor costs the waker tens of microseconds, and a woken
// read may take the writer's processor). No writer can overtake it there
// for long: one that holds the turnstile cannot be waiting for the turn
// while the read holds it shared, and one that went past the turnstile
// does so at most kPassReadsMax times in a row. The turnstile is waited
// for in the kernel, beside the writers that wait for it there.
constexpr int64_t kQueuedPollUs = 50;
constexpr int64_t kQueuedSteadyMs = 5;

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

// The type of a lock of another description on byte at of fd that keeps a
// lock of type out (F_UNLCK: none), or -1 when the lock file cannot be
// asked.
short lock_against(int fd, short type, off_t at) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type : -1;
}

// ------------------------------------------------------- bounded waits
// A blocking lock wait is ended at its deadline by a signal from a timer
// of the waiting thread: a real-time signal, whose handler does nothing
// and is installed without SA_RESTART, so the wait returns EINTR. The
// signal is taken only while nobody else has claimed it; SIGALRM stays the
// program's. Without it, a wait polls in short, growing pauses.
void on_wake(int) {}

int claim_wake_signal() {
  const int sig = SIGRTMIN + 6;
  if (sig > SIGRTMAX) return 0;
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0) return 0;
  if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == on_wake) return sig;
  if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) return 0;
  struct sigaction sa {};
  sa.sa_handler = on_wake;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the blocked fcntl must return
  return ::sigaction(sig, &sa, nullptr) == 0 ? sig : 0;
}

int wake_signal() {
  static const int sig = claim_wake_signal();
  return sig;
}

// The timer of this thread; made again in a forked child (timers are not
// inherited).
struct WakeTimer {
  timer_t id{};
  pid_t pid = 0;
  WakeTimer() = default;
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  ~WakeTimer() {
    if (pid != 0 && pid == ::getpid()) (void)::timer_delete(id);
  }
  bool ready(int sig) {
    const pid_t me = ::getpid();
    if (pid == me) return true;
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = sig;
    ev._sigev_un._tid = ::gettid();
    if (::timer_create(CLOCK_MONOTONIC, &ev, &id) != 0) return false;
    pid = me;
    return true;
  }
  // Fires at until (monotonic ms), then every kWakeRepeatNs; 0 disarms.
  void arm(int64_t until) {
    struct itimerspec its {};
    if (until != 0) {
      its.it_value.tv_sec = static_cast<time_t>(until / 1000);
      its.it_value.tv_nsec = static_cast<long>(until % 1000) * 1000000;
      its.it_interval.tv_nsec = kWakeRepeatNs;
    }
    (void)::timer_settime(id, until != 0 ? TIMER_ABSTIME : 0, &its, nullptr);
  }
};

thread_local WakeTimer t_timer;

// Waits for the lock until until (monotonic ms) by pauses of first_us, then,
// from steady_until (monotonic ms) on, growing ones (to 20 ms).
int poll_lock(int fd, short type, off_t at, off_t len, int64_t until, int64_t first_us = 500,
              int64_t steady_until = 0) {
  int64_t pause_us = first_us;
  for (;;) {
    const int rc = set_lock(fd, type, at, len, false);
    if (rc != EAGAIN && rc != EACCES) return rc;
    const int64_t now = now_ms();
    if (now >= until) return EAGAIN;
    const struct timespec ts = {0, static_cast<long>(pause_us * 1000)};
    ::nanosleep(&ts, nullptr);
    if (pause_us < 20000 && now >= steady_until) pause_us *= 2;
  }
}

// The lock on [at, at + len), waited for in the kernel until until
// (monotonic ms): 0, EAGAIN when the time ran out, or the errno of a
// failure.
int wait_lock(int fd, short type, off_t at, int64_t until, off_t len = 1) {
  int rc = set_lock(fd, type, at, len, false);
  if (rc != EAGAIN && rc != EACCES) return rc;
  const int sig = wake_signal();
  if (sig == 0 || !t_timer.ready(sig)) return poll_lock(fd, type, at, len, until);
  sigset_t wake, old;
  sigemptyset(&wake);
  sigaddset(&wake, sig);
  (void)::pthread_sigmask(SIG_UNBLOCK, &wake, &old);
  t_timer.arm(until);
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = len;
  for (;;) {
    if (now_ms() >= until) {
      rc = EAGAIN;
      break;
    }
    if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
      rc = 0;
      break;
    }
    if (errno != EINTR) {
      rc = errno;
      break;
    }
  }
  t_timer.arm(0);
  if (sigismember(&old, sig) == 1) {
    // Blocked by the thread before: a wake-up still pending is taken here,
    // not left to interrupt the program later.
    const struct timespec none = {0, 0};
    while (::sigtimedwait(&wake, nullptr, &none) == sig) {
    }
  }
  (void)::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return rc;
}

// The file whose last wait ran out (see kStuckWaitMs).
struct Stuck {
  bool set = false;
  dev_t dev = 0;
  ino_t ino = 0;
};
Stuck g_stuck;

bool is_stuck(const Handle& h) {
  return g_stuck.set && g_stuck.dev == h.lock_dev && g_stuck.ino == h.lock_ino;
}

// The deadline of a wait for a turn on h's file that begins now.
int64_t turn_deadline(const Handle& h) {
  return now_ms() + (is_stuck(h) ? kStuckWaitMs : kTurnWaitMs);
}

// Notes how a wait on h's file ended: 0 granted, else ran out.
void note_wait(const Handle& h, int rc) {
  if (rc == 0) {
    if (is_stuck(h)) g_stuck.set = false;
  } else {
    g_stuck = {true, h.lock_dev, h.lock_ino};
  }
}

// The count of writers at the turn: the first kCountBytes of the lock file,
// mapped (grown to that size where fd can write). Null where the file
// cannot be mapped: every read then asks the lock.
constexpr off_t kCountBytes = sizeof(int32_t);

int32_t* map_count(int fd, bool writable, off_t size) {
  if (size < kCountBytes && (!writable || ::ftruncate(fd, kCountBytes) != 0)) return nullptr;
  void* at = ::mmap(nullptr, kCountBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                    fd, 0);
  return at == MAP_FAILED ? nullptr : static_cast<int32_t*>(at);
}

std::atomic_ref<int32_t> count_of(const Handle& h) {
  return std::atomic_ref<int32_t>(*h.writers);
}

// Takes this open's write turn out of the count, if it is in it.
void uncount(Handle& h) {
  if (h.counted) count_of(h).fetch_sub(1);
  h.counted = false;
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
  // A lock file without its count was never opened: a run-out wait this
  // process remembers for its device and inode was on an earlier file.
  if (st.st_size < kCountBytes && is_stuck(h)) g_stuck.set = false;
  h.writers = map_count(fd, h.can_queue, st.st_size);
  // Open nowhere else: nobody is at the turn, whatever the count says.
  if (h.writers != nullptr && h.can_queue && lock_against(fd, F_WRLCK, kOpenByte) == F_UNLCK) {
    count_of(h).store(0);
  }
  return 0;
}

namespace {

// Waits until no other process reads the database: a write lock on
// SQLite's read-lock bytes, through a descriptor of the database kept for
// this, given up at once (SQLite takes its own locks next). Without the
// descriptor there is no wait: SQLite's bounded one is all.
int wait_for_readers(Handle& h, int64_t until) {
  if (h.db_fd < 0) {
    h.db_fd = ::open(h.host_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (h.db_fd < 0) return 0;
  }
  const int rc = wait_lock(h.db_fd, F_WRLCK, kSharedFirst, until, kSharedBytes);
  if (rc == 0) (void)set_lock(h.db_fd, F_UNLCK, kSharedFirst, kSharedBytes, false);
  return rc == EBADF || rc == EINVAL ? 0 : rc;
}

// True when reads, and no writer, hold the turnstile.
bool reads_at_turnstile(int fd) {
  return lock_against(fd, F_WRLCK, kTurnstileByte) == F_RDLCK;
}

// A writer's turn: the turnstile, the turn, then the end of the reads
// running; or, past reads queued at the turnstile (see kPassReadsMax),
// the turn at once. 0, or the errno of the wait that failed (nothing is
// then held).
int take_write_turn(Handle& h) {
  const int64_t until = turn_deadline(h);
  int rc = set_lock(h.lock_fd, F_WRLCK, kTurnstileByte, 1, false);
  const bool held = rc == EAGAIN || rc == EACCES;
  if (held && h.passed_reads < kPassReadsMax && reads_at_turnstile(h.lock_fd)) {
    rc = wait_lock(h.lock_fd, F_WRLCK, kTurnByte, until);
    if (rc != 0) return rc;
    ++h.passed_reads;
  } else {
    if (held) rc = wait_lock(h.lock_fd, F_WRLCK, kTurnstileByte, until);
    if (rc != 0) return rc;
    rc = wait_lock(h.lock_fd, F_WRLCK, kTurnByte, until);
    (void)set_lock(h.lock_fd, F_UNLCK, kTurnstileByte, 1, false);
    if (rc != 0) return rc;
    h.passed_reads = 0;
  }
  // From here on new reads queue behind this turn; those running end soon.
  rc = wait_for_readers(h, until);
  if (rc != 0) (void)set_lock(h.lock_fd, F_UNLCK, kTurnByte, 1, false);
  return rc;
}

// True when a writer holds the turn (or the lock file cannot be asked).
bool turn_taken(int fd) {
  return lock_against(fd, F_RDLCK, kTurnByte) != F_UNLCK;
}

// Looks for the turn (kQueuedPollUs) until it is free, and gives it up again
// at once: 0, or EAGAIN when until (monotonic ms) passed first.
int await_turn(Handle& h, int64_t until) {
  const int rc =
      poll_lock(h.lock_fd, F_RDLCK, kTurnByte, 1, until, kQueuedPollUs, now_ms() + kQueuedSteadyMs);
  if (rc == 0) (void)set_lock(h.lock_fd, F_UNLCK, kTurnByte, 1, false);
  return rc;
}

// A read queued behind the writer that has the turn: the turnstile shared,
// so no writer can join the queue before it (but see kPassReadsMax), then
// the turn shared, looked for (kQueuedPollUs) only until it is granted.
// The turnstile stays held until the read is done: the next writer's wait
// for it is its wait for this read. 0 with h.turn_locked set, or the errno
// of the wait that failed.
int queue_read(Handle& h) {
  const int64_t until = turn_deadline(h);
  int rc = wait_lock(h.lock_fd, F_RDLCK, kTurnstileByte, until);
  if (rc != 0) return rc;
  rc = await_turn(h, until);
  if (rc != 0) (void)set_lock(h.lock_fd, F_UNLCK, kTurnstileByte, 1, false);
  if (rc == 0) h.turn_locked = true;
  return rc;
}

// A read's turn: nothing to hold while no writer has the turn; otherwise
// the read queues behind that writer. While no writer is at the turn, the
// count says so without a lock call.
int take_read_turn(Handle& h) {
  if (h.writers != nullptr && count_of(h).load(std::memory_order_acquire) == 0) return 0;
  return turn_taken(h.lock_fd) ? queue_read(h) : 0;
}

}  // namespace

int begin_turn(Handle& h, bool write) noexcept {
  if (h.lock_fd >= 0 && (!write || h.can_queue)) {
    // Counted before the turn is taken, so that reads look at the lock.
    h.counted = write && h.writers != nullptr;
    if (h.counted) count_of(h).fetch_add(1);
    const int rc = write ? take_write_turn(h) : take_read_turn(h);
    if (rc != 0 || is_stuck(h)) note_wait(h, rc);
    if (rc != 0) {
      uncount(h);
      return kFileLocked;
    }
    if (write) h.turn_locked = true;
  }
  h.in_turn = true;
  h.turn_write = write;
  h.busy_until = now_ms() + kBusyBudgetMs;
  return 0;
}

int queue_behind_writer(Handle& h) noexcept {
  if (!h.in_turn || h.turn_write || h.lock_fd < 0 || !turn_taken(h.lock_fd)) return 1;
  // A read already through the queue, whose turn a writer going past the
  // queued reads took before the read began: it waits for that turn to
  // end, keeping its place at the turnstile.
  const int rc = h.turn_locked ? await_turn(h, turn_deadline(h)) : queue_read(h);
  if (rc != 0 || is_stuck(h)) note_wait(h, rc);
  if (rc != 0) return kFileLocked;
  h.busy_until = now_ms() + kBusyBudgetMs;
  return 0;
}

void end_turn(Handle& h) noexcept {
  if (h.turn_locked) {
    (void)set_lock(h.lock_fd, F_UNLCK, h.turn_write ? kTurnByte : kTurnstileByte, 1, false);
  }
  uncount(h);
  h.in_turn = false;
  h.turn_write = false;
  h.turn_locked = false;
  h.busy_until = 0;
}

void drop_lock_file(Handle& h, bool unlock) noexcept {
  if (h.lock_fd < 0) return;
  // Unlocked explicitly: a child forked meanwhile shares the description,
  // and closing alone would leave the locks to it.
  if (unlock) (void)set_lock(h.lock_fd, F_UNLCK, 0, 0, false);
  ::close(h.lock_fd);
  h.lock_fd = -1;
  // Closing a descriptor of the database drops every POSIX lock this
  // process holds on it, SQLite's included; this runs between calls, when
  // no statement of the process holds one.
  if (h.db_fd >= 0) ::close(h.db_fd);
  h.db_fd = -1;
  uncount(h);
  if (h.writers != nullptr) ::munmap(h.writers, kCountBytes);
  h.writers = nullptr;
  h.can_queue = false;
  h.passed_reads = 0;
  h.in_turn = false;
  h.turn_write = false;
  h.turn_locked = false;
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
    rc = wait_lock(h.lock_fd, F_WRLCK, at, now_ms() + kHeldWaitMs);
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
  const int rc = wait_lock(lock_fd, F_WRLCK, kCreateByte, now_ms() + kTurnWaitMs);
  if (rc != 0) {
    ::close(lock_fd);
    return rc == EAGAIN ? kFileLocked : kPermissionError;
  }
  // What this process remembers of waits that ran out on the file it now
  // creates anew (or on an earlier file of the same inode) no longer holds.
  struct stat st {};
  if (g_stuck.set && ::fstat(lock_fd, &st) == 0 && g_stuck.dev == st.st_dev &&
      g_stuck.ino == st.st_ino) {
    g_stuck.set = false;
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
