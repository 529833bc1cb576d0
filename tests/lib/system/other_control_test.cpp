// Tests of the cache of another control file: one read per file, a
// missing file, no write after a read that failed or came up short, and
// no field of another workstation lost to a stale cached copy.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "system_fixture.h"

namespace lib::system {
namespace {

using testing::sample_record;
using testing::with_field;

class OtherControlTest : public testing::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    LoadOtherSysCtl("C:\\", "ZZ", "TL");  // no file: empties the cache
    ModuleErr = 0;
  }
  void TearDown() override {
    platform::dos::reset_host_calls();
    SystemFixture::TearDown();
  }
  std::string dir() const { return "C:\\TAX\\"; }
};

TEST_F(OtherControlTest, ReadsOnceAndWritesWhole) {
  const std::string master = sample_record();
  write_host("TAX/PTFDSCTL", master);
  EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 3), "3333333333");
  write_host("TAX/PTFDSCTL", with_field(master, 3, "CHANGED"));
  EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 3), "3333333333");  // from the cache
  EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 301), "");

  write_host("TAX/PTFDSCTL", master);
  LoadOtherSysCtl(dir(), "BF", "TL");  // another file replaces the cache
  PutOtherSysField(dir(), "PT", "TL", 100, "1");
  EXPECT_EQ(read_host("TAX/PTFDSCTL"), with_field(master, 100, "1"));  // byte-exact, NULs kept
  EXPECT_EQ(ModuleErr, 0);
}

TEST_F(OtherControlTest, BytesPastTheRecordSurviveAWrite) {
  const std::string master = sample_record();
  const std::string tail(3001, '\x1A');
  write_host("TAX/PTFDSCTL", master + tail);
  PutOtherSysField(dir(), "PT", "TL", 100, "1");
  EXPECT_EQ(read_host("TAX/PTFDSCTL"), with_field(master, 100, "1") + tail);
  EXPECT_EQ(ModuleErr, 0);
}

TEST_F(OtherControlTest, MissingFileReadsBlankAndIsCreated) {
  std::filesystem::create_directories(host("TAX"));
  for (int16_t n : {1, 18, 300}) EXPECT_EQ(GetOtherSysField(dir(), "TX", "TL", n), "");
  PutOtherSysField(dir(), "TX", "TL", 13, "0920");
  EXPECT_EQ(read_host("TAX/TXFDSCTL"), with_field(std::string(3000, ' '), 13, "0920"));
  EXPECT_EQ(ModuleErr, 0);
}

long failing_read(int, void*, unsigned long) {
  errno = EIO;
  return -1;
}

TEST_F(OtherControlTest, NoWriteAfterAFailedOrShortRead) {
  struct Case {
    const char* name;
    std::string content;
    bool fail_reads;
    int16_t error;
  };
  const Case cases[] = {
      {"short", std::string(1000, 'x'), false, 62},  // input past end
      {"empty", std::string(), false, 62},
      {"read error", sample_record(), true, 57},  // device I/O error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadOtherSysCtl("C:\\", "ZZ", "TL");
    ModuleErr = 0;
    testing::shown_messages().clear();
    TraceBlock.TraceLevel = 1000;
    write_host("TAX/PTFDSCTL", c.content);
    if (c.fail_reads) platform::dos::host_calls().read = failing_read;
    EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 1), "");  // blank record
    platform::dos::reset_host_calls();
    EXPECT_EQ(ModuleErr, c.error);
    EXPECT_EQ(TraceBlock.ErrProcName, "TXSYOTHR");
    ModuleErr = 0;
    PutOtherSysField(dir(), "PT", "TL", 21, "OPR");
    EXPECT_EQ(read_host("TAX/PTFDSCTL"), c.content);  // the file is left as it was
    EXPECT_EQ(ModuleErr, c.error);                    // and the refusal is recorded
    ASSERT_FALSE(testing::shown_messages().empty());
    EXPECT_EQ(testing::shown_messages()[0].rfind("Error Trace, proc:TXSYOTHR ", 0), 0u);
  }
}

// Writes the first half of what it is given, then the disk is full.
int writes_done = 0;
long half_then_full(int fd, const void* data, unsigned long size) {
  if (writes_done++ > 0) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, size / 2);
}

TEST_F(OtherControlTest, AFailedWriteLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    bool exists;
    bool read_only;
    int16_t error;
  };
  const Case cases[] = {
      {"disk full over the master", true, false, 61},     // never half a new record
      {"disk full on a missing file", false, false, 61},  // no short file left behind
      {"read-only master", true, true, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadOtherSysCtl("C:\\", "ZZ", "TL");
    std::filesystem::remove_all(host("TAX"));
    std::filesystem::create_directories(host("TAX"));
    if (c.exists) write_host("TAX/PTFDSCTL", sample_record());
    if (c.read_only) {
      ASSERT_EQ(platform::dos::set_attr("C:\\TAX\\PTFDSCTL", platform::dos::kAttrReadOnly), 0);
    }
    (void)GetOtherSysField(dir(), "PT", "TL", 1);  // read before the disk fills
    ModuleErr = 0;
    writes_done = 0;
    platform::dos::host_calls().write = half_then_full;
    PutOtherSysField(dir(), "PT", "TL", 21, "OPR");
    platform::dos::reset_host_calls();
    EXPECT_EQ(ModuleErr, c.error);
    if (c.exists) {
      EXPECT_EQ(read_host("TAX/PTFDSCTL"), sample_record());
    } else {
      EXPECT_FALSE(host_exists("TAX/PTFDSCTL"));
    }
    EXPECT_EQ(host_names("TAX").size(), c.exists ? 1u : 0u);  // no temporary left either
  }
}

// Another workstation writes the master while this one holds its cached
// copy (a sign-on waiting for the operator): the write of one field goes
// into the file as it stands, and the cache then shows the other's field.
TEST_F(OtherControlTest, AWriteKeepsWhatAnotherWorkstationWroteMeanwhile) {
  const std::string master = sample_record();
  const std::string tail(20, '\x1A');
  write_host("TAX/PTFDSCTL", master);
  EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 5), "5555555555");  // cached
  write_host("TAX/PTFDSCTL", with_field(master, 5, "OTHER") + tail);
  PutOtherSysField(dir(), "PT", "TL", 7, "MINE");
  EXPECT_EQ(read_host("TAX/PTFDSCTL"),
            with_field(with_field(master, 5, "OTHER"), 7, "MINE") + tail);
  EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 5), "OTHER");
  EXPECT_EQ(ModuleErr, 0);

  write_host("TAX/PTFDSCTL", master);
  PutOtherSysField(dir(), "PT", "TL", 301, "X");  // no such field: nothing is written
  EXPECT_EQ(read_host("TAX/PTFDSCTL"), master);
}

// Counts the replaces of a file (each a rename over it) while it runs.
int renames = 0;
int counting_rename(int from_dir, const char* from, int to_dir, const char* to) {
  ++renames;
  return ::renameat(from_dir, from, to_dir, to);
}

// A field that already holds its value is not written, and several fields
// go into the file in one replace, each only where the file differs; the
// file is read as it stands, so a field another workstation wrote
// meanwhile is kept and one it already set to our value costs no write.
TEST_F(OtherControlTest, OnlyChangedFieldsAreWrittenInOneReplace) {
  const std::string master = sample_record();
  const std::string other = with_field(master, 132, "X");  // written by another workstation
  struct Case {
    const char* name;
    std::vector<std::pair<int16_t, std::string>> fields;
    std::string expected;  // the file afterwards
    int replaces;
  };
  const Case cases[] = {
      {"one field as it is", {{3, "3333333333"}}, other, 0},
      {"every field as it is", {{3, "3333333333"}, {132, "X"}, {301, "Y"}}, other, 0},
      {"three changed, one as it is",
       {{131, "X"}, {132, "X"}, {133, "X  X"}, {138, "ABCDEFGHIJKL"}},
       with_field(with_field(with_field(other, 131, "X"), 133, "X  X"), 138, "ABCDEFGHIJ"),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_host("TAX/PTFDSCTL", master);
    LoadOtherSysCtl(dir(), "PT", "TL");  // the cached copy, before the other's write
    write_host("TAX/PTFDSCTL", other);
    renames = 0;
    platform::dos::host_calls().rename = counting_rename;
    if (c.fields.size() == 1) {
      PutOtherSysField(dir(), "PT", "TL", c.fields[0].first, c.fields[0].second);
    } else {
      PutOtherSysFields(dir(), "PT", "TL", c.fields);
    }
    platform::dos::reset_host_calls();
    EXPECT_EQ(renames, c.replaces);
    EXPECT_EQ(read_host("TAX/PTFDSCTL"), c.expected);
    EXPECT_EQ(GetOtherSysField(dir(), "PT", "TL", 132), "X");  // the cache shows the file
    EXPECT_EQ(ModuleErr, 0);
    LoadOtherSysCtl("C:\\", "ZZ", "TL");
  }
}

// Several fields on a missing file: one new file holding them all.
TEST_F(OtherControlTest, SeveralFieldsCreateAMissingFileOnce) {
  std::filesystem::create_directories(host("TAX"));
  renames = 0;
  platform::dos::host_calls().rename = counting_rename;
  PutOtherSysFields(dir(), "TX", "TL", {{78, "NELCO92"}, {80, "C"}});
  platform::dos::reset_host_calls();
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(read_host("TAX/TXFDSCTL"),
            with_field(with_field(std::string(3000, ' '), 78, "NELCO92"), 80, "C"));
  EXPECT_EQ(ModuleErr, 0);
}

// Four workstations, each with the master cached before any of them
// writes, put fields of their own at the same time: every field is there.
TEST_F(OtherControlTest, WorkstationsWritingAtOnceLoseNoField) {
  const std::string master = sample_record();
  write_host("TAX/PTFDSCTL", master);
  constexpr int kWriters = 4;
  constexpr int kFieldsEach = 20;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      (void)GetOtherSysField(dir(), "PT", "TL", 1);  // the cached copy, before anyone writes
      char byte = 0;
      if (read(go[0], &byte, 1) != 0) _exit(2);  // waits until the parent closes its end
      ModuleErr = 0;
      for (int i = 0; i < kFieldsEach; ++i) {
        PutOtherSysField(dir(), "PT", "TL", static_cast<int16_t>(10 + w * kFieldsEach + i),
                         "W" + std::to_string(w));
      }
      _exit(ModuleErr == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string expected = master;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kFieldsEach; ++i) {
      expected = with_field(expected, 10 + w * kFieldsEach + i, "W" + std::to_string(w));
    }
  }
  EXPECT_EQ(read_host("TAX/PTFDSCTL"), expected);
}

}  // namespace
}  // namespace lib::system
