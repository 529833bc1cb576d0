// load_test.cpp: one file under load from several workstations (forked
// processes): a busy database answers 85 and nothing else, a process that
// writes in a loop shuts no other out, a long read transaction elsewhere
// costs a bounded time, and wait locks that cross come back.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "btrieve_test_support.h"
#include "processes.h"

namespace btrieve_test {
namespace {

double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Records of 8 bytes, key 0 over bytes 1-6 (unique).
std::string rec(char tag, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%05d%c%c", tag, n % 100000, tag, tag);
  return std::string(buf, 8);
}

class Load : public Drive {
 protected:
  void SetUp() override {
    Drive::SetUp();
    ASSERT_EQ(create("L.BTV", spec(8, 1, {{1, 6, 0}})), 0);
    File f;
    ASSERT_EQ(f.open("L.BTV"), 0);
    for (int n = 0; n < 20; ++n) ASSERT_EQ(f.insert(rec('K', n)), 0);
    ASSERT_EQ(f.close(), 0);
  }
  // A workstation that inserts in a loop, as fast as it can, until it is
  // told to stop; it reports 0 once its first record is in, then the
  // number of records it wrote.
  static Child looping_writer(char tag) {
    return spawn([tag](int up, int down) {
      File f;
      if (f.open("L.BTV") != 0) return send(up, -1);
      int written = 0;
      for (int n = 0; !order_waiting(down); ++n) {
        if (f.insert(rec(tag, n)) == 0 && ++written == 1) send(up, 0);
      }
      send(up, written);
    });
  }
  static int get_equal(File& f, const std::string& code, std::string* out = nullptr, int op = 5) {
    std::string key = code;
    std::string r;
    const int rc = f.get(op, key, 0, r);
    if (out != nullptr) *out = r;
    return rc;
  }
};

TEST_F(Load, ABusyDatabaseAnswersFileLockedAndNothingElse) {
  Child w = looping_writer('W');
  ASSERT_EQ(w.report(), 0);
  std::multiset<int> opens, steps, nexts;
  for (int i = 0; i < 60; ++i) {
    File f;
    const int rc = f.open("L.BTV");
    opens.insert(rc);
    if (rc != 0) continue;
    std::string key(6, '\0');
    std::string r;
    const int stepped = f.get(bt::kStepNext, key, 0, r);
    steps.insert(stepped);
    if (stepped == 0) {
      nexts.insert(f.get(bt::kGetNext, key, 0, r));
      nexts.insert(f.get(bt::kGetPrevious, key, 0, r));
    }
    EXPECT_EQ(f.close(), 0);
  }
  w.order(1);
  EXPECT_GT(w.report(), 0);
  w.finish();
  for (const int rc : opens) EXPECT_TRUE(rc == 0 || rc == 85) << "open answered " << rc;
  for (const int rc : steps) EXPECT_TRUE(rc == 0 || rc == 85) << "step answered " << rc;
  for (const int rc : nexts) {
    EXPECT_TRUE(rc == 0 || rc == 9 || rc == 85) << "next or previous answered " << rc;
  }
}

TEST_F(Load, AWriterInALoopShutsNoOtherWorkstationOut) {
  Child w = looping_writer('W');
  ASSERT_EQ(w.report(), 0);
  File f;
  ASSERT_EQ(f.open("L.BTV"), 0);
  // Another workstation inserts one record and reads one every 50 ms.
  int inserted = 0, read = 0;
  for (int n = 0; n < 20; ++n) {
    const int wrote = f.insert(rec('X', n));
    EXPECT_EQ(wrote, 0) << "insert " << n;
    inserted += wrote == 0 ? 1 : 0;
    std::string r;
    const int got = get_equal(f, rec('K', n).substr(0, 6), &r);
    EXPECT_EQ(got, 0) << "read " << n;
    read += got == 0 && r == rec('K', n) ? 1 : 0;
    ::usleep(50 * 1000);
  }
  w.order(1);
  EXPECT_GT(w.report(), 0);
  w.finish();
  EXPECT_EQ(inserted, 20);
  EXPECT_EQ(read, 20);
  std::string r;
  EXPECT_EQ(get_equal(f, rec('X', 19).substr(0, 6), &r), 0);
}

// Four workstations insert in a loop, so that the turn is nearly always
// taken or waited for; a reader among them still gets every read answered (none runs
// out of its bounded wait into 85) and right.
TEST_F(Load, ReadsGetThroughWhileWritersAreContinuous) {
  std::vector<Child> writers;
  for (const char tag : {'A', 'B', 'C', 'D'}) writers.push_back(looping_writer(tag));
  for (const Child& w : writers) ASSERT_EQ(w.report(), 0);
  File f;
  ASSERT_EQ(f.open("L.BTV"), 0);
  for (int n = 0; n < 200; ++n) {
    std::string r;
    EXPECT_EQ(get_equal(f, rec('K', n % 20).substr(0, 6), &r), 0) << "read " << n;
    EXPECT_EQ(r, rec('K', n % 20)) << "read " << n;
  }
  for (const Child& w : writers) w.order(1);
  for (Child& w : writers) {
    EXPECT_GT(w.report(), 0);
    w.finish();
  }
}

// Another workstation creates the file anew, over and over, while this one
// opens it, inserts and reads the record back through a second open. A
// create may replace the file only while no open has it: one that came
// between the create's check and its rename went on writing to the file
// that was replaced, so an insert that answered 0 was lost.
TEST_F(Load, ACreateNeverReplacesAFileThatIsOpen) {
  const std::string block = spec(8, 1, {{1, 6, 0}});
  Child creator = spawn([block](int up, int down) {
    int created = 0;
    while (!order_waiting(down)) created += create("L.BTV", block) == 0 ? 1 : 0;
    send(up, created);
  });
  int checked = 0;
  for (int n = 0; n < 20000 && checked < 300; ++n) {
    File writer, reader;
    if (writer.open("L.BTV") != 0) continue;
    if (writer.insert(rec('A', n)) == 0 && reader.open("L.BTV") == 0) {
      ++checked;
      std::string r;
      EXPECT_EQ(get_equal(reader, rec('A', n).substr(0, 6), &r), 0) << "round " << n;
      EXPECT_EQ(reader.close(), 0);
    }
    EXPECT_EQ(writer.close(), 0);
  }
  creator.order(1);
  EXPECT_GE(creator.report(), 0);
  creator.finish();
}

// `sqlite3 -readonly` with BEGIN and a read: a shared lock that stays.
Child shell_reader(const std::string& host_path) {
  return spawn([host_path](int up, int down) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return send(up, -1);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execlp("sqlite3", "sqlite3", "-readonly", host_path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const std::string sql = "BEGIN;\nSELECT count(*) FROM records;\n";
    (void)!::write(in[1], sql.data(), sql.size());
    char c = 0;
    const bool answered = ::read(out[0], &c, 1) == 1;  // the count: the lock is held
    send(up, answered ? 0 : -1);
    receive(down);
    ::close(in[1]);  // end of input: the shell ends, and its transaction
    ::waitpid(pid, nullptr, 0);
    send(up, 0);
  });
}

TEST_F(Load, ALongReadTransactionElsewhereCostsTheWrappersCallsAboutASecond) {
  File f;
  ASSERT_EQ(f.open("L.BTV"), 0);
  Child shell = shell_reader((root_ / "L.BTV").string());
  ASSERT_EQ(shell.report(), 0) << "sqlite3 did not start";
  // The wrapper's repeat on a locked file: 100 calls with no pause. Before,
  // each call waited a second; the loop stops early once that is plain.
  const double start = now_s();
  int calls = 0;
  int rc = 85;
  while (rc == 85 && calls < 100 && now_s() - start < 30) {
    rc = f.insert(rec('S', 1));
    ++calls;
  }
  const double took = now_s() - start;
  EXPECT_EQ(rc, 85);
  EXPECT_EQ(calls, 100);
  EXPECT_LT(took, 20.0) << "100 calls took " << took << " s";
  std::string r;
  EXPECT_EQ(get_equal(f, rec('K', 3).substr(0, 6), &r), 0) << "reading goes on meanwhile";
  shell.order(1);
  ASSERT_EQ(shell.report(), 0);
  shell.finish();
  EXPECT_EQ(f.insert(rec('S', 1)), 0);
}

// Two workstations each hold a record lock and then ask, with wait, for
// the record the other holds. Each reports the status of its wait.
TEST_F(Load, CrossingWaitLocksComeBack) {
  // One open each: a locked read gives up the lock it held before it
  // waits, so both waits are granted.
  auto one_open = [](const std::string& mine, const std::string& theirs) {
    return spawn([mine, theirs](int up, int down) {
      File f;
      if (f.open("L.BTV") != 0) return send(up, -1);
      send(up, get_equal(f, mine, nullptr, bt::kGetEqual + 200));
      receive(down);
      send(up, get_equal(f, theirs, nullptr, bt::kGetEqual + 100));
      receive(down);
    });
  };
  {
    Child a = one_open("K00001", "K00002");
    Child b = one_open("K00002", "K00001");
    ASSERT_EQ(a.report(), 0);
    ASSERT_EQ(b.report(), 0);
    a.order(1);
    b.order(1);
    const int ra = a.report_within(120);
    const int rb = b.report_within(120);
    a.kill();
    b.kill();
    EXPECT_EQ(ra, 0);
    EXPECT_EQ(rb, 0);
  }
  // Two opens each, one per file: each waits while it holds a lock through
  // its other open, so a cycle is possible and the waits are bounded.
  ASSERT_EQ(create("M.BTV", spec(8, 1, {{1, 6, 0}})), 0);
  {
    File m;
    ASSERT_EQ(m.open("M.BTV"), 0);
    ASSERT_EQ(m.insert(rec('K', 1)), 0);
  }
  auto two_opens = [](const char* held_in, const char* waited_in) {
    return spawn([held_in, waited_in](int up, int down) {
      File held, waited;
      if (held.open(held_in) != 0 || waited.open(waited_in) != 0) return send(up, -1);
      send(up, get_equal(held, "K00001", nullptr, bt::kGetEqual + 200));
      receive(down);
      send(up, get_equal(waited, "K00001", nullptr, bt::kGetEqual + 100));
      receive(down);
    });
  };
  Child a = two_opens("L.BTV", "M.BTV");
  Child b = two_opens("M.BTV", "L.BTV");
  ASSERT_EQ(a.report(), 0);
  ASSERT_EQ(b.report(), 0);
  a.order(1);
  b.order(1);
  const int ra = a.report_within(120);
  const int rb = b.report_within(120);
  a.kill();
  b.kill();
  EXPECT_EQ(ra, 84);
  EXPECT_EQ(rb, 84);
}

}  // namespace
}  // namespace btrieve_test
