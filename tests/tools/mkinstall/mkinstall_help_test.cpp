// mkinstall's help files and the demo group's BE file, read back as the
// programs read them: every topic the screens ask for has its header and
// text in the product help file (both names), and the BE file walks its
// entities with no calculation lock set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/data/be_file.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/help.h"
#include "platform/dos/dos.h"
#include "tests/support/installed.h"

namespace {

namespace sys = lib::system;

class MkinstallHelp : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(test_support::enter_installation(MKINSTALL)); }
};

TEST_F(MkinstallHelp, EveryTopicTheScreensAskForIsInBothProductHelpFiles) {
  struct Topic {
    const char* topic;
    int16_t field;
  };
  const Topic topics[] = {{"SEL01", 0}, {"SEL02", 0}, {"VERS", 0},  {"DELW1", 0}, {"DELL1", 0},
                          {"SELG0", 0}, {"SELG2", 0}, {"PASS", 0},  {"OPSN3", 1}, {"OPSN3", 2},
                          {"SSWD1", 0}, {"SSWD2", 0}, {"SSWD3", 0}, {"DCFL1", 0}, {"DCSEL", 0},
                          {"DCSLM", 0}, {"GN001", 0}, {"GN002", 0}, {"GN003", 0}, {"FRMPO", 0}};
  const std::string common = lib::ui::help_file_name("");
  EXPECT_EQ(common, "C:\\VELTAX\\TXPG92\\TXFSHL32");
  for (const std::string& name : {common, std::string("C:\\VELTAX\\PTPG92\\PTFSHL32")}) {
    SCOPED_TRACE(name);
    int16_t file_no = 0;
    ASSERT_EQ(lib::ui::open_help_file(name, file_no), 0);
    for (const Topic& t : topics) {
      SCOPED_TRACE(std::string(t.topic) + "/" + std::to_string(t.field));
      const std::string prefix = lib::ui::help_key_prefix(t.topic, t.field);
      lib::ui::HelpHeader h;
      ASSERT_EQ(lib::ui::read_help_header(file_no, prefix, h), 0);
      // The window fits a screen of 25 rows, for both viewers.
      const lib::ui::HelpHeader wide = lib::ui::widened_help_header(h);
      EXPECT_GE(wide.LeftCol, 2);
      EXPECT_LE(wide.LeftCol + wide.Width + 3, 80);
      EXPECT_LE(h.Lines + 6, 25);
      // The pages hold every line, and the text fits the width.
      std::string key = prefix + '\1';
      lib::ui::HelpRecord r;
      int lines = 0;
      for (int16_t rc = lib::ui::read_help_record(5, file_no, key, r);
           rc == 0 && r.Topic + static_cast<char>(r.FieldNo) == prefix;
           rc = lib::ui::read_help_record(6, file_no, key, r)) {
        ++lines;
        EXPECT_EQ(r.LineNo, lines);
        EXPECT_LE(sys::TrimRight(r.Text).size(), static_cast<size_t>(h.Width)) << r.Text;
      }
      EXPECT_GE(lines, 3);
      EXPECT_EQ(h.Pages, (lines + h.Lines - 1) / h.Lines);
    }
    lib::ui::close_help_file(file_no);
  }
}

TEST_F(MkinstallHelp, TheDemoGroupsEntitiesHaveNoCalcLock) {
  sys::PutSysField(8, "DEM", "");
  EXPECT_EQ(lib::data::BEFileName(), "C:\\VELTAX\\PTDT92\\BEDEM.BTV");
  lib::data::BEHandle be;
  std::string name;
  ASSERT_EQ(lib::data::OpenCloseBEFile(0, be, name, 0), 0);
  std::vector<std::string> tins;
  std::string tin, rec;
  int16_t rc = lib::data::GetBERecord(be, tin, rec, "F", 0);
  for (; rc == 0; rc = lib::data::GetBERecord(be, tin, rec, "+", 0)) {
    tins.push_back(rec.substr(1, 9));
    EXPECT_EQ(lib::data::BECalcLock(rec), 0);
  }
  EXPECT_EQ(rc, lib::data::kBtrEndOfFile);
  EXPECT_EQ(tins, (std::vector<std::string>{"111223333", "222334444", "333445555"}));
  EXPECT_EQ(lib::data::OpenCloseBEFile(1, be, name, 0), 0);
}

}  // namespace
