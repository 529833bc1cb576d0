// The test trace: which messages reach it (level and filter), the lines
// of the WKDSPM file in modes 4 to 6, and the pause with its answers.
#include "lib/ui/test_trace.h"

#include <sys/stat.h>

#include <regex>

#include "tests/lib/ui/exception/exception_fixture.h"

namespace {

using exception_test::ExceptionTest;
namespace sys = lib::system;

const char* const kTraceFile = "TRACE/WKDSPM01.TMP";

class TestTraceTest : public ExceptionTest {
 protected:
  void trace_at(int16_t level) {
    sys::TraceBlock.TraceLevel = level;
    sys::TraceBlock.ProcTraceName = "LoadDC";
  }
  bool trace_file_exists() const { return std::filesystem::exists(root_ / kTraceFile); }
};

TEST_F(TestTraceTest, Mode4LogsMessagesThatHoldTheFilter) {
  trace_at(2004);
  lib::ui::test_filter() = "OPEN";
  lib::ui::ShowMessage(std::string_view("OPEN C:\\X.DAT"));
  lib::ui::ShowMessage(std::string_view("CLOSE C:\\X.DAT"));
  lib::ui::ShowStatus("REOPENED");
  lib::ui::ShowMessage(std::string_view("\x1bOPEN Y"));  // the Esc is not part of the message
  EXPECT_EQ(read_host(kTraceFile), "DM:OPEN C:\\X.DAT\r\nDS:REOPENED\r\nDM:OPEN Y\r\n");
  struct stat st {};
  ASSERT_EQ(stat((root_ / kTraceFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int open_entries = 0;
  for (const auto& e : sys::ChainCommon.DOSFileTable)
    if (e.FileName.find("WKDSPM01.TMP") != std::string::npos) ++open_entries;
  EXPECT_EQ(open_entries, 1);  // opened once and kept open
}

TEST_F(TestTraceTest, LevelsThatTraceNothing) {
  // 0, 1 and multiples of 10 never reach the trace; modes 2, 3 (no Ctrl-S
  // waiting), 7, 8 and 9 do nothing with what reaches it.
  for (int16_t level : {0, 1, 2000, -1990, 2002, 2003, 2007, 2008, 2009}) {
    SCOPED_TRACE(level);
    trace_at(level);
    lib::ui::ShowMessage(std::string_view("OPEN"));
    lib::ui::ShowStatus("OPEN");
    EXPECT_FALSE(trace_file_exists());
  }
  trace_at(2004);
  lib::ui::test_filter() = "ERR";
  lib::ui::ShowMessage(std::string_view("OPEN"));
  EXPECT_FALSE(trace_file_exists());
}

TEST_F(TestTraceTest, Mode5AddsTheMemoryLine) {
  trace_at(-1995);  // the last digit as written: 5
  lib::ui::ShowMessage(std::string_view("A"));
  EXPECT_EQ(read_host(kTraceFile), "LoadDC( 0 ): 512000 / 0 / 0 / 0 / 5120 /88|NoEMM\r\nDM:A\r\n");
}

TEST_F(TestTraceTest, Mode6AddsTheTimeLine) {
  trace_at(2006);
  lib::ui::ShowMessage(std::string_view("A"));
  lib::ui::ShowStatus("B");
  const std::string text = read_host(kTraceFile);
  std::smatch m;
  const std::regex lines(
      "LoadDCTime since last msg= ([0-9.]+)  TIMER= ([0-9.]+) \r\nDM:A\r\n"
      "LoadDCTime since last msg= ([0-9.]+)  TIMER= ([0-9.]+) \r\nDS:B\r\n");
  ASSERT_TRUE(std::regex_match(text, m, lines)) << text;
  EXPECT_NEAR(std::stod(m[3]), std::stod(m[4]) - std::stod(m[2]), 0.011);
}

TEST_F(TestTraceTest, TraceFileNeverFollowsALink) {
  const std::filesystem::path target = root_ / "elsewhere.txt";
  { std::ofstream(target) << "keep"; }
  std::filesystem::create_symlink(target, root_ / kTraceFile);
  trace_at(2004);
  lib::ui::ShowMessage(std::string_view("A"));
  EXPECT_EQ(read_host("elsewhere.txt"), "keep");
}

TEST_F(TestTraceTest, PauseAnswers) {
  // F changes the filter and asks again; a number becomes the level.
  trace_at(2001);
  ui_test::type("F  ERR\r0\r");
  lib::ui::ShowMessage(std::string_view("ERR IN X"));
  EXPECT_EQ(lib::ui::test_filter(), "ERR");
  EXPECT_EQ(sys::TraceBlock.TraceLevel, 0);
  EXPECT_EQ(ui_test::cells_text(1, 2, 25), " 2001 (H/S/F<str>/Q)F  ER");
  EXPECT_EQ(ui_test::cells_text(2, 1, 21), " 2001 (H/S/F<str>/Q)0");
  EXPECT_TRUE(ui_test::keys.empty());

  // H shows the open files, S is refused here (a beep), Backspace takes a
  // character back; an empty answer keeps the level.
  struct Case {
    const char* typed;
    int16_t level_after;
    int beeps;
  };
  const Case cases[] = {
      {"h\r\r", 2001, 0},
      {"S\r\r", 2001, 1},
      {"2x\b3\r", 23, 0},
      {"\r", 2001, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    trace_at(2001);
    lib::ui::test_filter().clear();
    ui_test::beeps = 0;
    ui_test::type(c.typed);
    lib::ui::ShowMessage(std::string_view("X"));
    EXPECT_EQ(sys::TraceBlock.TraceLevel, c.level_after);
    EXPECT_EQ(ui_test::beeps, c.beeps);
    EXPECT_TRUE(ui_test::keys.empty());
  }
  EXPECT_EQ(exception_test::shells_run, 0);
}

TEST_F(TestTraceTest, QEndsTheProgram) {
  trace_at(2001);
  ui_test::type("q\r");
  EXPECT_EXIT(lib::ui::ShowMessage(std::string_view("X")), ::testing::ExitedWithCode(1), "");
}

TEST_F(TestTraceTest, HShowsTheOpenFiles) {
  trace_at(2001);
  std::vector<std::string> row3;
  ui_test::on_wait = [&] { row3.push_back(ui_test::cells_text(3, 1, 9)); };
  ui_test::type("H\r\r");
  lib::ui::ShowMessage(std::string_view("X"));
  ASSERT_EQ(row3.size(), 3u);
  EXPECT_EQ(row3[2], "DOS FILES");
}

}  // namespace
