// TXSETUP through the real terminal path (a firm record, both passwords,
// the usage text): the program runs in a tmux pane of 80 x 25 on an
// installation written by mkinstall, keys are sent as a terminal sends
// them and the pane is read back. Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include "setup_fixture.h"
#include "tests/support/tmux.h"

namespace setup_test {
namespace {

using test_support::have_tmux;

class SetupTmux : public SetupInstall {
 protected:
  // The shell command that runs TXSETUP with words in the installation and
  // then says that it ended.
  std::string command(const std::string& words) const {
    return "env TXDRIVES='C=" + (dir_ / "inst/c").string() +
           "' 'TXCURDIR=C:\\VELTAX\\PTPG92' WSID=01 '" + (system_dir() / "TXSETUP.EXE").string() +
           "' " + words + "; echo \"setup ended $?\"; sleep 60";
  }
};

TEST_F(SetupTmux, FirmRecordInsertedAndRemovedInATerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  test_support::Tmux t(dir_, "txsetup", "setup", 30);
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "setup", "-x", "80", "-y", "25", command("-F")}), 0);
  ASSERT_TRUE(t.wait_for("Data file does not yet exist")) << t.capture();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("^PgDn")) << t.capture();
  EXPECT_NE(t.capture().find("Firm Information"), std::string::npos);
  t.keys({"0001", "F5"});
  ASSERT_TRUE(t.wait_for("Key not found.  Insert new record?")) << t.capture();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("F4=Delete")) << t.capture();
  t.keys({"Escape"});  // the new record is removed again
  ASSERT_TRUE(t.wait_for("^PgDn")) << t.capture();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for("setup ended 0")) << t.capture();
}

TEST_F(SetupTmux, BothPasswordsSetAndRetypedInATerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  test_support::Tmux t(dir_, "txsetup", "setup", 30);
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "setup", "-x", "80", "-y", "25", command("-S")}), 0);
  ASSERT_TRUE(t.wait_for("Supervisor Password")) << t.capture();
  t.keys({"QZX", "Tab", "WVJ", "F5"});
  ASSERT_TRUE(t.wait_for("Retype Operator Password:")) << t.capture();
  EXPECT_EQ(t.capture().find("QZX"), std::string::npos);  // hidden: one "*" a letter
  t.keys({"qzx", "Enter"});
  ASSERT_TRUE(t.wait_for("Retype Supervisor Password:")) << t.capture();
  t.keys({"WVJ", "Enter"});
  ASSERT_TRUE(t.wait_for("setup ended 0")) << t.capture();
  EXPECT_EQ(read_file(system_dir() / "PTFDDC32").substr(0, 6), "QZXWVJ");
}

TEST_F(SetupTmux, TheUsageTextStaysOnTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  test_support::Tmux t(dir_, "txsetup", "setup", 30);
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "setup", "-x", "80", "-y", "25", command("-X")}), 0);
  ASSERT_TRUE(t.wait_for("setup ended 0")) << t.capture();
  const std::string pane = t.capture();
  EXPECT_NE(pane.find("USAGE IS:"), std::string::npos) << pane;
  EXPECT_NE(pane.find("             -P =Preparer"), std::string::npos) << pane;
}

// Started from the menu: the end message reaches the terminal before
// control goes back to the menu.
TEST_F(SetupTmux, ReturningToMenuReachesTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  test_support::Tmux t(dir_, "txsetup", "setup", 30);
  const std::string menu = "env TXDRIVES='C=" + (dir_ / "inst/c").string() +
                           "' 'TXCURDIR=C:\\VELTAX\\PTPG92' WSID=01 '" +
                           (dir_ / "inst/c/VELTAX/TXPG92/TXSYMENU.EXE").string() +
                           "'; echo \"menu ended $?\"; sleep 60";
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "setup", "-x", "80", "-y", "25", t.gated(menu)}), 0);
  t.record();
  ASSERT_TRUE(t.open_gate());
  ASSERT_TRUE(t.wait_for("End of day")) << t.capture();
  t.keys({"506", "Enter"});
  ASSERT_TRUE(t.wait_for("Firm Information")) << t.capture();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for("End of day")) << t.capture();
  t.keys({"E", "Enter"});
  ASSERT_TRUE(t.wait_for("menu ended 0")) << t.capture();
  EXPECT_NE(t.recorded().find("RETURNING TO MENU"), std::string::npos);
}

}  // namespace
}  // namespace setup_test
