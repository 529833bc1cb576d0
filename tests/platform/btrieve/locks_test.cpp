// locks_test.cpp: several workstations at once, as forked processes that
// report through pipes: exclusive opens, single-record locks with and
// without wait, locks dropped by reset and by the holder's death, and the
// DOS delete that an open elsewhere refuses; a busy database.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "btrieve_test_support.h"
#include "processes.h"

namespace btrieve_test {
namespace {

class Locks : public Drive {
 protected:
  void SetUp() override {
    Drive::SetUp();
    ASSERT_EQ(create("S.BTV", spec(3, 1, {{1, 2, 0}})), 0);
    File f;
    ASSERT_EQ(f.open("S.BTV"), 0);
    ASSERT_EQ(f.insert("AA1"), 0);
    ASSERT_EQ(f.insert("BB2"), 0);
    ASSERT_EQ(f.close(), 0);
  }
  static int read_as(File& f, int op, const std::string& code, std::string* out = nullptr) {
    std::string key = code;
    std::string r;
    const int rc = f.get(op, key, 0, r);
    if (out != nullptr) *out = r;
    return rc;
  }
  static int reset() {
    std::string pos(bt::kPosBlockBytes, ' ');
    std::string key;
    uint16_t len = 0;
    return bt::call(bt::kReset, pos, nullptr, len, key, 0);
  }
  // A child that opens S.BTV in mode and, when code is not empty, reads it
  // with a no-wait lock; it reports both statuses, then on order 1 resets
  // (reporting 0), on order 3 gives its lock up (reporting the status), on
  // order 2 updates the record to "..z" and ends.
  static Child holder(int mode, const std::string& code) {
    return spawn([mode, code](int up, int down) {
      File f;
      send(up, f.open("S.BTV", mode));
      send(up, code.empty() ? 0 : read_as(f, bt::kGetEqual + 200, code));
      for (int order = receive(down); order > 0; order = receive(down)) {
        if (order == 1) send(up, reset());
        if (order == 3) {
          std::string none;
          std::string key(1, '\0');
          send(up, f.op(bt::kUnlock, none, key, 0));
        }
        if (order == 2) {
          std::string r = code + "z";
          std::string key = code;
          f.op(bt::kUpdate, r, key, 0);
          return;
        }
      }
    });
  }
};

TEST_F(Locks, ExclusiveOpenRefusesOtherProcessesUntilReset) {
  Child c = holder(-4, "");
  ASSERT_EQ(c.report(), 0);
  ASSERT_EQ(c.report(), 0);
  File f;
  EXPECT_EQ(f.open("S.BTV"), 85);
  EXPECT_EQ(f.open("S.BTV", -2), 85);
  c.order(1);
  ASSERT_EQ(c.report(), 0);
  EXPECT_EQ(f.open("S.BTV"), 0);
  c.finish();
}

TEST_F(Locks, RecordLockHoldsOthersOffUntilItsHolderDies) {
  Child c = holder(0, "AA");
  ASSERT_EQ(c.report(), 0);
  ASSERT_EQ(c.report(), 0);  // the child holds the lock on AA
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  EXPECT_EQ(read_as(f, bt::kGetEqual + 200, "AA"), 84);
  std::string r;
  EXPECT_EQ(read_as(f, bt::kGetEqual, "AA", &r), 0);  // a plain read is not stopped
  EXPECT_EQ(r, "AA1");
  std::string upd = "AA7", key = "AA";
  EXPECT_EQ(f.op(bt::kUpdate, upd, key, 0), 84);
  std::string none;
  EXPECT_EQ(f.op(bt::kDelete, none, key, 0), 84);
  EXPECT_EQ(read_as(f, bt::kGetEqual + 200, "BB"), 0);  // another record is free
  c.kill();
  EXPECT_EQ(read_as(f, bt::kGetEqual + 200, "AA"), 0);
}

TEST_F(Locks, ResetDropsTheProcessesLocks) {
  Child c = holder(0, "BB");
  ASSERT_EQ(c.report(), 0);
  ASSERT_EQ(c.report(), 0);
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  EXPECT_EQ(read_as(f, bt::kStepNext + 200, ""), 0);   // AA, in physical order
  EXPECT_EQ(read_as(f, bt::kStepNext + 200, ""), 84);  // BB is held
  c.order(1);
  ASSERT_EQ(c.report(), 0);
  EXPECT_EQ(read_as(f, bt::kGetEqual + 200, "BB"), 0);
  c.finish();
}

TEST_F(Locks, UnlockGivesTheRecordUpAtOnce) {
  Child c = holder(0, "AA");
  ASSERT_EQ(c.report(), 0);
  ASSERT_EQ(c.report(), 0);
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  EXPECT_EQ(read_as(f, bt::kGetEqual + 200, "AA"), 84);
  c.order(3);
  EXPECT_EQ(c.report(), 0);  // the holder gives it up, still open
  EXPECT_EQ(read_as(f, bt::kGetEqual + 200, "AA"), 0);
  c.order(3);
  EXPECT_EQ(c.report(), 81);  // nothing left to give up
  c.finish();
}

TEST_F(Locks, WaitLockWaitsForTheHolderAndReadsItsChange) {
  Child c = holder(0, "AA");
  ASSERT_EQ(c.report(), 0);
  ASSERT_EQ(c.report(), 0);
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  c.order(2);  // the child updates AA, which releases its lock, and ends
  std::string r;
  EXPECT_EQ(read_as(f, bt::kGetEqual + 100, "AA", &r), 0);
  EXPECT_EQ(r, "AAz");
  c.finish();
}

TEST_F(Locks, OpensOfOneProcessLockAgainstEachOtherWithoutWaiting) {
  File a, b;
  ASSERT_EQ(a.open("S.BTV"), 0);
  ASSERT_EQ(b.open("S.BTV"), 0);
  ASSERT_EQ(read_as(a, bt::kGetEqual + 200, "AA"), 0);
  EXPECT_EQ(read_as(b, bt::kGetEqual + 100, "AA"), 84);  // would wait for ever
  ASSERT_EQ(read_as(b, bt::kGetEqual, "AA"), 0);
  std::string upd = "AA5", key = "AA";
  EXPECT_EQ(b.op(bt::kUpdate, upd, key, 0), 84);
  std::string mine = "AA6";
  ASSERT_EQ(a.op(bt::kUpdate, mine, key, 0), 0);  // the update releases a's lock
  EXPECT_EQ(read_as(b, bt::kGetEqual + 200, "AA"), 0);
  ASSERT_EQ(read_as(a, bt::kGetEqual + 200, "BB"), 0);
  ASSERT_EQ(a.close(), 0);  // so does a close
  EXPECT_EQ(read_as(b, bt::kGetEqual + 200, "BB"), 0);
}

TEST_F(Locks, BusyDatabaseAnswersFileLockedAndRecovers) {
  // Another process inside a write transaction that does not end. It begins
  // only once this process has the file open, so the open never meets it.
  Child c = spawn([this](int up, int down) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open((root_ / "S.BTV").c_str(), &db);
    if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 10000);
    receive(down);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    send(up, rc);
    receive(down);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    send(up, 0);
  });
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  c.order(1);
  ASSERT_EQ(c.report(), SQLITE_OK);
  EXPECT_EQ(read_as(f, bt::kGetEqual, "AA"), 85);
  EXPECT_EQ(f.insert("CC3"), 85);
  c.order(1);
  ASSERT_EQ(c.report(), 0);
  std::string r;
  EXPECT_EQ(read_as(f, bt::kGetEqual, "AA", &r), 0);
  EXPECT_EQ(r, "AA1");
  EXPECT_EQ(f.insert("CC3"), 0);
  c.finish();
}

TEST_F(Locks, DosDeleteIsRefusedWhileAnotherProcessHasTheFileOpen) {
  Child c = holder(0, "");
  ASSERT_EQ(c.report(), 0);
  ASSERT_EQ(c.report(), 0);
  EXPECT_EQ(platform::dos::delete_file("S.BTV"), 70);
  EXPECT_TRUE(fs::exists(root_ / "S.BTV"));
  c.finish();
  EXPECT_EQ(platform::dos::delete_file("S.BTV"), 0);
  EXPECT_FALSE(fs::exists(root_ / "S.BTV"));
  EXPECT_FALSE(fs::exists(root_ / "S.BTV-lock"));
}

// Workstations that create the same new file at once, each refusing an
// existing one (a new operator's or a new group's file): one creation
// succeeds and the others answer 59; the record written into the file by
// the one that made it is never lost to a later creation.
TEST_F(Locks, CreationsThatRefuseAnExistingFileMakeItOnce) {
  constexpr int kWorkstations = 6;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::string name = "NEW" + std::to_string(round) + ".BTV";
    std::vector<Child> children;
    for (int i = 0; i < kWorkstations; ++i) {
      children.push_back(spawn([name, i](int up, int down) {
        if (receive(down) != 1) return;
        const int rc = create(name, spec(3, 1, {{1, 2, 0}}), -1);
        if (rc != 0) {
          send(up, rc);
          return;
        }
        // What the file's maker then writes: 1000 + the status of a failure.
        File f;
        int wrote = f.open(name);
        if (wrote == 0) wrote = f.insert("W0" + std::to_string(i));
        (void)f.close();
        send(up, wrote == 0 ? 0 : 1000 + wrote);
      }));
    }
    for (const Child& c : children) c.order(1);
    int made = 0;
    for (Child& c : children) {
      const int rc = c.report_within(60);
      EXPECT_TRUE(rc == 0 || rc == 59) << rc;
      if (rc == 0) ++made;
      c.finish();
    }
    EXPECT_EQ(made, 1);
    File f;
    ASSERT_EQ(f.open(name), 0);
    EXPECT_EQ(f.walk(0).size(), 1u);
    ASSERT_EQ(f.close(), 0);
  }
}

// Another workstation that opens the file while a DOS delete or rename is
// under way, after the delete's check that nobody has it open: the open
// must wait for the delete (85), or it would write to a file that is gone.
// The host unlink and rename are held up until the other workstation has
// tried its open.
Child* g_opener = nullptr;
int g_opened = -1;
int open_elsewhere_first(int (*real)(int, const char*, int, const char*), int from_dir,
                         const char* from, int to_dir, const char* to) {
  if (g_opener != nullptr && std::string(from) == "S.BTV") {
    g_opener->order(1);
    g_opened = g_opener->report();
    g_opener = nullptr;
  }
  return real(from_dir, from, to_dir, to);
}
int held_unlink(int dir, const char* name) {
  return open_elsewhere_first(
      [](int d, const char* n, int, const char*) { return ::unlinkat(d, n, 0); }, dir, name, -1,
      nullptr);
}
int held_rename(int from_dir, const char* from, int to_dir, const char* to) {
  return open_elsewhere_first(
      [](int fd, const char* f, int td, const char* t) { return ::renameat(fd, f, td, t); },
      from_dir, from, to_dir, to);
}

TEST_F(Locks, NoOpenSlipsInWhileTheFileIsDeletedOrRenamed) {
  for (const bool rename : {false, true}) {
    SCOPED_TRACE(rename ? "rename" : "delete");
    if (!platform::dos::file_exists("S.BTV")) {
      ASSERT_EQ(create("S.BTV", spec(3, 1, {{1, 2, 0}})), 0);
    }
    Child c = spawn([](int up, int down) {
      File f;
      receive(down);
      send(up, f.open("S.BTV"));
      receive(down);
    });
    g_opener = &c;
    g_opened = -1;
    platform::dos::host_calls().unlink = held_unlink;
    platform::dos::host_calls().rename = held_rename;
    const int rc =
        rename ? platform::dos::rename_file("S.BTV", "T.BTV") : platform::dos::delete_file("S.BTV");
    platform::dos::reset_host_calls();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(g_opened, 85);
    c.finish();
  }
  EXPECT_FALSE(platform::dos::file_exists("S.BTV"));
  File f;
  EXPECT_EQ(f.open("T.BTV"), 0);
}

// The lock file is a companion no DOS service shows, made by this layer
// alone: a link planted in its place (dangling, or to a file outside the
// drive) is never followed, so nothing outside the drive is created or
// locked, and the open is refused rather than run without its locks.
TEST_F(Locks, ALinkInPlaceOfTheLockFileIsNeverFollowed) {
  const fs::path outside = root_.parent_path() / (root_.filename().string() + "-outside");
  fs::remove_all(outside);
  fs::create_directories(outside);
  fs::remove(root_ / "S.BTV-lock");
  fs::create_symlink(outside / "lock", root_ / "S.BTV-lock");
  File f;
  EXPECT_NE(f.open("S.BTV"), 0);
  EXPECT_FALSE(fs::exists(outside / "lock"));
  // Nor is the DOS delete's probe of an open elsewhere taken through it.
  EXPECT_EQ(platform::dos::delete_file("S.BTV"), 0);
  EXPECT_FALSE(fs::exists(outside / "lock"));
  fs::remove_all(outside);
}

}  // namespace
}  // namespace btrieve_test
