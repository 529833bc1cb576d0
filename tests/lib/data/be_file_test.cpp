// The BE entity file: its name from the control record, the open and
// close through the handle, and GetBERecord's operators over a file that
// also holds records of other kinds, long records, key-only reads, the
// calculation lock and a record lock held by another workstation.

#include "lib/data/be_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data_fixture.h"
#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "platform/memory/byte_layout.h"

namespace {

namespace sys = lib::system;
using lib::data::BEHandle;
using lib::data::GetBERecord;
using lib::data::OpenCloseBEFile;

constexpr const char* kName = "C:\\VELTAX\\PTDT92\\BEABC.BTV";

// A record of kind letter and tin, len bytes long, with the calculation
// lock at bytes 403-404 when the record reaches them.
std::string be_record(char kind, const char* tin, size_t len, int16_t calc_lock = 0) {
  std::string r = std::string(1, kind) + tin + "    ";
  r.resize(len, '.');
  if (len >= 404) platform::memory::put_u16_le(r, 402, static_cast<uint16_t>(calc_lock));
  return r;
}

std::string padded30(std::string s) {
  s.resize(30, ' ');
  return s;
}

class BEFileTest : public data_test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    data_test::load_control_record();
    const std::pair<int16_t, const char*> fields[] = {
        {53, "VELTAX"}, {54, "\\PTDT92"}, {55, "C"}, {8, "ABC"}, {4, ""}};
    for (const auto& [n, value] : fields) sys::PutSysField(n, value, "");
    std::filesystem::create_directories(host("c/VELTAX/PTDT92"));
    ASSERT_EQ(lib::data::CreateBtrieveFile(kName, lib::data::BEFileSpec(), 0), 0);
  }
  void TearDown() override {
    int16_t none = 0, len = 0;
    std::string key;
    (void)lib::data::BtrieveFar(28, none, nullptr, len, key, 0);
    DataFixture::TearDown();
  }
  void open() {
    std::string name;
    ASSERT_EQ(OpenCloseBEFile(0, be_, name, 0), 0);
  }
  void insert(const std::string& rec) {
    std::string data = rec;
    int16_t len = static_cast<int16_t>(data.size());
    std::string key(14, ' ');
    ASSERT_EQ(lib::data::BtrieveFar(2, be_.FileNo, data.data(), len, key, 0), 0);
  }
  // Entities 100, 200 and 300 between a record of kind "A" and records of
  // kinds "G" and "X".
  void fill() {
    for (const std::string& r :
         {be_record('G', "000000001", 120), be_record('E', "000000200", 450, 7),
          be_record('A', "999999999", 120), be_record('E', "000000100", 120),
          be_record('E', "000000300", 500), be_record('X', "000000000", 120)}) {
      insert(r);
    }
  }
  // The TINs of a walk: first_op, then next_op while the status is 0; the
  // walk's last status in end.
  std::vector<std::string> walk(const char* first_op, const char* next_op, int16_t& end) {
    std::vector<std::string> tins;
    std::string tin, rec;
    for (end = GetBERecord(be_, tin, rec, first_op, 0); end == 0;
         end = GetBERecord(be_, tin, rec, next_op, 0)) {
      tins.push_back(rec.substr(1, 9));
    }
    return tins;
  }

  BEHandle be_;
};

TEST_F(BEFileTest, OpenWithAnEmptyNameTakesTheGroupsFileAndKeepsItsSlot) {
  EXPECT_EQ(lib::data::BEFileName(), kName);
  std::string name;
  ASSERT_EQ(OpenCloseBEFile(0, be_, name, 0), 0);
  EXPECT_EQ(name, kName);
  EXPECT_EQ(be_.FileName, padded30(kName));
  EXPECT_EQ(be_.FileName.size(), 30u);
  const int16_t slot = be_.FileNo;
  EXPECT_GT(slot, 0);

  BEHandle again;
  ASSERT_EQ(OpenCloseBEFile(0, again, name, 0), 0);
  EXPECT_EQ(again.FileNo, slot) << "the open file's slot, no second open";

  std::string missing = "C:\\VELTAX\\PTDT92\\BEXYZ.BTV";
  BEHandle none;
  EXPECT_EQ(OpenCloseBEFile(0, none, missing, 0), 19012);
  EXPECT_EQ(none.FileName.substr(0, missing.size()), missing) << "stored whatever the status";
  EXPECT_EQ(OpenCloseBEFile(1, be_, name, 0), 0);
  EXPECT_EQ(be_.FileNo, 0);
  EXPECT_EQ(be_.FileName, padded30(kName));
}

TEST_F(BEFileTest, WalksStayInsideTheEntityRecords) {
  open();
  fill();
  int16_t end = 0;
  EXPECT_EQ(walk("F", "+", end), (std::vector<std::string>{"000000100", "000000200", "000000300"}));
  EXPECT_EQ(end, 19009) << "the next record is of kind G";
  EXPECT_EQ(walk("l", "-", end), (std::vector<std::string>{"000000300", "000000200", "000000100"}));
  EXPECT_EQ(end, 19009) << "the record before is of kind A";

  struct Case {
    const char* oper;
    const char* tin;
    int16_t status;
    const char* found;
  };
  const Case cases[] = {
      {"=", "200", 0, "000000200"},          // a short tin is zero-padded
      {"=", " 000000300 ", 0, "000000300"},  // blanks around are trimmed
      {"=", "250", 19004, ""},               // no such key
      {">", "200", 0, "000000300"},          //
      {">=", "201", 0, "000000300"},         //
      {"<", "200", 0, "000000100"},          //
      {"<=", "199", 0, "000000100"},         //
      {">", "300", 19009, ""},               // the next record is of kind G
      {"<", "100", 19009, ""},               // the record before is of kind A
      {"f", "555", 0, "000000100"},          // "F" ignores tin
      {"?", "100", 19001, ""},               // no such operator: nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oper) + " " + c.tin);
    std::string tin = c.tin, rec;
    EXPECT_EQ(GetBERecord(be_, tin, rec, c.oper, 0), c.status);
    if (c.status == 0) {
      EXPECT_EQ(rec.substr(1, 9), c.found);
    }
  }
  std::string tin = " 000000300 ", rec;
  (void)GetBERecord(be_, tin, rec, "=", 0);
  EXPECT_EQ(tin, "000000300") << "the caller's tin comes back normalised";
}

TEST_F(BEFileTest, EmptyFilesAndFilesOfOtherKindsEndAtOnce) {
  open();
  std::string tin, rec;
  EXPECT_EQ(GetBERecord(be_, tin, rec, "F", 0), 19009);
  EXPECT_EQ(GetBERecord(be_, tin, rec, "L", 0), 19009);
  insert(be_record('G', "000000001", 120));
  insert(be_record('X', "000000001", 120));
  EXPECT_EQ(GetBERecord(be_, tin, rec, "F", 0), 19009);
  EXPECT_EQ(GetBERecord(be_, tin, rec, "L", 0), 19009);
}

TEST_F(BEFileTest, ALongRecordGivesItsFirst911Bytes) {
  open();
  std::string long_rec = be_record('E', "000000042", 2000, 3);
  long_rec[910] = '!';
  long_rec[911] = '?';
  insert(long_rec);
  std::string tin = "42", rec;
  ASSERT_EQ(GetBERecord(be_, tin, rec, "=", 0), 0);
  EXPECT_EQ(rec, long_rec.substr(0, 911));
  EXPECT_EQ(lib::data::BECalcLock(rec), 3);
}

TEST_F(BEFileTest, TheCalcLockIsNeverLeftOverFromThePreviousRecord) {
  open();
  fill();
  std::string tin = "200", rec;
  ASSERT_EQ(GetBERecord(be_, tin, rec, "=", 0), 0);
  EXPECT_EQ(lib::data::BECalcLock(rec), 7);
  tin = "100";
  ASSERT_EQ(GetBERecord(be_, tin, rec, "=", 0), 0);
  EXPECT_EQ(rec.size(), 911u);
  EXPECT_EQ(lib::data::BECalcLock(rec), 0) << "a record of 120 bytes holds no lock";
  EXPECT_EQ(rec.substr(120), std::string(911 - 120, '\0'));
}

TEST_F(BEFileTest, AKeyOnlyReadLeavesTheBufferButTheTypeLetter) {
  open();
  fill();
  std::string tin = "300";
  std::string rec(911, 'z');
  ASSERT_EQ(GetBERecord(be_, tin, rec, "=", 5), 0);
  EXPECT_EQ(rec, "E" + std::string(910, 'z'));
  tin = "301";
  EXPECT_EQ(GetBERecord(be_, tin, rec, "=", 5), 19004);
  // A key-only read positions the walk: the next entity after 100.
  tin = "100";
  ASSERT_EQ(GetBERecord(be_, tin, rec, "=", 5), 0);
  ASSERT_EQ(GetBERecord(be_, tin, rec, "+", 0), 0);
  EXPECT_EQ(rec.substr(1, 9), "000000200");
}

// The other workstation holds entity 200 locked until it is killed.
TEST_F(BEFileTest, ARecordLockedElsewhereGives84WithoutWait) {
  open();
  fill();
  std::string name;
  ASSERT_EQ(OpenCloseBEFile(1, be_, name, 0), 0);
  int ready[2] = {-1, -1};
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    BEHandle h;
    std::string n, tin = "200", rec;
    char answer = 'n';
    if (OpenCloseBEFile(0, h, n, 0) == 0 && GetBERecord(h, tin, rec, "=", 2) == 0) answer = 'y';
    (void)!write(ready[1], &answer, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 'n';
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  open();
  std::string tin = "200", rec;
  EXPECT_EQ(GetBERecord(be_, tin, rec, "=", 2), 19084);
  EXPECT_EQ(GetBERecord(be_, tin, rec, "=", 0), 0) << "reading without a lock is allowed";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(GetBERecord(be_, tin, rec, "=", 1), 0);
}

}  // namespace
