// The installation's exception help file and programs, as the exception
// screen finds them: mkinstall writes them, and they are read back by the
// name ProgramException builds, through the record-manager wrapper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "tests/support/installed.h"

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;

TEST(ExceptionHelpFile, StatusTopicsReadBackByTheScreensName) {
  ASSERT_NO_FATAL_FAILURE(test_support::enter_installation(MKINSTALL));
  const std::string help_file = sys::CommonDir() + "TXFSEH" + sys::GetSysField(7);
  EXPECT_EQ(help_file, "C:\\VELTAX\\TXPG92\\TXFSEH32");

  int16_t file_no = 0;
  char buffer[83] = {};
  int16_t len = 0;
  std::string key = help_file + " ";
  ASSERT_EQ(BtrieveFar(0, file_no, buffer, len, key, 0), 0);
  for (const char* topic : {"00053", "00061", "00070", "19085"}) {
    SCOPED_TRACE(topic);
    key = std::string(topic) + std::string(2, '\0');
    len = sizeof buffer;
    ASSERT_EQ(BtrieveFar(5, file_no, buffer, len, key, 0), 0);  // the header
    EXPECT_EQ(len, 83);
    EXPECT_EQ(std::string(buffer, 7), std::string(topic) + std::string(2, '\0'));
    EXPECT_EQ(buffer[7], 60);   // width
    EXPECT_EQ(buffer[8], 8);    // lines per page
    EXPECT_EQ(buffer[9], 1);    // pages
    EXPECT_EQ(buffer[10], 10);  // left column
    len = sizeof buffer;
    ASSERT_EQ(BtrieveFar(6, file_no, buffer, len, key, 0), 0);  // its first line
    EXPECT_EQ(std::string(buffer, 7), std::string(topic) + '\0' + '\1');
    EXPECT_NE(std::string(buffer + 7, 76), std::string(76, ' '));
  }
  key = "00999" + std::string(2, '\0');
  len = sizeof buffer;
  EXPECT_EQ(BtrieveFar(5, file_no, buffer, len, key, 0), lib::data::kBtrKeyNotFound);
  len = 0;
  EXPECT_EQ(BtrieveFar(1, file_no, buffer, len, key, 0), 0);

  // The programs that are built lie under their DOS names.
  if (std::filesystem::exists(std::string(TX_BUILD_TREE) + "/programs/small/netprim/NETPRIM")) {
    EXPECT_TRUE(platform::dos::file_exists(sys::CommonDir() + "NETPRIM.EXE"));
  }
  if (std::filesystem::exists(std::string(TX_BUILD_TREE) + "/programs/small/txscreen/TXSCREEN")) {
    EXPECT_TRUE(platform::dos::file_exists(sys::SystemDir() + "TXSCREEN.EXE"));
  }
}

}  // namespace
