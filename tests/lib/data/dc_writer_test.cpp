// Tests of the DC file's writers: the password bytes, the state sort with
// its blank-entry rule and the packed slots, the module list and the cut
// behind it, adding a state or module, the file replaced whole with owner
// and group bits only, a failed write that leaves the file as it was, and
// a writer beside a reader on another workstation.
#include "lib/data/dc_writer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/data/dc_file.h"
#include "tests/lib/data/data_fixture.h"

namespace {

using namespace lib::data;
using data_test::DataFixture;

std::string pad(const std::string& s, size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

class DCWriterTest : public DataFixture {
 protected:
  std::string path() const { return host("c/DATA/PTFDDC32"); }
  void write(const std::string& bytes) { std::ofstream(path(), std::ios::binary) << bytes; }
  std::string file() const {
    std::ifstream in(path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int16_t open_writer() {
    int16_t no = 0;
    std::string name = "C:\\DATA\\PTFDDC32";
    EXPECT_EQ(OpenCloseDCFile(no, name, kDCWriter), 0);
    return no;
  }
  void close(int16_t no) {
    std::string name;
    EXPECT_EQ(OpenCloseDCFile(no, name, kDCClose), 0);
  }
  // A file of blanks with the given module entries behind byte 1326.
  void write_blank(int modules = 0) {
    std::string bytes(1326, ' ');
    for (int i = 0; i < modules; ++i) bytes += pad("M" + std::to_string(i), 4) + pad("MOD", 35);
    write(bytes);
  }
};

TEST(DCWriterImage, PasswordBytes) {
  struct Case {
    const char* op;
    const char* sup;
    const char* bytes;
  };
  const Case cases[] = {
      {"AB", "XYZ", "AB XYZ"},  // two letters and a blank, then three
      {"", "", "      "},       // both empty: six blanks
      {"ABC", "", "ABC   "},    {"", "XY", "   XY "},
      {"AB  ", "X ", "AB X  "},  // trailing blanks removed first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + "/" + c.sup);
    EXPECT_EQ(DCPasswordBytes(c.op, c.sup), c.bytes);
  }
}

TEST(DCWriterImage, SortKeepsBlankEntriesInPlace) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"", "NY", "CA", "TX"}, {"", "CA", "NY", "TX"}},
      {{"", "NY", "  ", "CA"}, {"", "NY", "  ", "CA"}},  // the blank entry stops the exchange
      {{"", "TX", "NY", "  ", "CA", "AL"}, {"", "NY", "TX", "  ", "AL", "CA"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> codes = c.in;
    std::vector<std::string> names;
    for (const auto& code : codes) names.push_back("name of " + code);
    SortDCStates(codes, names);
    EXPECT_EQ(codes, c.out);
    for (size_t i = 1; i < codes.size(); ++i) EXPECT_EQ(names[i], "name of " + codes[i]);
  }
}

TEST(DCWriterImage, StateBlockPacksSlotsAndRefusesA61st) {
  std::vector<std::string> codes = {"", "NY", " ", "C", "TX"};
  std::vector<std::string> names = {"", "NEW YORK", "LOST", "A NAME OF MORE THAN TWENTY", "TEXAS"};
  std::string block;
  ASSERT_EQ(DCStateBlock(codes, names, block), 0);
  ASSERT_EQ(block.size(), 1320u);
  EXPECT_EQ(block.substr(0, 8), "NYC TX  ");  // a one-letter code keeps its blank
  EXPECT_EQ(block.substr(120, 20), pad("NEW YORK", 20));
  EXPECT_EQ(block.substr(140, 20), "A NAME OF MORE THAN ");  // cut at 20
  EXPECT_EQ(block.substr(160, 20), pad("TEXAS", 20));
  EXPECT_EQ(block.substr(6),
            std::string(114, ' ') + block.substr(120, 60) + std::string(1140, ' '));

  codes.assign(1, "");
  names.assign(1, "");
  for (int i = 0; i < 61; ++i) {
    codes.push_back(std::string(1, static_cast<char>('A' + i / 26)) +
                    static_cast<char>('A' + i % 26));
    names.push_back("X");
  }
  EXPECT_EQ(DCStateBlock(codes, names, block), 5);
}

TEST_F(DCWriterTest, WritersReplaceTheirPartAndKeepTheRest) {
  write_blank(2);
  const int16_t no = open_writer();
  ASSERT_EQ(PutDCPasswords(no, "AB", "XYZ"), 0);
  std::vector<std::string> codes = {"", "NY", "CA", "TX"};
  std::vector<std::string> names = {"", "NEW YORK", "CALIFORNIA", "TEXAS"};
  ASSERT_EQ(PutDCStateList(no, codes, names), 0);
  EXPECT_EQ(codes[1], "CA");  // the caller's arrays come back sorted
  const std::string image = file();
  ASSERT_EQ(image.size(), 1326u + 2 * 39);
  EXPECT_EQ(image.substr(0, 12), "AB XYZCANYTX");
  EXPECT_EQ(image.substr(126, 20), pad("CALIFORNIA", 20));
  EXPECT_EQ(image.substr(12, 114), std::string(114, ' '));
  EXPECT_EQ(image.substr(1326, 4), "M0  ");  // the modules as they were

  // 80 entries, the first three set: the file ends behind the third.
  std::vector<std::string> mc(81, ""), md(81, "");
  mc[1] = "NY01", md[1] = "NEW YORK INDIVIDUAL";
  mc[2] = "NJ01", md[2] = "NEW JERSEY";
  mc[3] = "CT1", md[3] = "A DESCRIPTION LONGER THAN THIRTY-FIVE CHARACTERS";
  int16_t same = no;
  ASSERT_EQ(PutDCModuleList(same, mc, md), 0);
  EXPECT_EQ(same, no);
  std::string after = file();
  ASSERT_EQ(after.size(), 1326u + 117);
  EXPECT_EQ(after.substr(0, 1326), image.substr(0, 1326));
  EXPECT_EQ(after.substr(1326 + 78, 39), "CT1 A DESCRIPTION LONGER THAN THIRTY-FI");

  // No list at all, and a list of blanks: cut to 1326 bytes.
  std::vector<std::string> none(1, "");
  ASSERT_EQ(PutDCModuleList(same, none, none), 0);
  EXPECT_EQ(file().size(), 1326u);
  write_blank(3);
  close(no);
  const int16_t again = open_writer();
  std::vector<std::string> blank(5, "   ");
  int16_t n = again;
  ASSERT_EQ(PutDCModuleList(n, blank, blank), 0);
  EXPECT_EQ(file(), std::string(1326, ' '));
  close(n);
}

TEST_F(DCWriterTest, AddStateAndModule) {
  write_blank();
  int16_t no = open_writer();
  ASSERT_EQ(AddDCState(no, "NY", "NEW YORK"), 0);  // a file without states
  EXPECT_EQ(file().substr(6, 4), "NY  ");
  ASSERT_EQ(AddDCState(no, "CA", "CALIFORNIA"), 0);
  ASSERT_EQ(AddDCState(no, "NY", "NEW YORK STATE"), 0);  // only that state's name changes
  std::string image = file();
  EXPECT_EQ(image.substr(6, 6), "CANY  ");
  EXPECT_EQ(image.substr(146, 20), pad("NEW YORK STATE", 20));

  // 60 states: a new code gives -1 and the file stays as it was.
  std::vector<std::string> codes(1, ""), names(1, "");
  for (int i = 0; i < 60; ++i) {
    codes.push_back(std::string(1, static_cast<char>('A' + i / 26)) +
                    static_cast<char>('A' + i % 26));
    names.push_back("S");
  }
  ASSERT_EQ(PutDCStateList(no, codes, names), 0);
  image = file();
  EXPECT_EQ(AddDCState(no, "ZZ", "NEW"), -1);
  EXPECT_EQ(file(), image);
  EXPECT_EQ(AddDCState(no, "AA", "RENAMED"), 0);

  // A blank second module entry takes the new module.
  std::vector<std::string> mc = {"", "NY01", "    ", "NJ01"};
  std::vector<std::string> md = {"", "A", "B", "C"};
  std::string bytes = file().substr(0, 1326) + pad("NY01", 4) + pad("A", 35) +
                      std::string(39, ' ') + pad("NJ01", 4) + pad("C", 35);
  close(no);
  write(bytes);
  no = open_writer();
  ASSERT_EQ(AddDCModule(no, "CT01", "CONNECTICUT"), 0);
  EXPECT_EQ(file().substr(1326 + 39, 15), "CT01CONNECTICUT");
  ASSERT_EQ(AddDCModule(no, "FD01", "FEDERAL"), 0);  // appended behind the last
  EXPECT_EQ(file().size(), 1326u + 4 * 39);
  EXPECT_EQ(file().substr(1326 + 3 * 39, 11), "FD01FEDERAL");
  close(no);
}

TEST_F(DCWriterTest, OwnerAndGroupOnlyAndNoTraceOfThePasswords) {
  write_blank();
  ::chmod(path().c_str(), 0644);
  const int16_t no = open_writer();
  lib::system::TraceBlock.TraceLevel = 19001;
  ASSERT_EQ(PutDCPasswords(no, "QZK", "WVJ"), 0);
  std::vector<std::string> mc = {"", "NY01"}, md = {"", "QZK IN A DESCRIPTION"};
  int16_t n = no;
  ASSERT_EQ(PutDCModuleList(n, mc, md), 0);
  lib::system::TraceBlock.TraceLevel = 0;
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  for (const auto& m : data_test::messages()) EXPECT_EQ(m.text.find("WVJ"), std::string::npos);
  // The module list is shown at this level; the passwords never are.
  bool shown = false;
  for (const auto& m : data_test::messages()) shown |= m.text.find("NY01") != std::string::npos;
  EXPECT_TRUE(shown);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(host("c/DATA"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  close(no);
}

TEST_F(DCWriterTest, FailedWritesLeaveTheFileAsItWas) {
  write_blank(1);
  const std::string before = file();
  // Opened for reading only: every writer answers 70 and nothing changes.
  int16_t no = 0;
  std::string name = "C:\\DATA\\PTFDDC32";
  ASSERT_EQ(OpenCloseDCFile(no, name, kDCReadOnly), 0);
  EXPECT_EQ(PutDCPasswords(no, "AB", "CD"), 70);
  std::vector<std::string> codes = {"", "NY"}, names = {"", "NEW YORK"};
  EXPECT_EQ(PutDCStateList(no, codes, names), 70);
  EXPECT_EQ(file(), before);
  close(no);
  // A file number that is not open: 52.
  int16_t none = 9;
  EXPECT_EQ(PutDCPasswords(none, "AB", "CD"), 52);
  EXPECT_EQ(PutDCModuleList(none, codes, names), 52);
  EXPECT_EQ(lib::system::TraceBlock.ErrProcName, "TXDBDCOT/PutDCModuleList");
  // Disk full while the new file is written: the old one stays.
  const int16_t w = open_writer();
  platform::dos::host_calls().write = [](int, const void*, unsigned long) -> long {
    errno = ENOSPC;
    return -1;
  };
  EXPECT_EQ(PutDCPasswords(w, "AB", "CD"), 61);
  platform::dos::reset_host_calls();
  EXPECT_EQ(file(), before);
  close(w);
}

TEST_F(DCWriterTest, WriterKeepsOtherWritersOutAndReadersSeeAWholeFile) {
  write_blank(1);
  const int16_t no = open_writer();
  ASSERT_EQ(PutDCPasswords(no, "AB", "CD"), 0);
  // Another workstation: a second writer is refused, a reader gets in and
  // reads the new passwords.
  const pid_t pid = fork();
  if (pid == 0) {
    platform::dos::close_all_files();
    lib::system::ChainCommon.DOSFileTable = {};
    int16_t other = 0;
    std::string name = "C:\\DATA\\PTFDDC32";
    const int refused = OpenCloseDCFile(other, name, kDCWriter) == 70 ? 0 : 1;
    std::string op, sup;
    int read = OpenCloseDCFile(other, name, kDCReadOnly);
    if (read == 0) read = GetDCPasswords(other, op, sup);
    _exit(refused != 0 ? 1 : read != 0 ? 2 : op != "AB" || sup != "CD" ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(no);
}

}  // namespace
