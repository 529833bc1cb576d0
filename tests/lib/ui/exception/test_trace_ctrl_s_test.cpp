// The test trace's mode 3: one key typed ahead is taken per traced
// message, and only Ctrl-S makes that message pause. The keys come from
// the headless key script, which this process reads on its first poll,
// so the script is written before anything polls.
#include <fstream>

#include "lib/ui/test_trace.h"
#include "tests/lib/ui/exception/exception_fixture.h"

namespace {

using exception_test::ExceptionTest;
namespace sys = lib::system;

TEST_F(ExceptionTest, OnlyCtrlSTypedAheadPauses) {
  const char* script = std::getenv("TXKEYS");
  ASSERT_NE(script, nullptr);
  { std::ofstream(script, std::ios::trunc) << "{Ahead}{Key 19} {Ahead}\"x\"\n"; }
  sys::TraceBlock.TraceLevel = 2003;
  std::vector<std::string> prompts;
  ui_test::on_wait = [&] { prompts.push_back(ui_test::cells_text(1, 2, 20)); };
  ui_test::type("\r");  // the answer to the one pause: go on
  struct Step {
    const char* waiting;  // what the poll finds
    size_t prompts_after;
  };
  const Step steps[] = {
      {"Ctrl-S", 1},   // pauses
      {"x", 1},        // taken and lost, no pause
      {"nothing", 1},  // nothing waiting, no pause
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.waiting);
    lib::ui::ShowMessage(std::string_view("X"));
    EXPECT_EQ(prompts.size(), s.prompts_after);
  }
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0], " 2003 (H/S/F<str>/Q)");
  EXPECT_EQ(sys::TraceBlock.TraceLevel, 2003);
  EXPECT_TRUE(ui_test::keys.empty());
}

}  // namespace
