// ui_demo through the real terminal path: the program runs in a tmux pane
// of 80 x 25 and of 80 x 50, keys are sent as a terminal sends them, and
// the pane's text is read back. Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include "tests/e2e/ui/demo_install.h"
#include "tests/support/tmux.h"

namespace {

using namespace demo_install;
using test_support::have_tmux;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}

struct Size {
  int rows;
  const char* field2;
};

class UiDemoTmux : public ::testing::TestWithParam<Size> {};

TEST_P(UiDemoTmux, FormBoxesAndQuit) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const Size size = GetParam();
  fs::path dir = scratch("tmux" + std::to_string(size.rows));
  write_control_file(dir, size.field2);
  test_support::Tmux t(dir, "txui", "demo", 15);
  std::string command = "cd '" + dir.string() + "' && env TXDRIVES='C=" + dir.string() +
                        "' 'TXCURDIR=C:\\' WSID=01 '" + UI_DEMO_PATH + "'; sleep 60";
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", std::to_string(size.rows),
                    command}),
            0);
  ASSERT_TRUE(t.wait_for("Demo Form")) << t.capture();
  std::vector<std::string> screen = lines(t.capture());
  ASSERT_GE(screen.size(), static_cast<size_t>(size.rows));
  // The title bar, the context line with the row count, the key-help line.
  EXPECT_NE(screen[0].find("DEMO SUITE \u2500\u2500 Screen Demo"), std::string::npos) << screen[0];
  EXPECT_NE(screen[0].find("\u2592"), std::string::npos);
  EXPECT_NE(screen[size.rows - 3].find("Rows:" + std::to_string(size.rows)), std::string::npos)
      << screen[size.rows - 3];
  EXPECT_NE(screen[size.rows - 1].find("F1=Help F2=Windows F3=Prompt F5=Accept F10=Quit"),
            std::string::npos)
      << screen[size.rows - 1];
  EXPECT_NE(screen[3].find("\u2553"), std::string::npos);  // the window's top-left corner

  t.keys({"smith", "Enter", "12345", "Enter", "123190", "Enter"});
  ASSERT_TRUE(t.wait_for("12/31/90")) << t.capture();
  EXPECT_NE(t.capture().find("SMITH"), std::string::npos);
  EXPECT_NE(t.capture().find("123.45"), std::string::npos);

  t.keys({"F5"});
  ASSERT_TRUE(t.wait_for("Name: SMITH")) << t.capture();
  EXPECT_NE(t.capture().find("<OK>"), std::string::npos);
  t.keys({"Tab", "Enter"});
  ASSERT_TRUE(t.wait_for("Cancelled")) << t.capture();

  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Quit the demo?")) << t.capture();
  t.keys({"Tab", "Enter"});
  ASSERT_TRUE(
      t.wait_for("NAME=SMITH|AMOUNT=    123.45|DATE=123190|ROWS=" + std::to_string(size.rows)))
      << t.capture();
}

// The client form in a real terminal: fields typed, the radio run and a
// toggle, the page scrolled down with PgDn, the field-number mode, F10.
TEST_P(UiDemoTmux, ClientForm) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const Size size = GetParam();
  fs::path dir = scratch("form" + std::to_string(size.rows));
  write_control_file(dir, size.field2);
  test_support::Tmux t(dir, "txui", "demo", 15);
  std::string command = "cd '" + dir.string() + "' && env TXDRIVES='C=" + dir.string() +
                        "' 'TXCURDIR=C:\\' WSID=01 '" + UI_DEMO_PATH + "' form; sleep 60";
  ASSERT_EQ(t.tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", std::to_string(size.rows),
                    command}),
            0);
  ASSERT_TRUE(t.wait_for("Client name")) << t.capture();
  std::vector<std::string> screen = lines(t.capture());
  ASSERT_GE(screen.size(), static_cast<size_t>(size.rows));
  int bottom = size.rows - 4;  // the viewport's last row, from 1
  EXPECT_NE(screen[bottom - 1].find("\u25bc"), std::string::npos) << screen[bottom - 1];
  EXPECT_NE(screen[size.rows - 1].find("F1=Help F2=Field F5=Accept F10=Quit"), std::string::npos);

  t.keys({"smith", "Tab", "ab", "Tab"});
  ASSERT_TRUE(t.wait_for("____AB")) << t.capture();
  EXPECT_NE(t.capture().find("SMITH"), std::string::npos);
  t.keys({"Tab", "Tab", "Space", "Space", "Tab", "Tab", "q", "Enter"});
  ASSERT_TRUE(t.wait_for("Type:Y/Blk=N")) << t.capture();
  t.keys({"y", "Tab"});
  // F2 and a field number: the radio run, whose chosen field takes the
  // cursor; Down moves the choice. F2 again, then Ctrl-End to the last
  // line of the page, which scrolls it.
  t.keys({"F2"});
  ASSERT_TRUE(t.wait_for("Field:")) << t.capture();
  t.keys({"27", "Enter", "Down", "Tab"});
  ASSERT_TRUE(t.wait_for("Field: 28")) << t.capture();
  t.keys({"F2", "C-End"});
  ASSERT_TRUE(t.wait_for("Last line")) << t.capture();
  ASSERT_TRUE(t.wait_for("\u25b2")) << t.capture();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("KEY=68|ROWS=" + std::to_string(size.rows) + "|1=SMITH|2=____AB"))
      << t.capture();
  std::string out = t.capture();
  EXPECT_NE(out.find("|5=P|6=01|7=Y|"), std::string::npos) << out;
  EXPECT_NE(out.find("|25= |26= |27=*|"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, UiDemoTmux, ::testing::Values(Size{25, "   3"}, Size{50, "   3X"}),
                         [](const auto& p) { return std::to_string(p.param.rows) + "rows"; });

}  // namespace
