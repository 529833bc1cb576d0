// Tests of the error and entry traces and the message-line hook.

#include "lib/system/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lib::system {
namespace {

// Collects what the traces send to the message line in one list and compares it, and the shared
// trace block, with what each call should leave. SetUp empties the list and the block and installs
// capture as the hook. A test then sets TraceLevel, calls a trace function and reads shown, so the
// level has to be set before the call.
std::vector<std::string> shown;
void capture(std::string_view text) {
  // The view is copied into a string, since its text may be gone once the call returns.
  shown.emplace_back(text);
}

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.clear();
    TraceBlock = TraceBlockRecord{};
    ModuleErr = 0;
    SetMessageHook(capture);
  }
  // The hook is shared by the whole process, so capture would otherwise go on collecting lines
  // from later tests.
  void TearDown() override { SetMessageHook(nullptr); }
};

TEST_F(TraceTest, ErrorTraceTextAndBlock) {
  struct Case {
    int16_t level;
    int err, line;
    const char* name;
    const char* text;  // nullptr: nothing shown
  };
  // The threshold is 1000: 999 stays silent. An error of 70000 keeps its low 16 bits, 70000 -
  // 65536 = 4464, in the text as in the return value.
  const Case cases[] = {
      {1000, 53, 120, "TXSETATR(SetRAttrs)", "Error Trace, proc:TXSETATR(SetRAttrs) 120 53"},
      {1500, 1018, 0, "TXFINDIT(FindNext)", "Error Trace, proc:TXFINDIT(FindNext) 0 1018"},
      {1000, -1, 7, "SelectGroup", "Error Trace, proc:SelectGroup 7-1"},  // minus, no blank
      {1000, 70000, 1, "X", "Error Trace, proc:X 1 4464"},                // 16-bit store
      {999, 53, 5, "TXSYOTHR", nullptr},                                  // below 1000: silent
      {-1000, 53, 5, "TXSYOTHR", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    TraceBlock.TraceLevel = c.level;
    const ProcStatus rc = TraceError(c.err, c.line, c.name);
    EXPECT_EQ(rc, static_cast<int16_t>(c.err));
    // Checked for the silent cases too: the block is filled whatever the level, and the level
    // decides only about the line shown.
    EXPECT_EQ(TraceBlock.LastErr, rc);
    EXPECT_EQ(TraceBlock.LastErl, c.line);
    EXPECT_EQ(TraceBlock.ErrProcName, c.name);
    if (c.text == nullptr) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.text);
    }
  }
  EXPECT_EQ(ModuleErr, 0);  // a local handler leaves ModuleErr alone
}

TEST_F(TraceTest, ModuleErrorSetsModuleErrAndDefaultsToModuleName) {
  TraceBlock.TraceLevel = 1000;
  TraceBlock.ModuleName = "TXSYOPSN";
  // Without a name the text takes ModuleName. The second call passes one, which wins, and its 61
  // replaces the 76 in ModuleErr.
  EXPECT_EQ(ModuleError(76, 42), 76);
  EXPECT_EQ(ModuleErr, 76);
  EXPECT_EQ(TraceBlock.ErrProcName, "TXSYOPSN");
  EXPECT_EQ(ModuleError(61, 9, "TXSYOTHR"), 61);
  EXPECT_EQ(ModuleErr, 61);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Error Trace, proc:TXSYOPSN 42 76");
  EXPECT_EQ(shown[1], "Error Trace, proc:TXSYOTHR 9 61");
}

TEST_F(TraceTest, EntryTracesReportTheReserveAndNeverRaiseTheLevel) {
  ReserveStack(5120);
  TraceBlock.TraceLevel = 1000;
  TraceBlock.ProcTraceName = "TXUPREL(CheckRelease)";
  TraceBlock.ModuleName = "TXUICODE";
  ProcTrace();
  ModuleTrace();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Proc Trace:TXUPREL(CheckRelease) Unused stack= 5120");
  EXPECT_EQ(shown[1], "Proc Trace:TXUICODE Unused stack= 5120");
  EXPECT_EQ(StackUnused(), 5120);
  ReserveStack(100);  // even a tiny reserve never switches tracing on
  TraceBlock.TraceLevel = 0;
  ProcTrace();
  EXPECT_EQ(TraceBlock.TraceLevel, 0);
  // SetUp does not reset the reserve, so the tiny one must not be left behind.
  ReserveStack(4096);
}

TEST_F(TraceTest, NoHookIsSilent) {
  SetMessageHook(nullptr);
  // At this level a hook would get the line, so the empty list is due to the missing hook alone.
  TraceBlock.TraceLevel = 1000;
  EXPECT_EQ(TraceError(5, 1, "X"), 5);
  SystemMessage("nothing");
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace lib::system
