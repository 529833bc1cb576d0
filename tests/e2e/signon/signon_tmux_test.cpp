// TXSIGNON through the real terminal path: an interactive sign-on on the
// mkinstall installation in a tmux pane of 80 x 25, typed as an operator
// would: the banner, the selections window, the menu stand-in, the end of
// the day; what reaches the terminal is recorded. Skipped when tmux is
// not installed.
#include "tests/e2e/signon/signon_fixture.h"
#include "tests/support/tmux.h"

namespace {

using namespace signon_test;
using test_support::have_tmux;

TEST(SignOnTmux, InteractiveSignOnAt80x25) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Installation inst("tmux");
  const fs::path done = inst.root() / "done";
  test_support::Tmux t(inst.root(), "txsign", "signon", 20);
  const std::string command =
      ". '" + (inst.root() / "env").string() + "' && TXMENUJOURNAL='" + inst.journal().string() +
      "' TXEMSDIR='" + (inst.root() / "ems").string() + "' '" +
      (inst.system() / "TXSIGNON.EXE").string() + "'; echo $? > '" + done.string() + "'; sleep 60";
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "signon", "-x", "80", "-y", "25", t.gated(command)}),
            0);
  t.record();
  ASSERT_TRUE(t.open_gate());
  // The banner, for three seconds or until a key.
  ASSERT_TRUE(t.wait_for("Start-Up and Operator Sign-On")) << t.capture();
  EXPECT_NE(t.capture().find("Individual Tax 1992"), std::string::npos);
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Sign On and Tax Group Selections")) << t.capture();
  EXPECT_NE(t.capture().find("Esc=Cancel F1=Help F5=Accept"), std::string::npos) << t.capture();
  // A new operator: created on OK; then the drive and the first group.
  t.keys({"abc", "Enter"});
  ASSERT_TRUE(t.wait_for("not exist, create?")) << t.capture();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Drive:C")) << t.capture();
  t.keys({"Enter"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("End of day")) << t.capture();
  EXPECT_EQ(field(inst.ws_record(), 126), "ABC");
  t.keys({"E", "Enter"});
  for (int i = 0; i < 200 && !fs::exists(done); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_file(done), "0\n");
  // The hand-over's message reached the terminal before the menu took it.
  EXPECT_NE(t.recorded().find("LOADING MENU"), std::string::npos);
  EXPECT_EQ(read_file(inst.journal()), "start operator=ABC queue=0/0 entries=\nend of day\n");
  EXPECT_EQ(field(inst.ws_record(), 21), "ABC");
  EXPECT_EQ(field(inst.ws_record(), 126), "");
}

}  // namespace
