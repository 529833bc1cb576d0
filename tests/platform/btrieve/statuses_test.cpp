// statuses_test.cpp: the statuses the record manager answers, one line
// per cause, on a small open file; then the open modes and the read-only
// rule, the setting that switches the record manager off, and position
// blocks handed on from an earlier program.
#include <sys/wait.h>

#include <fstream>
#include <functional>

#include "btrieve_test_support.h"

namespace btrieve_test {
namespace {

class Statuses : public Drive {
 public:
  void SetUp() override {
    Drive::SetUp();
    // Records of 3 bytes: key 0 over bytes 1-2 (unique), key 1 byte 3.
    ASSERT_EQ(create("S.BTV", spec(3, 2, {{1, 2, 0}, {3, 1, kDup}})), 0);
    ASSERT_EQ(f_.open("S.BTV"), 0);
    ASSERT_EQ(f_.insert("AA1"), 0);
    ASSERT_EQ(f_.insert("BB2"), 0);
  }
  int get(int op, std::string key, int key_no) {
    std::string r;
    return f_.get(op, key, key_no, r);
  }
  File f_;
};

TEST_F(Statuses, EachCauseHasItsStatus) {
  struct Case {
    const char* cause;
    std::function<int(Statuses&)> run;
    int status;
  };
  const Case cases[] = {
      {"unknown operation", [](Statuses& t) { return t.get(99, "AA", 0); }, 1},
      {"lock bias on insert", [](Statuses& t) { return t.get(bt::kInsert + 200, "AA", 0); }, 1},
      {"key-only step", [](Statuses& t) { return t.get(bt::kStepNext + 50, "AA", 0); }, 1},
      {"never opened",
       [](Statuses&) {
         File g;
         std::string r, k = "AA";
         return g.get(bt::kGetEqual, k, 0, r);
       },
       3},
      {"garbage position block",
       [](Statuses&) {
         File g;
         g.pos.assign(bt::kPosBlockBytes, '\xA5');
         g.pos.replace(0, 4, "TXBT");
         std::string r, k = "AA";
         return g.get(bt::kGetFirst, k, 0, r);
       },
       3},
      {"closed",
       [](Statuses&) {
         File g;
         g.open("S.BTV");
         g.close();
         std::string r, k = "AA";
         return g.get(bt::kGetFirst, k, 0, r);
       },
       3},
      {"get equal misses", [](Statuses& t) { return t.get(bt::kGetEqual, "AB", 0); }, 4},
      {"duplicate on insert", [](Statuses& t) { return t.f_.insert("AA3"); }, 5},
      {"key number too high", [](Statuses& t) { return t.get(bt::kGetFirst, "AA", 2); }, 6},
      {"negative key number", [](Statuses& t) { return t.get(bt::kGetFirst, "AA", -1); }, 6},
      {"next on another key",
       [](Statuses& t) {
         t.get(bt::kGetFirst, "AA", 0);
         return t.get(bt::kGetNext, "AA", 1);
       },
       7},
      {"next without a position",
       [](Statuses&) {
         File g;
         g.open("S.BTV");
         std::string r, k = "AA";
         return g.get(bt::kGetNext, k, 0, r);
       },
       8},
      {"update without a position",
       [](Statuses&) {
         File g;
         g.open("S.BTV");
         std::string r = "AA9", k = "AA";
         return g.op(bt::kUpdate, r, k, 0);
       },
       8},
      {"past the end",
       [](Statuses& t) {
         t.get(bt::kGetLast, "AA", 0);
         return t.get(bt::kGetNext, "AA", 0);
       },
       9},
      {"open of a missing file", [](Statuses&) { return File().open("NONE.BTV"); }, 12},
      {"open on a missing directory", [](Statuses&) { return File().open("X\\S.BTV"); }, 12},
      {"open of a plain DOS file",
       [](Statuses& t) {
         std::ofstream(t.root_ / "PLAIN.DAT") << "not a record-manager file\r\n";
         return File().open("PLAIN.DAT");
       },
       30},
      {"open of a bad name", [](Statuses&) { return File().open("A*.BTV"); }, 11},
      {"key buffer shorter than the key", [](Statuses& t) { return t.get(bt::kGetFirst, "A", 0); },
       21},
      {"address not a record",
       [](Statuses& t) {
         std::string r = std::string("\x09\0\0\0", 4) + "xx", k = "AA";
         return t.f_.op(bt::kGetDirect, r, k, 0);
       },
       43},
      {"create over an existing file, key -1",
       [](Statuses&) {
         return create("S.BTV", spec(3, 1, {{1, 2, 0}}), -1);
       },
       59},
      {"create over a file held open",
       [](Statuses&) {
         return create("S.BTV", spec(3, 1, {{1, 2, 0}}));
       },
       85},
      {"creation block with a key past the record",
       [](Statuses&) {
         return create("T.BTV", spec(3, 1, {{3, 2, 0}}));
       },
       27},
      {"creation block with a bad integer length",
       [](Statuses&) {
         return create("T.BTV", spec(3, 1, {{1, 3, 0, kInteger}}));
       },
       29},
      {"creation block shorter than its keys",
       [](Statuses&) {
         return create("T.BTV", spec(3, 2, {{1, 2, 0}}));
       },
       22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    EXPECT_EQ(c.run(*this), c.status);
  }
}

TEST_F(Statuses, ShortPositionBlockAnswers23) {
  std::string pos(bt::kPosBlockBytes - 1, ' ');
  std::string key = "S.BTV ";
  uint16_t len = 0;
  EXPECT_EQ(bt::call(bt::kOpen, pos, nullptr, len, key, 0), 23);
}

TEST_F(Statuses, ReadOnlyFileOpensOnlyReadOnly) {
  ASSERT_EQ(f_.close(), 0);
  ASSERT_EQ(platform::dos::set_attr("S.BTV", platform::dos::kAttrReadOnly), 0);
  for (const int mode : {0, -1, -3, -4}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(File().open("S.BTV", mode), 94);
  }
  File ro;
  ASSERT_EQ(ro.open("S.BTV", -2), 0);
  std::string r, key = "BB";
  ASSERT_EQ(ro.get(bt::kGetEqual, key, 0, r), 0);
  EXPECT_EQ(r, "BB2");
  EXPECT_EQ(ro.insert("CC3"), 46);  // a read-only open writes nothing
  std::string upd = "BB5";
  EXPECT_EQ(ro.op(bt::kUpdate, upd, key, 0), 46);
  EXPECT_EQ(create("S.BTV", spec(3, 1, {{1, 2, 0}})), 94);
}

TEST_F(Statuses, EveryOpenModeReadsAndWrites) {
  // 0 normal, -1 accelerated, -3 verify; the mode is the key number's low byte.
  const int modes[] = {0, -1, -3, 0xFF};
  char code = 'C';
  for (const int mode : modes) {
    SCOPED_TRACE(mode);
    File g;
    ASSERT_EQ(g.open("S.BTV", mode), 0);
    ASSERT_EQ(g.insert(std::string(2, code++) + "x"), 0);
    ASSERT_EQ(g.close(), 0);
  }
  EXPECT_EQ(File().open("S.BTV", -4), 85);  // f_ holds it open
  ASSERT_EQ(f_.close(), 0);
  File ex;
  ASSERT_EQ(ex.open("S.BTV", -4), 0);
  EXPECT_EQ(File().open("S.BTV", 0), 85);  // exclusive: every other open is refused
  EXPECT_EQ(File().open("S.BTV", -2), 85);
  ASSERT_EQ(ex.close(), 0);
  File ro;
  ASSERT_EQ(ro.open("S.BTV", -2), 0);
  using V = std::vector<std::string>;
  EXPECT_EQ(ro.walk(0), (V{"AA1", "BB2", "CCx", "DDx", "EEx", "FFx"}));
}

TEST_F(Statuses, SwitchedOffAnswers20) {
  ::setenv("TXBTRIEVE", "off", 1);
  EXPECT_EQ(get(bt::kGetFirst, "AA", 0), 20);
  EXPECT_EQ(File().open("S.BTV"), 20);
  ::unsetenv("TXBTRIEVE");
  EXPECT_EQ(get(bt::kGetFirst, "AA", 0), 0);
}

TEST_F(Statuses, ResetClosesEveryFile) {
  File g;
  ASSERT_EQ(g.open("S.BTV"), 0);
  std::string pos(bt::kPosBlockBytes, ' ');
  std::string key;
  uint16_t len = 0;
  ASSERT_EQ(bt::call(bt::kReset, pos, nullptr, len, key, 0), 0);
  EXPECT_EQ(get(bt::kGetFirst, "AA", 0), 3);
  std::string r, k = "AA";
  EXPECT_EQ(g.get(bt::kGetFirst, k, 0, r), 3);
  EXPECT_EQ(File().open("S.BTV", -4), 0);  // nothing holds it any more
}

// A transfer of control replaces the program but keeps the process id, and
// the shared block hands the old program's position blocks on. Such a block
// names no file of the new program, not even the one that took the same
// place in its table. A child runs this test program twice: the first run
// keeps the block of its first open, the second (the same process, a fresh
// record manager) makes its own first open and then tries the old block.
TEST_F(Statuses, PositionBlockOfAnEarlierProgramNamesNoFile) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=Statuses.PositionBlockOfAnEarlierProgramNamesNoFile";
  auto run_again = [&](const char* stage) {
    ::setenv("TXBT_TEST_STAGE", stage, 1);
    ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(100);
  };
  const char* stage = std::getenv("TXBT_TEST_STAGE");
  if (stage == nullptr) {
    const pid_t pid = ::fork();
    if (pid == 0) run_again("1");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);  // file not open
    return;
  }
  if (std::string(stage) == "1") {
    std::string bytes;  // the block as decimal byte values, each ended by ","
    for (const char c : f_.pos) bytes += std::to_string(static_cast<uint8_t>(c)) + ",";
    ::setenv("TXBT_TEST_BLOCK", bytes.c_str(), 1);
    run_again("2");
  }
  File old;
  old.pos.clear();
  for (const char* p = std::getenv("TXBT_TEST_BLOCK"); p != nullptr && *p != '\0';) {
    char* end = nullptr;
    old.pos += static_cast<char>(std::strtol(p, &end, 10));
    p = end + 1;
  }
  std::string r, k = "AA";
  ::_exit(old.get(bt::kGetFirst, k, 0, r));
}

}  // namespace
}  // namespace btrieve_test
