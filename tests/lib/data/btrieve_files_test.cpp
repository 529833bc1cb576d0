// Record-manager files through the wrapper and the real record manager:
// the operations on a small file, and two workstations (processes) meeting
// on one file: exclusive opens, record locks, a lock holder that dies.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/trace.h"

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;

constexpr int16_t kRecBytes = 12;

// Records of 12 bytes: a 4-byte key (duplicates allowed) and 8 bytes of
// text that tell the records apart.
std::string record(const char* key, const char* tag) {
  std::string r = std::string(key) + tag;
  r.resize(kRecBytes, ' ');
  return r;
}

class BtrieveFilesTest : public data_test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    const std::string spec = lib::data::BtrieveFileSpec(kRecBytes, 1, 1, 0, 0) +
                             lib::data::BtrieveKeySpec(1, 4, 1, 0, 0, 0);
    ASSERT_EQ(lib::data::CreateBtrieveFile(kName, spec, 0), 0);
  }
  void TearDown() override {
    (void)reset();
    DataFixture::TearDown();
  }
  // Closes every file of this process (the record manager's reset).
  int16_t reset() {
    int16_t none = 0;
    std::string key;
    int16_t len = 0;
    return BtrieveFar(28, none, nullptr, len, key, 0);
  }
  int16_t open(int16_t& f, int16_t mode = 0) {
    std::string key = std::string(kName) + " ";
    int16_t len = 0;
    return BtrieveFar(0, f, nullptr, len, key, mode);
  }
  int16_t insert(int16_t f, const std::string& rec) {
    std::string data = rec;
    int16_t len = kRecBytes;
    std::string key(4, ' ');
    return BtrieveFar(2, f, data.data(), len, key, 0);
  }
  // A read into a full-size buffer; the record comes back in rec.
  int16_t read(int16_t op, int16_t f, std::string& key, std::string& rec) {
    rec.assign(kRecBytes, '\0');
    int16_t len = kRecBytes;
    const int16_t rc = BtrieveFar(op, f, rec.data(), len, key, 0);
    rec.resize(static_cast<size_t>(len));
    return rc;
  }
  // The tags (bytes 5 and 6) of every record of a walk: op_first, then op_next.
  std::vector<std::string> walk(int16_t f, int16_t op_first, int16_t op_next) {
    std::vector<std::string> tags;
    std::string key(4, ' '), rec;
    for (int16_t rc = read(op_first, f, key, rec); rc == 0; rc = read(op_next, f, key, rec)) {
      tags.push_back(rec.substr(4, 2));
    }
    return tags;
  }
  void fill(int16_t f) {
    for (const auto& [key, tag] :
         {std::pair{"BBBB", "b1"}, {"AAAA", "a1"}, {"BBBB", "b2"}, {"CCCC", "c1"}}) {
      ASSERT_EQ(insert(f, record(key, tag)), 0);
    }
  }

  static constexpr const char* kName = "C:\\DATA\\SMALL.BTV";
};

TEST_F(BtrieveFilesTest, KeyOrderAgainstInsertionOrderWithDuplicates) {
  int16_t f = 0;
  ASSERT_EQ(open(f), 0);
  fill(f);
  EXPECT_EQ(walk(f, 12, 6), (std::vector<std::string>{"a1", "b1", "b2", "c1"}));
  EXPECT_EQ(walk(f, 13, 7), (std::vector<std::string>{"c1", "b2", "b1", "a1"}));
}

TEST_F(BtrieveFilesTest, EdgesOfGreaterOrEqualAndLessOrEqual) {
  int16_t f = 0;
  ASSERT_EQ(open(f), 0);
  fill(f);
  struct Case {
    int16_t op;
    const char* key;
    int16_t status;
    const char* tag;
  };
  const Case cases[] = {
      {5, "BBBB", 0, "b1"},                             // equal: the first of equal keys
      {5, "BBBC", 19004, ""},                           // equal: no such key
      {9, "BBBB", 0, "b1"},                             // greater or equal: the first of equal keys
      {9, "BBBC", 0, "c1"},                             // greater or equal: the next key up
      {9, "DDDD", 19009, ""},                           // past the last key
      {8, "BBBB", 0, "c1"},                             // greater skips every equal key
      {11, "BBBB", 0, "b2"},                            // less or equal: the last of equal keys
      {11, "BBBA", 0, "a1"},  {11, "AAA0", 19009, ""},  // before the first key
      {10, "BBBB", 0, "a1"},                            // less skips every equal key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " " + c.key);
    std::string key = c.key, rec;
    ASSERT_EQ(read(c.op, f, key, rec), c.status);
    if (c.status == 0) {
      EXPECT_EQ(rec.substr(4, 2), c.tag);
    }
  }
}

TEST_F(BtrieveFilesTest, ShortBufferPositionsAndDirectReads) {
  int16_t f = 0;
  ASSERT_EQ(open(f), 0);
  fill(f);

  // Too short a buffer: filled with what fits, and the position is set.
  std::string key(4, ' ');
  std::string part(5, '\0');
  int16_t len = 5;
  EXPECT_EQ(BtrieveFar(12, f, part.data(), len, key, 0), 19022);
  EXPECT_EQ(part, "AAAAa");
  std::string rec;
  ASSERT_EQ(read(6, f, key, rec), 0);
  EXPECT_EQ(rec.substr(4, 2), "b1");

  // Step next walks on in the order of insertion from the record found
  // (AAAA was inserted second).
  ASSERT_EQ(read(12, f, key, rec), 0);
  std::vector<std::string> physical;
  for (int16_t rc = read(24, f, key, rec); rc == 0; rc = read(24, f, key, rec)) {
    physical.push_back(rec.substr(4, 2));
  }
  EXPECT_EQ(physical, (std::vector<std::string>{"b2", "c1"}));

  // Get position, then get direct brings the same record back.
  key = "BBBB";
  ASSERT_EQ(read(8, f, key, rec), 0);  // greater: CCCC
  std::string position(4, '\0');
  len = 4;
  ASSERT_EQ(BtrieveFar(22, f, position.data(), len, key, 0), 0);
  ASSERT_EQ(read(12, f, key, rec), 0);  // move away
  std::string direct = position;
  direct.resize(kRecBytes, '\0');
  len = kRecBytes;
  ASSERT_EQ(BtrieveFar(23, f, direct.data(), len, key, 0), 0);
  EXPECT_EQ(direct, record("CCCC", "c1"));
}

// ------------------------------------------------------------ two processes
// The other workstation: a child process that opens the file and holds it
// (exclusively, or with a record locked) until it is killed.
class OtherWorkstation {
 public:
  // op_after_open: 0 nothing, else a read with that operation (a lock).
  OtherWorkstation(const char* name, int16_t mode, int16_t op_after_open) {
    int ready[2] = {-1, -1};
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      int16_t f = 0, len = 0;
      std::string key = std::string(name) + " ";
      char answer = BtrieveFar(0, f, nullptr, len, key, mode) == 0 ? 'y' : 'n';
      if (answer == 'y' && op_after_open != 0) {
        std::string rec(kRecBytes, '\0');
        len = kRecBytes;
        key.assign(4, ' ');
        if (BtrieveFar(op_after_open, f, rec.data(), len, key, 0) != 0) answer = 'n';
      }
      (void)!write(ready[1], &answer, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = 'n';
    ok_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~OtherWorkstation() { kill_now(); }
  bool ok() const { return ok_; }
  void kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

TEST_F(BtrieveFilesTest, AnExclusiveOpenLocksTheOtherWorkstationOut) {
  int16_t f = 0;
  ASSERT_EQ(open(f), 0);
  fill(f);
  ASSERT_EQ(reset(), 0);

  OtherWorkstation other(kName, -4, 0);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(open(f), 19085);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(sys::LastErrorBlock.LastBtrieveError, 19085);
  other.kill_now();
  EXPECT_EQ(open(f), 0) << "the lock dies with its holder";
}

TEST_F(BtrieveFilesTest, ARecordLockGives84UntilItsHolderDies) {
  int16_t f = 0;
  ASSERT_EQ(open(f), 0);
  fill(f);
  ASSERT_EQ(reset(), 0);

  OtherWorkstation other(kName, 0, 212);  // get first, locked without wait
  ASSERT_TRUE(other.ok());
  ASSERT_EQ(open(f), 0);
  std::string rec;
  std::string key(4, ' ');
  EXPECT_EQ(read(212, f, key, rec), 19084);
  key.assign(4, ' ');
  EXPECT_EQ(read(12, f, key, rec), 0) << "reading without a lock is allowed";
  other.kill_now();
  key.assign(4, ' ');
  EXPECT_EQ(read(212, f, key, rec), 0);
}

// `sqlite3 -readonly` in a transaction that reads and stays open: writers
// meet a shared lock that does not go away.
class ShellReader {
 public:
  explicit ShellReader(const std::string& host_path) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execlp("sqlite3", "sqlite3", "-readonly", host_path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    const std::string sql = "BEGIN;\nSELECT count(*) FROM records;\n";
    char c = 0;
    ok_ = write(input_, sql.data(), sql.size()) == static_cast<ssize_t>(sql.size()) &&
          read(out[0], &c, 1) == 1;  // the count came: the lock is held
    close(out[0]);
  }
  ~ShellReader() { end(); }
  bool ok() const { return ok_; }
  void end() {
    if (input_ >= 0) close(input_);  // end of input ends the shell and its transaction
    input_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool ok_ = false;
};

TEST_F(BtrieveFilesTest, ALongReadTransactionCostsAWriteAboutASecondNotAHundred) {
  int16_t f = 0;
  ASSERT_EQ(open(f), 0);
  fill(f);
  ShellReader shell(host("c/DATA/SMALL.BTV"));
  ASSERT_TRUE(shell.ok()) << "sqlite3 did not start";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(insert(f, record("DDDD", "d1")), 19085);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 100 calls; before, each waited a second.
  EXPECT_LT(took, 20.0) << took << " s";
  EXPECT_EQ(walk(f, 12, 6), (std::vector<std::string>{"a1", "b1", "b2", "c1"}))
      << "reading goes on";
  shell.end();
  EXPECT_EQ(insert(f, record("DDDD", "d1")), 0);
}

}  // namespace
