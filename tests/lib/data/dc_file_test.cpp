// Tests of the DC file's readers: the passwords (never traced), the
// installed states with gaps and the federal entry, the module counts at
// the edges of a whole entry, and a missing file.
#include "lib/data/dc_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "lib/data/dos_file_registry.h"
#include "tests/lib/data/data_fixture.h"

namespace {

using namespace lib::data;
using data_test::DataFixture;

// A DC file image: passwords, state slots (code, name) by slot number from
// 1, and length bytes in all (module entries from byte 1327).
struct DCImage {
  std::string bytes = std::string(1326, ' ');
  void passwords(const std::string& op, const std::string& sup) {
    bytes.replace(0, 3, (op + "   ").substr(0, 3));
    bytes.replace(3, 3, (sup + "   ").substr(0, 3));
  }
  void state(int slot, const std::string& code, const std::string& name) {
    bytes.replace(6 + 2 * static_cast<size_t>(slot - 1), 2, code);
    std::string padded = name;
    padded.resize(20, ' ');
    bytes.replace(126 + 20 * static_cast<size_t>(slot - 1), 20, padded);
  }
  void module(const std::string& code, const std::string& desc) {
    std::string d = desc;
    d.resize(35, ' ');
    bytes += code + d;
  }
};

class DCFileTest : public DataFixture {
 protected:
  void write(const DCImage& image, const char* name = "PTFDDC32") {
    std::ofstream(host(std::string("c/DATA/") + name), std::ios::binary) << image.bytes;
  }
  // Opens C:\DATA\PTFDDC32 read-only.
  int16_t open() {
    int16_t no = 0;
    std::string name = "C:\\DATA\\PTFDDC32";
    EXPECT_EQ(OpenCloseDCFile(no, name, kDCReadOnly), 0);
    return no;
  }
  void close(int16_t no) {
    std::string name;
    EXPECT_EQ(OpenCloseDCFile(no, name, kDCClose), 0);
  }
};

TEST_F(DCFileTest, PasswordsAreTrimmedAndNeverTraced) {
  DCImage image;
  image.passwords("QZ", "K7W");
  write(image);
  // Every trace on: DOS file opens, record-manager calls, the test trace.
  lib::system::TraceBlock.TraceLevel = 19001;
  const int16_t no = open();
  std::string op = "x";
  std::string sup = "x";
  ASSERT_EQ(GetDCPasswords(no, op, sup), 0);
  EXPECT_EQ(op, "QZ");  // two characters and a blank
  EXPECT_EQ(sup, "K7W");
  close(no);
  EXPECT_FALSE(data_test::messages().empty());  // the open and close were traced
  for (const auto& m : data_test::messages()) {
    EXPECT_EQ(m.text.find("QZ"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("K7W"), std::string::npos) << m.text;
  }

  image.passwords("", "");
  write(image);
  const int16_t again = open();
  ASSERT_EQ(GetDCPasswords(again, op, sup), 0);
  EXPECT_EQ(op, "");  // three blanks: no password
  EXPECT_EQ(sup, "");
  close(again);
}

TEST_F(DCFileTest, StateListsSkipGapsAndSortWithTheFederalEntry) {
  DCImage image;
  image.state(1, "NY", "NEW YORK");
  image.state(3, "CA", "CALIFORNIA");
  image.state(5, std::string("\0\0", 2), "NUL CODE");
  image.state(7, "  ", "BLANK CODE, A NAME");  // skipped: the code decides
  image.state(60, "AL", "ALABAMA");
  write(image);
  struct Case {
    int16_t federal;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {0, {"", "AL", "CA", "NY"}},
      {1, {"", "AL", "CA", "FD", "NY"}},  // "FD" takes its place among the codes
  };
  const int16_t no = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.federal);
    std::vector<std::string> codes;
    std::vector<std::string> names;
    ASSERT_EQ(GetDCStateList(no, c.federal, codes, names), 0);
    EXPECT_EQ(codes, c.codes);
    ASSERT_EQ(names.size(), codes.size());
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "ALABAMA             ");  // 20 characters, blanks kept
    EXPECT_EQ(names[2], "CALIFORNIA          ");
    if (c.federal == 1) {
      EXPECT_EQ(names[3], "FEDERAL");
    }
  }
  std::vector<std::string> codes{"keep"};
  std::vector<std::string> names{"keep"};
  EXPECT_EQ(GetDCStateList(no, 2, codes, names), 5);
  close(no);
}

TEST_F(DCFileTest, NoStatesGiveTheEmptyElementOrFederalAlone) {
  write(DCImage{});
  const int16_t no = open();
  std::vector<std::string> codes;
  std::vector<std::string> names;
  EXPECT_EQ(GetDCStateList(no, 0, codes, names), -1);
  EXPECT_EQ(codes, std::vector<std::string>{""});
  EXPECT_EQ(names, std::vector<std::string>{""});
  EXPECT_EQ(GetDCStateList(no, 1, codes, names), 0);
  EXPECT_EQ(codes, (std::vector<std::string>{"", "FD"}));
  EXPECT_EQ(names, (std::vector<std::string>{"", "FEDERAL"}));
  close(no);
}

TEST_F(DCFileTest, ModuleCountsAtTheEdgesOfAWholeEntry) {
  struct Case {
    size_t length;
    ProcStatus rc;
    size_t entries;
  };
  const Case cases[] = {
      {1326, -1, 0},                // no module list
      {1364, -1, 0},                // one byte short of an entry
      {1365, 0, 1},  {1403, 0, 1},  // 38 bytes of a second entry are ignored
      {1404, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    DCImage image;
    image.module("NY01", "NEW YORK INDIVIDUAL");
    image.module("CA02", "CALIFORNIA CORPORATION");
    image.bytes.resize(c.length, 'x');
    write(image);
    const int16_t no = open();
    std::vector<std::string> codes;
    std::vector<std::string> descs;
    EXPECT_EQ(GetDCModuleList(no, codes, descs), c.rc);
    ASSERT_EQ(codes.size(), c.entries + 1);
    ASSERT_EQ(descs.size(), c.entries + 1);
    EXPECT_EQ(codes[0], "");
    if (c.entries >= 1) {
      EXPECT_EQ(codes[1], "NY01");
      EXPECT_EQ(descs[1], "NEW YORK INDIVIDUAL                ");  // 35, not trimmed
    }
    close(no);
  }
}

TEST_F(DCFileTest, MissingFileShortFileAndTheDefaultName) {
  int16_t no = 7;
  std::string name = "C:\\DATA\\PTFDDC32";
  EXPECT_EQ(OpenCloseDCFile(no, name, kDCReadOnly), 53);
  EXPECT_EQ(no, 0);
  EXPECT_FALSE(platform::dos::file_exists(name));  // never created here

  // The default name: system directory + product + "FDDC" + field 7.
  data_test::load_control_record();
  lib::system::PutSysField(7, "32", "");
  std::filesystem::create_directories(host("c/VELTAX/PTPG92"));
  std::ofstream(host("c/VELTAX/PTPG92/PTFDDC32"), std::ios::binary) << "AB";
  name.clear();
  ASSERT_EQ(OpenCloseDCFile(no, name, kDCReadOnly), 0);
  EXPECT_EQ(name, "C:\\VELTAX\\PTPG92\\PTFDDC32");
  std::string op;
  std::string sup;
  EXPECT_EQ(GetDCPasswords(no, op, sup), 62);  // a short read is a run-time error
  std::vector<std::string> codes;
  std::vector<std::string> names;
  EXPECT_EQ(GetDCStateList(no, 0, codes, names), 62);
  EXPECT_EQ(lib::system::TraceBlock.ErrProcName, "TXDBDCIN/GetDCStateList");
  close(no);
}

// While the set-up program's writer holds the file, every workstation
// still reads it, and no second writer gets in.
TEST_F(DCFileTest, ReadersAndTheWriterOnTwoWorkstations) {
  DCImage image;
  image.state(1, "NY", "NEW YORK");
  write(image);
  int16_t writer = 0;
  std::string name = "C:\\DATA\\PTFDDC32";
  ASSERT_EQ(OpenCloseDCFile(writer, name, kDCWriter), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    platform::dos::close_all_files();
    lib::system::ChainCommon.DOSFileTable = {};
    int16_t reader = 0;
    std::string mine = name;
    if (OpenCloseDCFile(reader, mine, kDCReadOnly) != 0) _exit(10);
    std::vector<std::string> codes;
    std::vector<std::string> names;
    if (GetDCStateList(reader, 0, codes, names) != 0 || codes.size() != 2) _exit(11);
    int16_t second = 0;
    std::string again = "C:\\DATA\\.\\PTFDDC32";  // another name: opened anew
    if (OpenCloseDCFile(second, again, kDCWriter) != 70) _exit(12);
    if (OpenCloseDCFile(second, again, kDCReadWrite) != 70) _exit(13);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(OpenCloseDCFile(writer, name, kDCClose), 0);
}

}  // namespace
