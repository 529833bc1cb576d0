// mkinstall's DC file, read back through the system's own readers: no
// passwords, the demo's states sorted, and its module list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/data/dc_file.h"
#include "platform/dos/dos.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace lib::data;

TEST(MkinstallDCFile, ReadsBackThroughTheReaders) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  ASSERT_NE(tmp, nullptr);
  const fs::path dir = fs::path(tmp) / "dc";
  fs::remove_all(dir);
  ASSERT_EQ(test_support::run_mkinstall(MKINSTALL, dir.string()), 0);
  ASSERT_EQ(platform::dos::set_drive_map("C=" + (dir / "c").string()), 0);

  int16_t no = 0;
  std::string name = "C:\\VELTAX\\PTPG92\\PTFDDC32";
  ASSERT_EQ(OpenCloseDCFile(no, name, kDCReadOnly), 0);
  // The presets differ from the expected empty passwords, so the checks prove that the reader
  // wrote to both strings.
  std::string op = "x";
  std::string sup = "x";
  ASSERT_EQ(GetDCPasswords(no, op, sup), 0);
  EXPECT_EQ(op, "");
  EXPECT_EQ(sup, "");
  std::vector<std::string> codes;
  std::vector<std::string> names;
  ASSERT_EQ(GetDCStateList(no, 0, codes, names), 0);
  // Entry 0 is blank and the states start at 1, which makes names[3] the name for NY. Names keep
  // their trailing blanks.
  EXPECT_EQ(codes, (std::vector<std::string>{"", "CT", "NJ", "NY"}));
  EXPECT_EQ(names[3], "NEW YORK            ");
  // The same vectors are passed again, so the exact match shows that the state list is replaced,
  // not added to. Modules are not sorted as the states are: NY01 comes before NJ01 and CT01.
  ASSERT_EQ(GetDCModuleList(no, codes, names), 0);
  EXPECT_EQ(codes, (std::vector<std::string>{"", "FD01", "NY01", "NJ01", "CT01"}));
  EXPECT_EQ(names[1], "FEDERAL INDIVIDUAL                 ");
  EXPECT_EQ(OpenCloseDCFile(no, name, kDCClose), 0);
}

}  // namespace
