// The program-control queue in fields 168 to 192 of a record in memory:
// the layout AddProcess writes, and the stepping operations on small
// queues given as entry texts.
#include "lib/system/program_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"

namespace {

namespace sys = lib::system;

class ProgramQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::ChainCommon = sys::ChainCommonBlock{};
    sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
    sys::ChainCommon.SysCtlFileNo = 1;  // loaded, no file behind it
    sys::PutSysField(167, "BEFORE", "");
    sys::PutSysField(193, "AFTER", "");
  }
  void TearDown() override {
    // Nothing outside fields 168 to 192 is ever touched.
    EXPECT_EQ(sys::GetSysField(167), "BEFORE");
    EXPECT_EQ(sys::GetSysField(193), "AFTER");
  }
  // A queue of entries ("number" + flag A), current index and count.
  static void make(const std::vector<std::string>& entries, int current) {
    sys::PutSysField(168, "", "");
    for (const std::string& e : entries) {
      sys::ProcessEntry p;
      p.Number = static_cast<int16_t>(std::stoi(e.substr(0, e.size() - 1)));
      p.FlagA = e.back();
      ASSERT_EQ(sys::AddProcess(p), 0);
    }
    std::string f = sys::GetSysField(168);
    f.resize(10, ' ');
    const std::string c = std::to_string(current);
    f.replace(6, 2, std::string(2 - c.size(), ' ') + c);
    sys::PutSysField(168, f, "");
  }
  // The queue as "current/count: n,n,..." from the record.
  static std::string state() {
    int16_t current = 0;
    int16_t count = 0;
    sys::QueueNumbers(current, count);
    std::string s = std::to_string(current) + "/" + std::to_string(count) + ":";
    for (int16_t k = 1; k <= count; ++k) {
      std::string f = sys::GetSysField(static_cast<int16_t>(167 + k));
      f.resize(10, ' ');
      s += (k > 1 ? "," : "") + std::to_string(std::stoi(f.substr(0, 4))) +
           (f[4] == ' ' ? "" : std::string(1, f[4]));
    }
    return s;
  }
};

TEST_F(ProgramQueueTest, AddProcessWritesTheLayout) {
  sys::ProcessEntry a{101, ' ', ' '};
  sys::ProcessEntry b{205, 'F', 'X'};
  ASSERT_EQ(sys::AddProcess(a), 0);
  EXPECT_EQ(sys::GetSysField(168), " 101   0 1");
  ASSERT_EQ(sys::AddProcess(b), 0);
  EXPECT_EQ(sys::GetSysField(168), " 101   0 2");
  EXPECT_EQ(sys::GetSysField(169), " 205FX");
  // A 26th entry does not fit and changes nothing.
  for (int i = 3; i <= 25; ++i) ASSERT_EQ(sys::AddProcess(a), 0);
  EXPECT_EQ(sys::GetSysField(168), " 101   025");
  const std::string before = sys::ChainCommon.SysCtlRecord;
  EXPECT_EQ(sys::AddProcess(b), -1);
  EXPECT_EQ(sys::ChainCommon.SysCtlRecord, before);
}

// A number is queued only when it fits the entry's 4 characters; one that
// does not is refused, never cut into another process's number.
TEST_F(ProgramQueueTest, AddProcessRefusesANumberThatDoesNotFit) {
  struct Case {
    int16_t number;
    int16_t result;
    const char* field168;
  };
  const Case cases[] = {
      {9999, 0, "9999FX 0 1"}, {-999, 0, "-999FX 0 1"}, {0, 0, "   0FX 0 1"}, {10000, -1, ""},
      {12345, -1, ""},         {32767, -1, ""},         {-1000, -1, ""},      {-32768, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    sys::PutSysField(168, "", "");
    const std::string before = sys::ChainCommon.SysCtlRecord;
    EXPECT_EQ(sys::AddProcess(sys::ProcessEntry{c.number, 'F', 'X'}), c.result);
    EXPECT_EQ(sys::GetSysField(168), c.field168);
    if (c.result != 0) {
      EXPECT_EQ(sys::ChainCommon.SysCtlRecord, before);
    }
  }
}

TEST_F(ProgramQueueTest, CurrentProcess) {
  sys::ProcessEntry e{7, 'Q', 'Q'};
  EXPECT_EQ(sys::GetCurrentProcess(e), -1);  // empty
  EXPECT_EQ(e.Number, 0);
  EXPECT_EQ(e.FlagA, ' ');
  make({"101 ", "205B"}, 0);
  EXPECT_EQ(sys::GetCurrentProcess(e), -2);  // queued, none current
  make({"101 ", "205B"}, 2);
  EXPECT_EQ(sys::GetCurrentProcess(e), 0);
  EXPECT_EQ(e.Number, 205);
  EXPECT_EQ(e.FlagA, 'B');
}

struct Step {
  std::vector<std::string> entries;
  int current;
  int back;  // NextProcess's argument; -1: StepForwardProcess, -2: StepBackProcess
  const char* after;
  const char* rule;
};

TEST_F(ProgramQueueTest, Stepping) {
  const Step cases[] = {
      {{"1B", "2 ", "3 "}, 0, 0, "2/3:1B,2,3", "a new queue passes over its first entry flagged B"},
      {{"1 ", "2F", "3 "},
       2,
       -1,
       "2/2:1,3",
       "an entry flagged F is dropped as the queue leaves it"},
      {{"1 ", "2 ", "3 ", "4 ", "5 "}, 3, -2, "2/2:1,2", "back drops the entries behind"},
      {{"1 ", "2 ", "3 "}, 3, 0, "2/2:1,2", "forward at the end steps back"},
      {{"1 ", "2B", "3 "}, 2, 0, "1/1:1", "forward from an entry flagged B steps back"},
      {{"1 ", "2F", "3 "}, 3, 1, "1/1:1", "back passes over entries flagged F"},
      {{"1F", "2 "}, 2, 1, "0/0:", "back stops at no entry"},
      {{}, 0, 0, "0/0:", "forward on an empty queue stays at the first entry"},
      {{"1 ", "2 "}, 0, 1, "0/2:1,2", "back with no entry current does nothing"},
  };
  for (const Step& c : cases) {
    SCOPED_TRACE(c.rule);
    make(c.entries, c.current);
    sys::ProcessEntry e;
    if (c.back >= 0) {
      (void)sys::NextProcess(static_cast<int16_t>(c.back), e);
    } else if (c.back == -1) {
      sys::StepForwardProcess();
    } else {
      sys::StepBackProcess();
    }
    EXPECT_EQ(state(), c.after);
  }
}

TEST_F(ProgramQueueTest, RemoveProcess) {
  make({"1 ", "2 ", "3 ", "4 "}, 3);
  EXPECT_EQ(sys::RemoveProcess(1), 0);
  EXPECT_EQ(state(), "2/3:2,3,4");  // the index still names process 3
  sys::ProcessEntry e;
  ASSERT_EQ(sys::GetCurrentProcess(e), 0);
  EXPECT_EQ(e.Number, 3);
  EXPECT_EQ(sys::RemoveProcess(3), -2);  // the current one stays
  EXPECT_EQ(sys::RemoveProcess(9), -1);
  EXPECT_EQ(sys::RemoveProcess(4), 0);
  EXPECT_EQ(state(), "2/2:2,3");
  EXPECT_EQ(sys::GetSysField(170), "");  // the last place is blanked
}

// Numbers of a damaged record outside 0 to 25 are taken as the nearest:
// no operation reaches past field 192.
TEST_F(ProgramQueueTest, DamagedNumbersStayInTheQueue) {
  sys::PutSysField(168, "   1  9999", "");
  sys::ProcessEntry e{1, ' ', ' '};
  EXPECT_EQ(sys::AddProcess(e), -1);
  sys::PutSysField(168, "   1F-5-5", "");
  sys::StepBackProcess();
  sys::StepForwardProcess();
  (void)sys::RemoveProcess(1);
  sys::PutSysField(168, "   1F9999", "");
  sys::StepForwardProcess();
  (void)sys::NextProcess(0, e);
}

}  // namespace
