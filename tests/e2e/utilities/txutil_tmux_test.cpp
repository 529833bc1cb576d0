// TXUTIL through the real terminal: the prior year's removal runs the
// system log program, which gets the terminal in its ordinary mode, reads
// a line from it, and gives it back; the program then ends on its own
// screen. Skipped when tmux is not installed.
#include "tests/support/tmux.h"
#include "txutil_run.h"

namespace {

using namespace txutil_run;
using test_support::have_tmux;

TEST_F(TxUtil, LogProgramGetsTheTerminalAndGivesItBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  fs::copy_file(TERMINAL_CHILD_PATH, c_ / "VELTAX/TXSYCL92.EXE",
                fs::copy_options::overwrite_existing);
  test_support::Tmux p(dir_, "txutil", "util", 15);
  const std::string command =
      "cd '" + (c_ / "VELTAX/PTPG92").string() + "' && env TXDRIVES='C=" + c_.string() +
      "' 'TXCURDIR=C:\\VELTAX\\PTPG92' WSID=01 '" + (c_ / "VELTAX/PTPG92/TXUTIL.EXE").string() +
      "' 408; echo EXIT=$?; sleep 60";
  ASSERT_EQ(p.tmux({"new-session", "-d", "-s", "util", "-x", "80", "-y", "25", command}), 0);
  ASSERT_TRUE(p.wait_for("permanently deleted from drive C:")) << p.capture();
  p.keys({"Tab", "Enter"});
  ASSERT_TRUE(p.wait_for("CHILD RUNNING tty=1")) << p.capture();
  p.keys({"hello", "Enter"});
  ASSERT_TRUE(p.wait_for("EXIT=0")) << p.capture();
  const std::string screen = p.capture();
  EXPECT_NE(screen.find("CHILD GOT [hello]"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(c_ / "VELTAX/PTPG91"));
}

}  // namespace

namespace {

// What a long function shows reaches the terminal when it is shown, not
// at the next wait for a key: the scan's and the deletion's messages, the
// group's status, and the end message before the program hands back.
TEST_F(TxUtil, MessagesOfDeleteWorkFilesReachTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  test_support::Tmux p(dir_, "txutil", "util", 15);
  const std::string command =
      "cd '" + (c_ / "VELTAX/PTPG92").string() + "' && env TXDRIVES='C=" + c_.string() +
      "' 'TXCURDIR=C:\\VELTAX\\PTPG92' WSID=01 '" + (c_ / "VELTAX/PTPG92/TXUTIL.EXE").string() +
      "' 401; echo EXIT=$?; sleep 60";
  ASSERT_EQ(p.tmux({"new-session", "-d", "-s", "util", "-x", "80", "-y", "25", p.gated(command)}),
            0);
  p.record();
  ASSERT_TRUE(p.open_gate());
  ASSERT_TRUE(p.wait_for("Delete Workfile Options")) << p.capture();
  p.keys({"X", "F5"});
  ASSERT_TRUE(p.wait_for("Select Workfiles to Delete")) << p.capture();
  p.keys({"Tab", "Enter", "F5"});
  ASSERT_TRUE(p.wait_for("EXIT=0")) << p.capture();
  const std::string sent = p.recorded();
  for (const char* text :
       {"ONE MOMENT PLEASE", "DELETING WORKFILES", "Group = ACM", "RETURNING TO MENU"})
    EXPECT_NE(sent.find(text), std::string::npos) << text << "\n" << sent;
  EXPECT_FALSE(fs::exists(c_ / "VELTAX/PTWK92/PLACM001.TMP"));
}

}  // namespace
