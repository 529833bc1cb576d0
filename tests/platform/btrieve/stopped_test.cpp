// stopped_test.cpp: a workstation stopped (SIGSTOP: a debugger, a hung
// mount) in the middle of its work on a file. Its step is held open
// deterministically: the process is stopped, and kept stopped only when
// the lock tables show it inside that step. Every other workstation's open,
// read and insert still answers (85 or success); a writer waiting for a
// read in flight is not overtaken by reads that come after it; a writer
// goes ahead of a queued read only a few times in a row.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "btrieve_test_support.h"
#include "processes.h"

namespace btrieve_test {
namespace {

// Records of 8 bytes, key 0 over bytes 1-6 (unique).
std::string rec(char tag, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%05d%c%c", tag, n % 100000, tag, tag);
  return std::string(buf, 8);
}

// The type of a lock another process holds on [start, start + len) of
// path that keeps a lock of type out (F_UNLCK: none). Asked through a
// descriptor of its own, with an OFD probe, which sees POSIX locks too;
// the caller holds no POSIX lock on path that closing it could drop.
short lock_against(const fs::path& path, short type, off_t start, off_t len) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return F_UNLCK;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  const short found = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type : F_UNLCK;
  ::close(fd);
  return found;
}

// True when another process holds a lock there that keeps a lock of type
// out (F_RDLCK: a write lock is held there; F_WRLCK: any lock is).
bool held(const fs::path& path, short type, off_t start, off_t len) {
  return lock_against(path, type, start, len) != F_UNLCK;
}

// True when another process holds a read lock, and none a write lock, on
// byte at of path.
bool read_locked(const fs::path& path, off_t at) {
  return lock_against(path, F_WRLCK, at, 1) == F_RDLCK;
}

// SQLite's lock bytes in the database, and the record manager's turnstile
// and turn.
constexpr off_t kReservedByte = 0x40000001;
constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedBytes = 510;
constexpr off_t kTurnstileByte = 2;
constexpr off_t kTurnByte = 3;

// Stops pid at a moment when inside() holds: stops it, looks, and lets it
// go on when it is elsewhere. The step can be a small share of the
// child's time (a transaction of the accelerated mode, under a sanitizer
// on a loaded machine), so it keeps looking for up to 60 s, not for a fixed
// number of tries. False when no such moment came (the child is then left
// running).
bool stop_inside(pid_t pid, const std::function<bool()>& inside) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    if (::kill(pid, SIGSTOP) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
    if (inside()) return true;
    ::kill(pid, SIGCONT);
  }
  return false;
}

// Get equal on the key of record r: the status; -1 when another record
// came back.
int get_equal_of(File& f, const std::string& r) {
  std::string key = r.substr(0, 6);
  std::string got;
  const int rc = f.get(bt::kGetEqual, key, 0, got);
  return rc == 0 && got != r ? -1 : rc;
}

class Stopped : public Drive {
 protected:
  void SetUp() override {
    Drive::SetUp();
    ASSERT_EQ(create("L.BTV", spec(8, 1, {{1, 6, 0}})), 0);
    File f;
    ASSERT_EQ(f.open("L.BTV"), 0);
    for (int n = 0; n < 20; ++n) ASSERT_EQ(f.insert(rec('K', n)), 0);
    ASSERT_EQ(f.close(), 0);
  }
  fs::path db() const { return root_ / "L.BTV"; }
  fs::path lock_file() const { return root_ / "L.BTV-lock"; }
  // A workstation that opens the file in mode and inserts in a loop
  // until it is told to stop; it reports 0 once its first record is in,
  // then the number of records it wrote.
  static Child looping_writer(int mode) {
    return spawn([mode](int up, int down) {
      File f;
      if (f.open("L.BTV", mode) != 0) return send(up, -1);
      int written = 0;
      for (int n = 0; !order_waiting(down); ++n) {
        if (f.insert(rec('W', n)) == 0 && ++written == 1) send(up, 0);
      }
      send(up, written);
    });
  }
};

// The other workstation, opened in mode before the writer stops: on order
// it opens the file again, inserts, reads, and repeats an insert as the
// wrapper does (up to 100 calls while 85), reporting each status.
Child other_workstation(int mode, char tag) {
  return spawn([mode, tag](int up, int down) {
    File f;
    send(up, f.open("L.BTV", mode));
    receive(down);
    File again;
    send(up, again.open("L.BTV", mode));
    send(up, f.insert(rec(tag, 1)));
    std::string key = rec('K', 3).substr(0, 6);
    std::string r;
    send(up, f.get(bt::kGetEqual, key, 0, r));
    int rc = 85;
    for (int calls = 0; calls < 100 && rc == 85; ++calls) rc = f.insert(rec(tag, 2));
    send(up, rc);
    receive(down);
    // After the writer went on: everything answers again.
    send(up, f.insert(rec(tag, 3)));
    send(up, get_equal_of(f, rec(tag, 3)));
  });
}

TEST_F(Stopped, AWriterStoppedInItsWorkKeepsNoOtherWorkstationWaitingForEver) {
  struct Case {
    const char* where;
    int mode;
    char tag;          // of the other workstation's records
    bool transaction;  // stopped inside the write transaction, not only in its turn
  };
  const Case cases[] = {
      {"normal mode, in its turn", 0, 'A', false},
      {"normal mode, inside its write transaction", 0, 'B', true},
      {"accelerated mode, inside its write transaction", -1, 'C', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Child other = other_workstation(c.mode, c.tag);
    ASSERT_EQ(other.report(), 0);
    Child w = looping_writer(c.mode);
    ASSERT_EQ(w.report(), 0);
    const bool stopped = stop_inside(w.pid, [&] {
      return held(lock_file(), F_RDLCK, kTurnByte, 1) &&
             (!c.transaction || held(db(), F_RDLCK, kReservedByte, 1));
    });
    ASSERT_TRUE(stopped) << "the writer was never caught in the step";
    other.order(1);
    // Each call answers, 85 or success: a child stuck in a wait fails the
    // test (and is killed) instead of hanging it.
    const char* calls[] = {"open", "insert", "get equal", "insert repeated 100 times"};
    for (const char* call : calls) {
      const int rc = other.report_within(30);
      EXPECT_TRUE(rc == 0 || rc == 85) << call << " answered " << rc;
      if (rc == -998) break;
    }
    ::kill(w.pid, SIGCONT);
    w.order(1);
    EXPECT_GT(w.report_within(30), 0) << "the writer went on";
    w.kill();
    other.order(2);
    EXPECT_EQ(other.report_within(30), 0) << "insert after the writer went on";
    EXPECT_EQ(other.report_within(30), 0) << "read after the writer went on";
    other.kill();
  }
}

// A reader stopped inside its read (holding SQLite's shared lock) keeps a
// writer waiting; a read that starts after the writer began waiting queues
// behind it, so it finds the writer's record, never a "not found" from
// running ahead of it.
TEST_F(Stopped, AWaitingWriterIsNotOvertakenByReadsThatComeAfterIt) {
  Child a = spawn([](int up, int down) {
    File f;
    if (f.open("L.BTV") != 0) return send(up, -1);
    send(up, 0);
    while (!order_waiting(down)) (void)get_equal_of(f, rec('K', 5));
  });
  ASSERT_EQ(a.report(), 0);
  Child w = spawn([](int up, int down) {
    File f;
    send(up, f.open("L.BTV"));
    receive(down);
    send(up, f.insert(rec('X', 1)));
  });
  ASSERT_EQ(w.report(), 0);
  Child b = spawn([](int up, int down) {
    File f;
    send(up, f.open("L.BTV"));
    receive(down);
    send(up, get_equal_of(f, rec('X', 1)));
  });
  ASSERT_EQ(b.report(), 0);
  ASSERT_TRUE(stop_inside(a.pid, [&] { return held(db(), F_WRLCK, kSharedFirst, kSharedBytes); }))
      << "the reader was never caught inside a read";
  w.order(1);
  // The writer has its turn, and waits for the read in flight.
  bool waiting = false;
  for (int looks = 0; looks < 200000 && !waiting; ++looks) {
    waiting = held(lock_file(), F_RDLCK, kTurnByte, 1);
  }
  EXPECT_TRUE(waiting) << "the writer never took its turn";
  b.order(1);
  // Whether or not b's read has begun, the reader goes on now.
  ::kill(a.pid, SIGCONT);
  EXPECT_EQ(w.report_within(30), 0) << "the writer's insert";
  EXPECT_EQ(b.report_within(30), 0) << "the read that came after the writer";
  a.order(1);
  a.kill();
  w.kill();
  b.kill();
}

// A read queued behind a writer, held there (stopped): a writer goes ahead
// of it three times in a row, then waits for it (85 once its wait runs
// out, the read being stopped), and writes again once the read went on.
TEST_F(Stopped, AWriterGoesAheadOfAQueuedReadThreeTimesThenWaitsForIt) {
  Child r = spawn([](int up, int down) {
    File f;
    if (f.open("L.BTV") != 0) return send(up, -1);
    send(up, 0);
    receive(down);
    int read = 0;
    while (!order_waiting(down)) read += get_equal_of(f, rec('K', 5)) == 0 ? 1 : 0;
    send(up, read);
  });
  const KillAtExit end_r(r);
  ASSERT_EQ(r.report(), 0);
  Child w = looping_writer(0);
  const KillAtExit end_w(w);
  ASSERT_EQ(w.report(), 0);
  ASSERT_TRUE(stop_inside(w.pid, [&] {
    return held(lock_file(), F_RDLCK, kTurnByte, 1) &&
           !held(lock_file(), F_RDLCK, kTurnstileByte, 1);
  })) << "the writer was never caught in its turn";
  // With the turn taken, the read queues at the turnstile; it is stopped
  // there, and the writer goes on to its end.
  r.order(1);
  ASSERT_TRUE(stop_inside(r.pid, [&] { return read_locked(lock_file(), kTurnstileByte); }))
      << "the read was never caught queued";
  w.order(1);
  ::kill(w.pid, SIGCONT);
  EXPECT_GT(w.report_within(30), 0) << "the writer went on";
  w.finish();

  File f;
  ASSERT_EQ(f.open("L.BTV"), 0);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(f.insert(rec('P', n)), 0) << "insert " << n;
  EXPECT_EQ(f.insert(rec('P', 4)), 85) << "the fourth insert waits for the read";
  ::kill(r.pid, SIGCONT);
  int rc = 85;
  for (int calls = 0; calls < 100 && rc == 85; ++calls) rc = f.insert(rec('P', 4));
  EXPECT_EQ(rc, 0) << "the fourth insert once the read went on";
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(get_equal_of(f, rec('P', n)), 0) << "record " << n;
  r.order(1);
  EXPECT_GT(r.report_within(30), 0) << "reads after the reader went on";
  r.finish();
}

// The lock file counts the writers at the turn, so that a read needs no
// lock call while there are none. A writer killed at its turn leaves the
// count too high: reads still answer right and at once, and the next open
// that finds the file open nowhere else sets the count right.
TEST_F(Stopped, AWriterKilledAtItsTurnLeavesReadsRightAndItsCountIsMended) {
  auto count = [&] {
    int32_t n = -1;
    const int fd = ::open(lock_file().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::pread(fd, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) n = -1;
    if (fd >= 0) ::close(fd);
    return n;
  };
  File reader;
  ASSERT_EQ(reader.open("L.BTV"), 0);
  EXPECT_EQ(count(), 0);
  Child w = looping_writer(0);
  const KillAtExit end_w(w);
  ASSERT_EQ(w.report(), 0);
  ASSERT_TRUE(stop_inside(w.pid, [&] { return held(lock_file(), F_RDLCK, kTurnByte, 1); }))
      << "the writer was never caught in its turn";
  EXPECT_EQ(count(), 1);
  w.kill();
  EXPECT_EQ(count(), 1) << "the dead writer's count stays";
  for (int n = 0; n < 20; ++n) EXPECT_EQ(get_equal_of(reader, rec('K', n)), 0) << "read " << n;
  EXPECT_EQ(reader.insert(rec('R', 1)), 0);
  EXPECT_EQ(count(), 1) << "a writer counts itself out again";
  ASSERT_EQ(reader.close(), 0);
  File again;
  ASSERT_EQ(again.open("L.BTV"), 0);
  EXPECT_EQ(count(), 0) << "mended by an open with the file open nowhere else";
  EXPECT_EQ(get_equal_of(again, rec('R', 1)), 0);
}

}  // namespace
}  // namespace btrieve_test
