// Tests of the one whole-file writer as every way of writing uses it
// (replace_file, update_contents, a record-manager create, a spool job):
// a program killed at each of its host calls, a writer stopped while
// another process writes and sweeps the same folder, leftovers of older
// runs, permission bits, and the folder synced after every rename.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"
#include "platform/ports/ports.h"
#include "tests/platform/btrieve/btrieve_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
namespace bt = platform::btrieve;
namespace ports = platform::ports;

// kCreateOver: a record-manager create that replaces a file whose writer
// died inside a transaction (a hot journal beside it).
enum class Way { kReplace, kUpdate, kCreate, kCreateOver, kSpool };

const char* way_name(Way w) {
  switch (w) {
    case Way::kReplace:
      return "replace";
    case Way::kUpdate:
      return "update";
    case Way::kCreate:
      return "create";
    case Way::kCreateOver:
      return "create over a file with a hot journal";
    case Way::kSpool:
      return "spool job";
  }
  return "?";
}

const std::string kOld = "old content of the file, whole";
const std::string kNew = std::string("new content\0with a NUL, longer than the old one", 47);

// The definition a create writes: a file created over another has longer
// records, so the new file is told from the old one emptied.
std::string new_definition(Way way) {
  return btrieve_test::spec(way == Way::kCreateOver ? 30 : 20, 1, {{1, 4, 0}});
}

// ---------------------------------------------------------- host calls
// Every host call of a write is a step. A child's hooks stop or kill it at
// one step, and at every step check that nothing in the folder can be read
// by others (exit 90 when something can).
const dos::HostCalls& defaults() {
  static const dos::HostCalls calls = [] {
    dos::reset_host_calls();
    return dos::host_calls();
  }();
  return calls;
}

int g_step = 0;
int g_stop_at = 0;
int g_signal = SIGKILL;
bool g_no_unnamed = false;  // O_TMPFILE refused, as on a file system without it
std::string g_folder;

void at_step() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_folder, ec)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0 && (st.st_mode & 07) != 0) std::_Exit(90);
  }
  if (++g_step == g_stop_at) ::kill(::getpid(), g_signal);
}

int hook_open(int dir, const char* path, int flags, int mode) {
  at_step();
  if (g_no_unnamed && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return defaults().open(dir, path, flags, mode);
}
long hook_write(int fd, const void* buf, unsigned long n) {
  at_step();
  return defaults().write(fd, buf, n);
}
int hook_fsync(int fd) {
  at_step();
  return defaults().fsync(fd);
}
int hook_link(int fd, const char* from, int td, const char* to, int flags) {
  at_step();
  return defaults().link(fd, from, td, to, flags);
}
int hook_rename(int fd, const char* from, int td, const char* to) {
  at_step();
  return defaults().rename(fd, from, td, to);
}
int hook_rename_noreplace(int fd, const char* from, int td, const char* to) {
  at_step();
  return defaults().rename_noreplace(fd, from, td, to);
}
int hook_unlink(int fd, const char* name) {
  at_step();
  return defaults().unlink(fd, name);
}

void install_step_hooks(const std::string& folder, int stop_at, int sig, bool no_unnamed) {
  g_step = 0;
  g_stop_at = stop_at;
  g_signal = sig;
  g_no_unnamed = no_unnamed;
  g_folder = folder;
  dos::HostCalls& c = dos::host_calls();
  c.open = hook_open;
  c.write = hook_write;
  c.fsync = hook_fsync;
  c.link = hook_link;
  c.rename = hook_rename;
  c.rename_noreplace = hook_rename_noreplace;
  c.unlink = hook_unlink;
}

std::string read_host(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_host(const fs::path& p, const std::string& bytes, mode_t mode = 0660) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(p.c_str(), mode);
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// ------------------------------------------------------------- fixture
// Drive C: with the folder C:\DATA that every write goes to; the printer
// LPT1 spools into that folder too. The umask is 007, as the README asks
// of an office.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root_);
    data_ = root_ / "c" / "DATA";
    fs::create_directories(data_);
    ASSERT_EQ(dos::set_drive_map("C=" + (root_ / "c").string()), 0);
    ::setenv("TXLPT1", ("spool:" + data_.string()).c_str(), 1);
    old_mask_ = ::umask(007);
    (void)defaults();
  }
  void TearDown() override {
    dos::close_all_files();
    bt::reset_all();
    dos::reset_host_calls();
    ::unsetenv("TXLPT1");
    ::umask(old_mask_);
    fs::remove_all(root_);
  }

  // The target as it is before the write.
  void prepare(Way way) const {
    fs::remove_all(data_);
    fs::create_directories(data_);
    if (way == Way::kReplace || way == Way::kUpdate) write_host(data_ / "TARGET", kOld);
    if (way == Way::kCreateOver) make_interrupted_file();
  }

  // NEW.BTV with one record, and a writer killed inside a transaction
  // that had already written part of it into the file: its hot journal
  // is all that makes the file whole again.
  void make_interrupted_file() const {
    ASSERT_EQ(write(Way::kCreate, "", "NEW.BTV"), 0);
    {
      btrieve_test::File f;
      ASSERT_EQ(f.open("C:\\DATA\\NEW.BTV"), 0);
      ASSERT_EQ(f.insert(std::string("OLD1") + std::string(16, 'x')), 0);
      ASSERT_EQ(f.close(), 0);
    }
    bt::reset_all();
    const std::string db_path = (data_ / "NEW.BTV").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      sqlite3* db = nullptr;
      if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) std::_Exit(1);
      // A tiny cache: the transaction's pages reach the file before it ends.
      const char* sql =
          "PRAGMA journal_mode = TRUNCATE; PRAGMA cache_size = 1; BEGIN;"
          "DELETE FROM records; CREATE TABLE junk (x);"
          "INSERT INTO junk VALUES (randomblob(300000));";
      if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::_Exit(1);
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(fs::file_size(data_ / "NEW.BTV-journal"), 0u);
  }

  // What a file holds, opened as any program opens it (which plays a hot
  // journal back): its record length, its records' first 4 bytes, and
  // "junk" when the killed transaction's table is still there.
  std::vector<std::string> records_of(const std::string& name) const {
    std::vector<std::string> out;
    {
      btrieve_test::File f;
      if (f.open("C:\\DATA\\" + name) != 0) return {"cannot open"};
      std::string stat(64, '\0');
      std::string key(64, '\0');
      out.push_back(f.op(bt::kStat, stat, key, 0) == 0
                        ? "len" + std::to_string(btrieve_test::get16(stat, 0))
                        : "no stat");
      for (const std::string& r : f.walk(0)) out.push_back(r.substr(0, 4));
      (void)f.close();
    }
    bt::reset_all();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2((data_ / name).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'junk'", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 0) {
      out.push_back("junk");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  // One write of bytes the given way: 0 or its status.
  static int write(Way way, const std::string& bytes, const std::string& name = "TARGET") {
    switch (way) {
      case Way::kReplace:
        return dos::replace_file("C:\\DATA\\" + name, bytes);
      case Way::kUpdate: {
        int rc = dos::open_file(9, "C:\\DATA\\" + name, dos::kModeBinary | 0x0300 | 0x4000, 0);
        if (rc == 0) {
          rc = dos::update_contents(9, [&](std::string& image, bool&) {
            image = bytes;
            return 0;
          });
        }
        (void)dos::close_file(9);
        return rc;
      }
      case Way::kCreate:
      case Way::kCreateOver:
        return btrieve_test::create("C:\\DATA\\" + name, new_definition(way),
                                    way == Way::kCreate ? -1 : 0);
      case Way::kSpool: {
        int h = -1;
        int rc = ports::open_device("LPT1", h);
        if (rc != 0) return rc;
        rc = ports::write_device(h, bytes);
        const int closed = ports::close_device(h);
        return rc != 0 ? rc : closed;
      }
    }
    return -1;
  }

  // True when the record-manager file opens and tells its definition.
  static bool whole_database(const std::string& name) {
    btrieve_test::File f;
    if (f.open("C:\\DATA\\" + name) != 0) return false;
    std::string stat(64, '\0');
    std::string key(64, '\0');
    const int rc = f.op(bt::kStat, stat, key, 0);
    (void)f.close();
    return rc == 0 && btrieve_test::get16(stat, 0) == 20;
  }

  // The names a write of way leaves in the folder, given what is there.
  static bool expected_name(Way way, const std::string& name, const std::set<std::string>& all) {
    switch (way) {
      case Way::kReplace:
      case Way::kUpdate:
        return name == "TARGET";
      case Way::kCreate:
      case Way::kCreateOver: {
        if (name == "NEW.BTV" || name == "NEXT.BTV") return true;
        // A lock file, an empty journal, stay with their file.
        std::string base;
        for (const std::string suffix : {"-lock", "-journal"}) {
          if (name.size() > suffix.size() &&
              name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            base = name.substr(0, name.size() - suffix.size());
        }
        return !base.empty() && all.count(base) == 1;
      }
      case Way::kSpool:
        return name.size() == 12 && name[0] == 'J' && name.substr(8) == ".LP1";
    }
    return false;
  }

  fs::path root_;
  fs::path data_;
  mode_t old_mask_ = 0;
};

// Runs one write of way in a child that stops itself with sig at step
// stop_at. Returns the child's pid (stopped or ended).
pid_t write_in_child(Way way, const std::string& folder, int stop_at, int sig, bool no_unnamed,
                     const std::string& bytes, const std::string& name) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    install_step_hooks(folder, stop_at, sig, no_unnamed);
    int rc = 0;
    switch (way) {
      case Way::kReplace:
        rc = dos::replace_file("C:\\DATA\\" + name, bytes);
        break;
      case Way::kUpdate: {
        dos::reset_host_calls();  // the open is no step of the write
        rc = dos::open_file(9, "C:\\DATA\\" + name, dos::kModeBinary | 0x0300 | 0x4000, 0);
        install_step_hooks(folder, stop_at, sig, no_unnamed);
        if (rc == 0) {
          rc = dos::update_contents(9, [&](std::string& image, bool&) {
            image = bytes;
            return 0;
          });
        }
        break;
      }
      case Way::kCreate:
      case Way::kCreateOver:
        rc = btrieve_test::create("C:\\DATA\\" + name, new_definition(way),
                                  way == Way::kCreate ? -1 : 0);
        break;
      case Way::kSpool: {
        int h = -1;
        rc = ports::open_device("LPT1", h);
        if (rc == 0) rc = ports::write_device(h, bytes);
        if (rc == 0) rc = ports::close_device(h);
        break;
      }
    }
    std::_Exit(rc == 0 ? 0 : 91);
  }
  return pid;
}

// Kills and reaps a child a failed check left stopped or running.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

struct KillCase {
  Way way;
  bool no_unnamed;  // the named temporary: a file system without O_TMPFILE
};

// A program killed at every step of every way of writing: the target is
// the old file or the whole new one, no temporary was ever readable by
// others, and once the next write to the folder has run nothing is left.
TEST_F(Writer, AProgramKilledAtAnyStepLeavesTheOldOrTheNewFileAndNothingElse) {
  const KillCase cases[] = {
      {Way::kReplace, false},    {Way::kReplace, true},    {Way::kUpdate, false},
      {Way::kUpdate, true},      {Way::kCreate, false},    {Way::kCreate, true},
      {Way::kCreateOver, false}, {Way::kCreateOver, true}, {Way::kSpool, false},
      {Way::kSpool, true},
  };
  for (const KillCase& c : cases) {
    int killed = 0;
    for (int step = 1; step < 200; ++step) {
      SCOPED_TRACE(std::string(way_name(c.way)) + (c.no_unnamed ? ", named" : ", unnamed") +
                   ", killed at step " + std::to_string(step));
      prepare(c.way);
      const pid_t pid =
          write_in_child(c.way, data_.string(), step, SIGKILL, c.no_unnamed, kNew,
                         c.way == Way::kCreate || c.way == Way::kCreateOver ? "NEW.BTV" : "TARGET");
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 90)
          << "a temporary was readable by others";
      const bool finished = WIFEXITED(status);
      if (finished) {
        ASSERT_EQ(WEXITSTATUS(status), 0);
      }
      killed += finished ? 0 : 1;

      // Old or new, and whole.
      std::string job;
      switch (c.way) {
        case Way::kReplace:
        case Way::kUpdate: {
          const std::string now = read_host(data_ / "TARGET");
          EXPECT_TRUE(now == kOld || now == kNew) << now;
          if (finished) {
            EXPECT_EQ(now, kNew);
          }
          break;
        }
        case Way::kCreate:
          if (fs::exists(data_ / "NEW.BTV")) {
            EXPECT_TRUE(whole_database("NEW.BTV"));
          } else {
            EXPECT_FALSE(finished);
          }
          break;
        case Way::kCreateOver: {
          // The old file with its one record as it was committed, or the
          // new one, empty.
          const std::vector<std::string> now = records_of("NEW.BTV");
          const std::vector<std::string> old_file = {"len20", "OLD1"};
          const std::vector<std::string> new_file = {"len30"};
          EXPECT_TRUE(now == old_file || now == new_file) << testing::PrintToString(now);
          if (finished) {
            EXPECT_EQ(now, new_file);
          }
          break;
        }
        case Way::kSpool:
          for (const std::string& n : names_in(data_)) {
            if (n[0] == 'J') {
              EXPECT_EQ(n, "J0000001.LP1");
              EXPECT_EQ(read_host(data_ / n), kNew);
            }
          }
          if (finished) {
            EXPECT_TRUE(fs::exists(data_ / "J0000001.LP1"));
          }
          break;
      }

      // The next write into the folder leaves nothing behind.
      const bool creates = c.way == Way::kCreate || c.way == Way::kCreateOver;
      ASSERT_EQ(Writer::write(c.way, "next", creates ? "NEXT.BTV" : "TARGET"), 0);
      const std::set<std::string> all = names_in(data_);
      for (const std::string& n : all) EXPECT_TRUE(expected_name(c.way, n, all)) << n;
      if (c.way == Way::kSpool) {
        // The new job comes after the one the killed program may have made.
        EXPECT_TRUE(fs::exists(
            data_ / (fs::exists(data_ / "J0000001.LP1") && read_host(data_ / "J0000001.LP1") == kNew
                         ? "J0000002.LP1"
                         : "J0000001.LP1")));
      }
      bt::reset_all();
      if (finished) break;
    }
    EXPECT_GT(killed, 2) << way_name(c.way);
  }
}

// The step at which a write has its new file under a hidden name, or holds
// the create of a record-manager file: a writer stopped there is another
// workstation in the middle of its write.
struct StopCase {
  Way way;
  bool no_unnamed;
  int stop_at;       // the step
  const char* held;  // what the stopped writer has in the folder
  unsigned mode;     // its bits: 0600 while written, the target's (never others') once whole
};

// A writer stopped in the middle of its write while another process writes
// into the same folder and sweeps it: the sweep leaves the stopped
// writer's files alone, and when it goes on its file is whole and in place.
TEST_F(Writer, TheSweepNeverTakesAFileAnotherWorkstationIsWriting) {
  const StopCase cases[] = {
      {Way::kReplace, true, 3, ".tx-write-", 0600},   // named temporary, at its first write
      {Way::kReplace, false, 5, ".tx-write-", 0660},  // unnamed, linked under a hidden name
      {Way::kUpdate, true, 4, ".tx-write-", 0660},    // named temporary, at its sync
      {Way::kCreate, false, 2, "NEW.BTV-lock", 0},    // a create under way (lock file held)
      {Way::kSpool, true, 3, ".tx-write-", 0600},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(std::string(way_name(c.way)) + ", stopped at step " + std::to_string(c.stop_at));
    prepare(c.way);
    const std::string name = c.way == Way::kCreate ? "NEW.BTV" : "TARGET";
    const pid_t pid =
        write_in_child(c.way, data_.string(), c.stop_at, SIGSTOP, c.no_unnamed, kNew, name);
    ChildGuard guard{pid};
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    auto held = [&] {
      for (const std::string& n : names_in(data_)) {
        if (n.rfind(c.held, 0) == 0) return n;
      }
      return std::string();
    };
    const std::string before = held();
    ASSERT_FALSE(before.empty());
    if (c.mode != 0) {
      EXPECT_EQ(mode_of(data_ / before), c.mode);
    }

    // The other workstation writes another file into the folder, and
    // sweeps it once more on its own.
    if (c.way == Way::kCreate) {
      ASSERT_EQ(write(Way::kCreate, "", "OTHER.BTV"), 0);
    } else if (c.way == Way::kSpool) {
      ASSERT_EQ(write(Way::kSpool, "other job"), 0);
    } else {
      ASSERT_EQ(write(Way::kReplace, "other", "OTHER"), 0);
    }
    dos::sweep_folder(data_.string(), data_.string());
    EXPECT_EQ(held(), before);

    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    guard.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    switch (c.way) {
      case Way::kReplace:
      case Way::kUpdate:
        EXPECT_EQ(read_host(data_ / "TARGET"), kNew);
        break;
      case Way::kCreate:
      case Way::kCreateOver:
        EXPECT_TRUE(whole_database("NEW.BTV"));
        EXPECT_TRUE(whole_database("OTHER.BTV"));
        break;
      case Way::kSpool:
        EXPECT_EQ(read_host(data_ / "J0000001.LP1"), "other job");
        EXPECT_EQ(read_host(data_ / "J0000002.LP1"), kNew);
        break;
    }
    for (const std::string& n : names_in(data_)) EXPECT_NE(n[0], '.') << n;
    bt::reset_all();
  }
}

// A folder removed and made again while the program runs (another
// workstation cleared it) is written into afresh: the new file is in the
// folder that has the name, not lost with the removed one.
TEST_F(Writer, AFolderRemovedAndMadeAgainIsWrittenAfresh) {
  for (const Way way : {Way::kReplace, Way::kUpdate, Way::kCreate, Way::kSpool}) {
    SCOPED_TRACE(way_name(way));
    const std::string name = way == Way::kCreate ? "NEW.BTV" : "TARGET";
    prepare(way);
    ASSERT_EQ(write(way, kOld, name), 0);
    bt::reset_all();
    prepare(way);  // the folder removed and made again
    ASSERT_EQ(write(way, kNew, name), 0);
    switch (way) {
      case Way::kCreate:
        EXPECT_TRUE(whole_database(name));
        break;
      case Way::kSpool:
        EXPECT_EQ(read_host(data_ / "J0000001.LP1"), kNew);
        break;
      default:
        EXPECT_EQ(read_host(data_ / name), kNew);
        break;
    }
    bt::reset_all();
  }
}

// Leftovers of programs killed under the former naming (the spool's
// ".J<pid>-<n>.tmp", a create's ".tx-create-<pid>-<n>", a replace's
// ".tx-replace-<pid>-<n>", all with this process's number) block no print
// and no create, and the next write into their folder removes them, with
// the companions of a file that is gone; a hidden name that is a second
// name of a live file goes without touching the file.
TEST_F(Writer, LeftoversOfKilledProgramsBlockNothingAndAreSwept) {
  const std::string pid = std::to_string(::getpid());
  for (int n = 1; n <= 300; ++n) {
    write_host(data_ / (".J" + pid + "-" + std::to_string(n) + ".tmp"), "half a job");
    write_host(data_ / (".tx-create-" + pid + "-" + std::to_string(n)), "half a file");
    write_host(data_ / (".tx-replace-" + pid + "-" + std::to_string(n)), "half a file");
  }
  write_host(data_ / "GONE.BTV-lock", "");
  write_host(data_ / "GONE.BTV-journal", "a journal of a file that is gone");
  ASSERT_EQ(write(Way::kCreate, "", "LIVE.BTV"), 0);
  ASSERT_EQ(::link((data_ / "LIVE.BTV").c_str(), (data_ / (".tx-create-" + pid + "-0")).c_str()),
            0);

  EXPECT_EQ(write(Way::kSpool, "a job"), 0);
  EXPECT_EQ(read_host(data_ / "J0000001.LP1"), "a job");
  EXPECT_EQ(write(Way::kCreate, "", "NEW.BTV"), 0);
  EXPECT_TRUE(whole_database("NEW.BTV"));
  EXPECT_TRUE(whole_database("LIVE.BTV"));
  struct stat st {};
  ASSERT_EQ(::stat((data_ / "LIVE.BTV").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);  // its second name is gone
  const std::set<std::string> expected = {"J0000001.LP1", "LIVE.BTV", "LIVE.BTV-lock", "NEW.BTV",
                                          "NEW.BTV-lock"};
  EXPECT_EQ(names_in(data_), expected);
}

// A leftover whose lock another process holds (a lock file of a file that
// is gone, while that process is creating it) stays.
TEST_F(Writer, ACompanionSomeoneHoldsIsNoLeftover) {
  write_host(data_ / "GONE.BTV-lock", "");
  int ready[2] = {-1, -1};
  int done[2] = {-1, -1};
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open((data_ / "GONE.BTV-lock").c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 4;
    fl.l_len = 1;
    const char ok = ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c = 0;
    (void)!::read(done[0], &c, 1);
    std::_Exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(write(Way::kReplace, "x", "OTHER"), 0);
  EXPECT_TRUE(fs::exists(data_ / "GONE.BTV-lock"));
  (void)!::write(done[1], "x", 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(write(Way::kReplace, "y", "OTHER"), 0);
  EXPECT_FALSE(fs::exists(data_ / "GONE.BTV-lock"));
  for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// True once /proc/locks shows a lock request waiting on the inode.
bool lock_waiting_on(ino_t ino) {
  std::ifstream locks("/proc/locks");
  const std::string tail = ":" + std::to_string(ino) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> ") != std::string::npos && line.find(tail) != std::string::npos) return true;
  }
  return false;
}

// A sweep takes the lock file of a file that is gone while holding the
// create byte; a create of that file that waited for the byte meanwhile
// then holds a lock file that no longer has the name, and must take the
// one that has it: else its file would be made and opened with no lock
// file in common with the other workstations.
TEST_F(Writer, ACreateThatWaitedForASweepHoldsTheLockFileOfItsName) {
  const fs::path lock = data_ / "GONE.BTV-lock";
  write_host(lock, "the orphan");  // told from a lock file made afresh
  struct stat before {};
  ASSERT_EQ(::stat(lock.c_str(), &before), 0);
  int ready[2] = {-1, -1};
  int go[2] = {-1, -1};
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  // The sweep, stopped between its lock and its unlink.
  const pid_t sweeper = ::fork();
  if (sweeper == 0) {
    const int fd = ::open(lock.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 4;
    fl.l_len = 1;
    const char ok = ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c = 0;
    (void)!::read(go[0], &c, 1);
    ::unlink(lock.c_str());
    std::_Exit(0);
  }
  ChildGuard sweep_guard{sweeper};
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  const pid_t creator = ::fork();
  if (creator == 0) {
    std::_Exit(write(Way::kCreate, "", "GONE.BTV") == 0 ? 0 : 1);
  }
  ChildGuard create_guard{creator};
  // Until the create waits for the byte (a bounded wait for a state).
  bool waiting = false;
  for (int i = 0; i < 10000 && !waiting; ++i) {
    waiting = lock_waiting_on(before.st_ino);
    if (!waiting) ::usleep(1000);
  }
  ASSERT_TRUE(waiting);
  (void)!::write(go[1], "x", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(sweeper, &status, 0), sweeper);
  sweep_guard.pid = -1;
  ASSERT_EQ(::waitpid(creator, &status, 0), creator);
  create_guard.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(lock));  // the create held the lock file of that name
  EXPECT_EQ(read_host(lock), "");
  EXPECT_TRUE(whole_database("GONE.BTV"));
  for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

// Files with taxpayer numbers or passwords are owner and group only; a
// replace keeps the bits of the file it replaces, COPY its source's.
TEST_F(Writer, NewFilesAreOwnerAndGroupOnlyAndReplacesKeepTheirBits) {
  // New files, each way (umask 007).
  ASSERT_EQ(write(Way::kReplace, "control record", "PTFDSC01"), 0);
  EXPECT_EQ(mode_of(data_ / "PTFDSC01"), 0660u);
  ASSERT_EQ(write(Way::kCreate, "", "BE_CM.BTV"), 0);
  EXPECT_EQ(mode_of(data_ / "BE_CM.BTV"), 0660u);
  ASSERT_EQ(write(Way::kSpool, "report"), 0);
  EXPECT_EQ(mode_of(data_ / "J0000001.LP1"), 0660u);
  ASSERT_EQ(dos::open_file(3, "C:\\DATA\\WKOUTP01.P1", dos::kModeOutput, 0), 0);
  ASSERT_EQ(dos::print_text(3, "a printed report", true), 0);
  ASSERT_EQ(dos::close_file(3), 0);
  EXPECT_EQ(mode_of(data_ / "WKOUTP01.P1"), 0660u);
  ::umask(027);
  ASSERT_EQ(write(Way::kReplace, "x", "MASKED"), 0);
  EXPECT_EQ(mode_of(data_ / "MASKED"), 0640u);  // the umask takes more away
  ::umask(007);

  // A replace keeps the bits, whatever they are, each way.
  struct Kept {
    Way way;
    const char* name;
    mode_t mode;
  };
  for (const Kept& k : {Kept{Way::kReplace, "A", 0640}, Kept{Way::kReplace, "B", 0604},
                        Kept{Way::kUpdate, "C", 0600}, Kept{Way::kUpdate, "D", 0664}}) {
    write_host(data_ / k.name, kOld, k.mode);
    ASSERT_EQ(write(k.way, kNew, k.name), 0) << k.name;
    EXPECT_EQ(mode_of(data_ / k.name), static_cast<unsigned>(k.mode)) << k.name;
    EXPECT_EQ(read_host(data_ / k.name), kNew) << k.name;
  }
  ASSERT_EQ(::chmod((data_ / "BE_CM.BTV").c_str(), 0600), 0);
  ASSERT_EQ(btrieve_test::create("C:\\DATA\\BE_CM.BTV", btrieve_test::spec(20, 1, {{1, 4, 0}})),
            0);  // created again over the file
  EXPECT_EQ(mode_of(data_ / "BE_CM.BTV"), 0600u);

  // COPY gives the copy its source's bits, new or over a file.
  write_host(data_ / "SECRET", "passwords", 0600);
  write_host(data_ / "OPEN", "old", 0666);
  ASSERT_EQ(dos::copy_command("COPY C:\\DATA\\SECRET C:\\DATA\\COPY1"), 0);
  EXPECT_EQ(mode_of(data_ / "COPY1"), 0600u);
  ASSERT_EQ(dos::copy_command("COPY C:\\DATA\\SECRET C:\\DATA\\OPEN"), 0);
  EXPECT_EQ(mode_of(data_ / "OPEN"), 0600u);
  EXPECT_EQ(read_host(data_ / "OPEN"), "passwords");
}

// ---------------------------------------------------- syncs and renames
std::vector<std::string> g_calls;
std::string g_dir_seen;

std::string what(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "?";
  return S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file";
}
int log_fsync(int fd) {
  g_calls.push_back(what(fd));
  return defaults().fsync(fd);
}
int log_link(int fd, const char* from, int td, const char* to, int flags) {
  g_calls.push_back(std::string("link ") + (to[0] == '.' ? "hidden" : "name"));
  return defaults().link(fd, from, td, to, flags);
}
int log_rename(int fd, const char* from, int td, const char* to) {
  g_calls.push_back("rename");
  return defaults().rename(fd, from, td, to);
}
int log_rename_noreplace(int fd, const char* from, int td, const char* to) {
  g_calls.push_back("rename");
  return defaults().rename_noreplace(fd, from, td, to);
}
int refuse_unnamed(int dir, const char* path, int flags, int mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return defaults().open(dir, path, flags, mode);
}

// Every way of writing syncs the file before it takes its name and the
// folder after: a power cut after a reported success cannot bring the old
// content (old passwords) back.
TEST_F(Writer, TheFileAndThenItsFolderAreSyncedAroundEveryRename) {
  write_host(data_ / "SOURCE", "copied");
  struct SyncCase {
    const char* name;
    std::function<int()> write;
  };
  const SyncCase cases[] = {
      {"replace", [] { return dos::replace_file("C:\\DATA\\CTL", "x"); }},
      {"update", [] { return write(Way::kUpdate, "y", "CTL"); }},
      {"replace_contents",
       [] {
         int rc = dos::open_file(4, "C:\\DATA\\CTL", dos::kModeBinary | 0x0300, 0);
         if (rc == 0) rc = dos::replace_contents(4, "z");
         (void)dos::close_file(4);
         return rc;
       }},
      {"copy", [] { return dos::copy_command("COPY C:\\DATA\\SOURCE C:\\DATA\\CTL"); }},
      {"create", [] { return write(Way::kCreate, "", "NEW.BTV"); }},
      {"spool job", [] { return write(Way::kSpool, "job"); }},
  };
  for (const bool unnamed : {true, false}) {
    for (const SyncCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (unnamed ? ", unnamed" : ", named"));
      fs::remove(data_ / "NEW.BTV");
      g_calls.clear();
      dos::HostCalls& h = dos::host_calls();
      if (!unnamed) h.open = refuse_unnamed;
      h.fsync = log_fsync;
      h.link = log_link;
      h.rename = log_rename;
      h.rename_noreplace = log_rename_noreplace;
      ASSERT_EQ(c.write(), 0);
      dos::reset_host_calls();
      ASSERT_GE(g_calls.size(), 3u);
      EXPECT_EQ(g_calls.front(), "fsync file");
      EXPECT_EQ(g_calls.back(), "fsync folder");
      const std::string placing = g_calls[g_calls.size() - 2];
      EXPECT_TRUE(placing == "rename" || placing == "link name") << placing;
    }
  }
}

}  // namespace
