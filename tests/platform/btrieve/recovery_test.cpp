// recovery_test.cpp: files in a bad state and calls that must change
// nothing: an impossible file definition (answered 30, nothing left held),
// a writer that died inside a transaction (a read-only open rolls its
// journal back, at its open or at a read; the DOS file services refuse the
// file until then, but not for a journal SQLite ignores), key buffers too
// short for the key a write returns, and the key number cut to its low byte.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "btrieve_test_support.h"
#include "processes.h"

namespace btrieve_test {
namespace {

int sql(const fs::path& file, const std::string& text) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open(file.c_str(), &db);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc;
}

size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

const std::string kLargeTransaction =
    "PRAGMA cache_size = 10; BEGIN; WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
    "FROM c WHERE n < 3000) INSERT INTO records (rec, k0, k1) SELECT randomblob(1000), "
    "CAST(printf('Z%07d', n) AS BLOB), X'31' FROM c;";

class Recovery : public Drive {
 protected:
  void SetUp() override {
    Drive::SetUp();
    // Records of 3 bytes: key 0 over bytes 1-2 (unique), key 1 byte 3.
    ASSERT_EQ(create("S.BTV", spec(3, 2, {{1, 2, 0}, {3, 1, kDup | kMod}})), 0);
    File f;
    ASSERT_EQ(f.open("S.BTV"), 0);
    ASSERT_EQ(f.insert("AA1"), 0);
    ASSERT_EQ(f.insert("BB2"), 0);
    ASSERT_EQ(f.close(), 0);
  }
  fs::path file() const { return root_ / "S.BTV"; }
  // A writer that begins a large transaction, so that pages reach the file
  // before the commit, and dies without ending it: its journal stays hot.
  // With a small transaction of its own (work), the journal it leaves has
  // never been synced, so SQLite ignores it.
  void writer_dies_inside_a_transaction(const std::string& work = kLargeTransaction) {
    Child writer = spawn([this, work](int up, int) {
      sqlite3* db = nullptr;
      int rc = sqlite3_open(file().c_str(), &db);
      if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, ("PRAGMA journal_mode = TRUNCATE; " + work).c_str(), nullptr, nullptr,
                          nullptr);
      }
      send(up, rc);
      ::_exit(0);  // no commit, no rollback, no close
    });
    ASSERT_EQ(writer.report(), SQLITE_OK);
    writer.finish();
    ASSERT_GT(fs::file_size(root_ / "S.BTV-journal"), 0u) << "no journal was left";
  }
  std::vector<std::string> records() {
    File f;
    if (f.open("S.BTV", -2) != 0) return {"(cannot open)"};
    return f.walk(0);
  }
};

TEST_F(Recovery, AnImpossibleDefinitionAnswers30AndLeavesNothingHeld) {
  struct Case {
    const char* damage;
    const char* sql;
  };
  const Case cases[] = {
      {"key count -1", "UPDATE btrieve_file SET key_count = -1"},
      {"key count in the millions", "UPDATE btrieve_file SET key_count = 50000000"},
      {"record length 0", "UPDATE btrieve_file SET record_length = 0"},
      {"record length past 65535", "UPDATE btrieve_file SET record_length = 70000"},
      {"a segment past the record", "UPDATE btrieve_key SET position = 3 WHERE key_no = 0"},
      {"a key longer than 255", "UPDATE btrieve_key SET length = 300 WHERE key_no = 0"},
      {"a key the count does not have", "UPDATE btrieve_key SET key_no = 7 WHERE key_no = 1"},
      {"no key table", "DROP TABLE btrieve_key"},
      {"no file row", "DELETE FROM btrieve_file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ASSERT_EQ(create("S.BTV", spec(3, 2, {{1, 2, 0}, {3, 1, kDup | kMod}})), 0);
    ASSERT_EQ(sql(file(), c.sql), SQLITE_OK);
    const size_t before = open_descriptors();
    EXPECT_EQ(File().open("S.BTV"), 30);
    EXPECT_EQ(File().open("S.BTV", -2), 30);
    EXPECT_EQ(open_descriptors(), before) << "a connection or descriptor was kept";
    // Another workstation can write the file: no read lock was left behind.
    Child other = spawn([this](int up, int) {
      sqlite3* db = nullptr;
      int rc = sqlite3_open(file().c_str(), &db);
      if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      send(up, rc);
    });
    EXPECT_EQ(other.report(), SQLITE_OK);
    other.finish();
    // Nor does the record manager hold it open.
    EXPECT_EQ(File().open("S.BTV", -4), 30);
  }
}

TEST_F(Recovery, AReadOnlyOpenRollsBackTheJournalOfAWriterThatDied) {
  writer_dies_inside_a_transaction();

  File ro;
  ASSERT_EQ(ro.open("S.BTV", -2), 0);
  using V = std::vector<std::string>;
  EXPECT_EQ(ro.walk(0), (V{"AA1", "BB2"}));
  std::string r, key = "BB";
  EXPECT_EQ(ro.get(bt::kGetEqual, key, 0, r), 0);
  EXPECT_EQ(ro.close(), 0);
  File rw;
  ASSERT_EQ(rw.open("S.BTV"), 0);
  EXPECT_EQ(rw.insert("CC3"), 0);
}

// The journals a writer that died can leave beside S.BTV: one SQLite
// ignores (its header never synced, so still zero: written that way, or
// left by a small transaction killed before its commit) and a hot one (a
// large transaction whose pages reached the file before it was killed).
// A DOS delete, rename, replace or copy of the file goes ahead past the
// first kind, taking the journal along, and is refused (70) while the
// journal is hot, which the record manager's next open still plays back.
TEST_F(Recovery, DosFileServicesPassADeadJournalAndRefuseAHotOne) {
  bt::attach_to_dos();
  enum class Left { kZeroedHeader, kUnsyncedWrite, kHot };
  const auto leave = [this](Left left) {
    if (left == Left::kZeroedHeader) {
      std::ofstream(root_ / "S.BTV-journal", std::ios::binary) << std::string(4096, '\0');
      return;
    }
    writer_dies_inside_a_transaction(
        left == Left::kHot
            ? kLargeTransaction
            : "BEGIN; INSERT INTO records (rec, k0, k1) VALUES (X'434333', X'4343', X'33');");
  };
  struct Case {
    const char* service;
    std::function<int()> run;
    const char* moved_to;  // where the file is afterwards when it went ahead
  };
  const Case services[] = {
      {"delete", [] { return platform::dos::delete_file("C:\\S.BTV"); }, nullptr},
      {"rename", [] { return platform::dos::rename_file("C:\\S.BTV", "C:\\T.BTV"); }, "T.BTV"},
      {"replace", [] { return platform::dos::replace_file("C:\\S.BTV", "new"); }, nullptr},
      {"copy", [] { return platform::dos::copy_command("C:\\S.BTV C:\\U.BTV"); }, "S.BTV"},
  };
  using V = std::vector<std::string>;
  for (const Left left : {Left::kZeroedHeader, Left::kUnsyncedWrite, Left::kHot}) {
    for (const Case& c : services) {
      SCOPED_TRACE(std::string(c.service) + (left == Left::kHot ? ", hot" : ", dead") +
                   (left == Left::kUnsyncedWrite ? " (unsynced write)" : ""));
      SetUp();  // a fresh drive and S.BTV
      leave(left);
      const fs::path journal = root_ / "S.BTV-journal";
      ASSERT_GT(fs::file_size(journal), 0u) << "no journal was left";
      {
        std::ifstream in(journal, std::ios::binary);
        ASSERT_EQ(in.get() != 0, left == Left::kHot) << "not the journal meant";
      }
      if (left == Left::kHot) {
        EXPECT_EQ(c.run(), 70);
        EXPECT_GT(fs::file_size(journal), 0u);
        EXPECT_EQ(records(), (V{"AA1", "BB2"}));  // played back now
        continue;
      }
      EXPECT_EQ(c.run(), 0);
      if (c.moved_to == nullptr) {
        if (std::string(c.service) == "replace") {
          std::ifstream in(root_ / "S.BTV", std::ios::binary);
          EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
        } else {
          EXPECT_FALSE(fs::exists(root_ / "S.BTV"));
          EXPECT_FALSE(fs::exists(journal));  // gone with its file
        }
        continue;
      }
      File f;
      ASSERT_EQ(f.open(c.moved_to, -2), 0);
      EXPECT_EQ(f.walk(0), (V{"AA1", "BB2"}));
      EXPECT_EQ(f.close(), 0);
    }
  }
}

// Opened before the writer died, a read-only open meets the journal at a
// read; where the file can be written it plays it back there and reads.
TEST_F(Recovery, AReadOnlyOpenMadeBeforeAWriterDiedRollsItsJournalBackAtTheRead) {
  File ro;
  ASSERT_EQ(ro.open("S.BTV", -2), 0);
  std::string r, key = "AA";
  ASSERT_EQ(ro.get(bt::kGetEqual, key, 0, r), 0);
  writer_dies_inside_a_transaction();
  key = "BB";
  EXPECT_EQ(ro.get(bt::kGetEqual, key, 0, r), 0);
  EXPECT_EQ(r, "BB2");
  using V = std::vector<std::string>;
  EXPECT_EQ(ro.walk(0), (V{"AA1", "BB2"}));
  std::string none, stat_key(64, '\0');
  none.assign(64, '\0');
  EXPECT_EQ(ro.op(bt::kStat, none, stat_key, 0), 0);
  EXPECT_EQ(get16(none, 6), 2) << "records counted after the roll-back";
  File rw;
  ASSERT_EQ(rw.open("S.BTV"), 0);
  EXPECT_EQ(rw.insert("CC3"), 0);
}

// Where neither the file nor its folder can be written, nothing can play
// the journal back, and reading what it covers would read half a write.
TEST_F(Recovery, WhereTheFileCannotBeWrittenAReadOnlyOpenKeepsAnswering46) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  File ro;
  ASSERT_EQ(ro.open("S.BTV", -2), 0);
  writer_dies_inside_a_transaction();
  fs::permissions(file(), fs::perms::owner_read);
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string r, key = "BB";
  EXPECT_EQ(ro.get(bt::kGetEqual, key, 0, r), 46);
  EXPECT_EQ(ro.get(bt::kGetEqual, key, 0, r), 46);
  fs::permissions(root_, fs::perms::owner_all);
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Recovery, AWriteWhoseKeyBufferIsTooShortAnswers21AndChangesNothing) {
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  std::string rec = "CC3";
  std::string short_key(1, '\0');  // key 0 is 2 bytes
  EXPECT_EQ(f.op(bt::kInsert, rec, short_key, 0), 21);
  std::string wide(1, '\0');  // key 1 is 1 byte: this one fits
  std::string ok = "DD4";
  EXPECT_EQ(f.op(bt::kInsert, ok, wide, 1), 0);
  EXPECT_EQ(wide, "4");

  std::string r, key = "AA";
  ASSERT_EQ(f.get(bt::kGetEqual, key, 0, r), 0);
  std::string changed = "AA9";
  EXPECT_EQ(f.op(bt::kUpdate, changed, short_key, 0), 21);
  using V = std::vector<std::string>;
  EXPECT_EQ(records(), (V{"AA1", "BB2", "DD4"}));
  // The position is where it was: the update with a full buffer works.
  std::string full = "AA";
  EXPECT_EQ(f.op(bt::kUpdate, changed, full, 0), 0);
  EXPECT_EQ(records(), (V{"AA9", "BB2", "DD4"}));
}

TEST_F(Recovery, TheKeyNumberIsItsLowByteOnEveryOperation) {
  File f;
  ASSERT_EQ(f.open("S.BTV"), 0);
  std::string key(2, '\0');
  std::string r;
  ASSERT_EQ(f.get(bt::kGetFirst, key, 0x101, r), 0);  // key 1
  EXPECT_EQ(r, "AA1");
  ASSERT_EQ(f.get(bt::kGetNext, key, 0x101, r), 0);
  EXPECT_EQ(r, "BB2");
  EXPECT_EQ(f.get(bt::kGetNext, key, 1, r), 9) << "the same key as 0x101";
  EXPECT_EQ(f.get(bt::kGetFirst, key, 0x200, r), 0);  // key 0
  EXPECT_EQ(f.insert("CC3", 0x100), 0);
  EXPECT_EQ(f.get(bt::kGetFirst, key, 0x1FF, r), 6);  // -1
}

}  // namespace
}  // namespace btrieve_test
