// Delete Work Files through its screens: what the deletion changes for
// its run is put back afterwards.
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "programs/utilities/hooks.h"
#include "programs/utilities/utilities.h"
#include "util_fixture.h"

namespace {

using namespace util_test;

class WorkFileDeletion : public UtilFixture {
 protected:
  void SetUp() override { Install(); }
};

// Delete Work Files on drive F: points the work directories there by
// changing fields 8, 61 and 74 in memory and dropping WK and SP: all of
// them are the workstation's own again afterwards, so the record a later
// "W" write stores is the one from before.
TEST_F(WorkFileDeletion, TheFieldsAndSettingsChangedForTheDeletionArePutBack) {
  ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string() + ";F=" + (c_ / "VELTAX").string() +
                                         ",remote"),
            0);
  StartScreen();
  namespace sys = lib::system;
  sys::PutSysField(8, "SMI", "");
  setenv("WK", "C", 1);
  setenv("SP", "C", 1);
  const std::string before = sys::ChainCommon.SysCtlRecord;
  const std::string f5 = std::string(1, '\0') + static_cast<char>(63);
  // Calculation work files; drive F, group ACM marked; "Yes" to the
  // calculation-lock warning of the network drive.
  keys() = {"X", f5, "F", kTab, kEnter, f5, kEnter};
  ASSERT_EQ(programs::utilities::RunDeleteWorkfiles(), 0);
  EXPECT_TRUE(keys().empty());
  EXPECT_FALSE(has("VELTAX/PTWK92/PLACM001.TMP"));  // the deletion ran on F:
  EXPECT_TRUE(has("VELTAX/PTWK92/PLSMI001.TMP"));
  EXPECT_EQ(sys::ChainCommon.SysCtlRecord, before);
  EXPECT_EQ(sys::WorkDir(), "C:\\VELTAX\\PTWK92\\");
  ASSERT_NE(std::getenv("WK"), nullptr);
  ASSERT_NE(std::getenv("SP"), nullptr);
  EXPECT_STREQ(std::getenv("WK"), "C");
  EXPECT_STREQ(std::getenv("SP"), "C");
  unsetenv("WK");
  unsetenv("SP");
}

}  // namespace
