// The record-manager wrapper against a scripted record manager: slots,
// open modes, retries on a locked file, the last-error record and traces.

#include "lib/data/btrieve_far.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "lib/system/chain_common.h"
#include "lib/system/trace.h"

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;

// ------------------------------------------------- the scripted manager
struct SeenCall {
  int op = 0;
  int key_no = 0;
  std::string key;
  // Copied on entry, before a successful open marks the block, so an open shows here exactly what
  // the wrapper handed in.
  std::string pos_block;
};

// What the fake answers and what it has seen. The locked answers are used up first; until they are
// gone, status_of is not looked at.
struct Script {
  std::vector<SeenCall> calls;
  int locked_answers = 0;        // answer 85 this many times first
  std::map<int, int> status_of;  // op -> status (0 when absent)
  int next_handle = 0;
};
// Global because the fake is installed as a plain function pointer and has nowhere else to keep
// state. SetUp replaces it before each test.
Script script;

// Answers through its reference parameters as well as its result: the mark goes into pos_block and
// the returned length into data_len.
int fake_manager(int op, std::string& pos_block, uint8_t* data, uint16_t& data_len,
                 std::string& key, int key_no) noexcept {
  // Recorded before any answer is chosen, so refused attempts count too. With 99 locked answers
  // the hundredth call succeeds and calls holds 100 entries.
  script.calls.push_back({op, key_no, key, pos_block});
  if (script.locked_answers > 0) {
    --script.locked_answers;
    return 85;
  }
  const auto it = script.status_of.find(op);
  const int status = it == script.status_of.end() ? 0 : it->second;
  // An open marks its position block, as the record manager's would.
  if (status == 0 && (op == 0 || op == 200)) {
    // Two characters replace two, so the block keeps its length. The modulo keeps the handle to
    // one digit: the first open writes H1, the tenth H0.
    pos_block.replace(0, 2, "H" + std::to_string(++script.next_handle % 10));
  }
  // Operation 5 hands back three bytes whatever its scripted status. The guards let a test pass no
  // buffer, or a length of 0, without anything being written.
  if (op == 5 && data != nullptr && data_len >= 3) {
    data[0] = 'R', data[1] = 'E', data[2] = 'C';
    data_len = 3;
  }
  return status;
}

// Each test runs against an empty script with the fake installed. The wrapper's file table,
// last-error record and trace level are globals, which the tests read and set directly.
class BtrieveFarTest : public data_test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    script = Script{};
    previous_ = lib::data::set_record_manager_call(&fake_manager);
  }
  void TearDown() override {
    // The pointer outlives the test object, so the former manager goes back before the base
    // fixture is torn down.
    lib::data::set_record_manager_call(previous_);
    DataFixture::TearDown();
  }
  // An open of name (with its blank) in mode; returns the status.
  int16_t open(const std::string& name, int16_t& file_no, int16_t mode = 0) {
    std::string key = name;
    int16_t len = 0;
    // On an open the key number argument carries the mode, which is why tests read the mode used
    // from key_no of the recorded call.
    return BtrieveFar(0, file_no, nullptr, len, key, mode);
  }
  int16_t simple(int16_t op, int16_t& file_no) {
    std::string key(20, ' ');
    int16_t len = 0;
    return BtrieveFar(op, file_no, nullptr, len, key, 0);
  }
  // A reference into the live table: it shows later changes too. A test that needs an earlier
  // state must take a copy.
  const sys::BtrieveSlot& slot(int n) { return sys::ChainCommon.BtrieveFileTable[n]; }

  lib::data::RecordManagerCall previous_ = nullptr;
};

TEST_F(BtrieveFarTest, OpenFindsAnOpenFileByItsExactName) {
  // All start at 0, so a match can come from the name alone and not from a slot number passed in.
  int16_t a = 0, again = 0, lower = 0, no_blank = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", a), 0);
  EXPECT_EQ(a, 20);  // the highest free slot
  EXPECT_EQ(slot(20).FileName, "C:\\DATA\\A.BTV ");
  ASSERT_EQ(slot(20).PosBlock.size(), 128u);

  ASSERT_EQ(open("C:\\DATA\\A.BTV ", again), 0);
  EXPECT_EQ(again, 20);
  EXPECT_EQ(script.calls.size(), 1u) << "an open file is found without a call";

  // Letter case and the trailing blank make another name.
  ASSERT_EQ(open("c:\\data\\a.btv ", lower), 0);
  ASSERT_EQ(open("C:\\DATA\\A.BTV", no_blank), 0);
  EXPECT_EQ(lower, 19);
  EXPECT_EQ(no_blank, 18);
  EXPECT_EQ(script.calls.size(), 3u);

  // A closed slot is the next one handed out.
  ASSERT_EQ(simple(1, a), 0);
  // The close writes 0 back through the caller's file number, so the old slot cannot be used again
  // by accident.
  EXPECT_EQ(a, 0);
  EXPECT_TRUE(slot(20).PosBlock.empty());
  EXPECT_TRUE(slot(20).FileName.empty());
  int16_t b = 0;
  ASSERT_EQ(open("C:\\DATA\\B.BTV ", b), 0);
  // Slots 19 and 18 are still held, so 20 is again the highest free one, ahead of 17.
  EXPECT_EQ(b, 20);
}

TEST_F(BtrieveFarTest, CallsUseTheSlotsOwnPositionBlock) {
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", f), 0);
  const std::string block = slot(f).PosBlock;
  EXPECT_EQ(block.substr(0, 2), "H1");

  char data[10] = {};
  int16_t len = 10;
  std::string key(10, ' ');
  ASSERT_EQ(BtrieveFar(5, f, data, len, key, 0), 0);
  EXPECT_EQ(script.calls.back().pos_block, block);
  EXPECT_EQ(len, 3) << "the length returned comes back";
  EXPECT_EQ(std::string(data, 3), "REC");
  EXPECT_EQ(f, 20);
}

TEST_F(BtrieveFarTest, APassedSlotIsTakenAsOpenOnlyWhileInUse) {
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", f), 0);
  // The number of a slot in use wins over the name: OTHER.BTV is not opened, and the caller gets
  // A.BTV's slot back with status 0.
  int16_t passed = f;
  ASSERT_EQ(open("C:\\DATA\\OTHER.BTV ", passed), 0);
  EXPECT_EQ(passed, f);
  EXPECT_EQ(script.calls.size(), 1u);

  // After a reset the caller's old number names nothing: it is opened.
  int16_t none = 0;
  ASSERT_EQ(simple(28, none), 0);
  // The same number that A.BTV held before the reset. The slot is now empty, so the open has to
  // reach the manager.
  int16_t stale = 20;
  ASSERT_EQ(open("C:\\DATA\\B.BTV ", stale), 0);
  EXPECT_EQ(script.calls.back().op, 0);
  EXPECT_EQ(slot(stale).FileName, "C:\\DATA\\B.BTV ");
}

TEST_F(BtrieveFarTest, TheTwentyFirstOpenGoesThroughTheScratchSlot) {
  for (int i = 1; i <= 20; ++i) {
    int16_t f = 0;
    ASSERT_EQ(open("C:\\DATA\\F" + std::to_string(i) + ".BTV ", f), 0);
    // Slots are handed out downwards: the first file gets 20, the twentieth gets 1. Slot 0 is not
    // given to a named file.
    ASSERT_EQ(f, 21 - i);
  }
  // A copy of the whole table, not a reference, or the comparison below would compare the table
  // with itself.
  const auto before = sys::ChainCommon.BtrieveFileTable;
  script.calls.clear();

  int16_t f = 0;
  // The open reports success although no slot could keep the file. The caller can tell only by the
  // file number, which stays 0.
  EXPECT_EQ(open("C:\\DATA\\F21.BTV ", f), 0);
  EXPECT_EQ(f, 0);
  ASSERT_EQ(script.calls.size(), 2u);
  EXPECT_EQ(script.calls[0].op, 0);
  EXPECT_EQ(script.calls[0].pos_block, std::string(128, ' '));
  EXPECT_EQ(script.calls[1].op, 1) << "the unreachable file is not left open";
  for (int n = 0; n <= 20; ++n) {
    EXPECT_EQ(slot(n).FileName, before[n].FileName) << n;
    EXPECT_EQ(slot(n).PosBlock, before[n].PosBlock) << n;
  }

  script.status_of[0] = 12;
  // A failing manager status comes back with 19000 added, so 12 becomes 19012.
  EXPECT_EQ(open("C:\\DATA\\F22.BTV ", f), 19012);
  EXPECT_EQ(f, 0);
  EXPECT_TRUE(slot(0).FileName.empty());
  // Slot 0 has been cleared by now, yet the name is still known here: it is recorded before the
  // scratch slot is released.
  EXPECT_EQ(sys::LastErrorBlock.LastBtrieveFile, "C:\\DATA\\F22.BTV ");
}

TEST_F(BtrieveFarTest, OpenModeFollowsDirectoryDriveAndBio) {
  // The system and common directories come from this record. Without it the mode rule does not
  // apply, as the next test shows.
  data_test::load_control_record();
  struct Case {
    const char* name;
    const char* bio;  // nullptr: unset
    int16_t asked;
    int16_t used;
  };
  const Case cases[] = {
      {"C:\\DATA\\X.BTV ", nullptr, 0, -1},           // local, outside: accelerated
      {"X.BTV ", nullptr, 0, -1},                     // current drive C: is local
      {"F:\\DATA\\X.BTV ", nullptr, 0, 0},            // network drive keeps normal
      {"f:\\DATA\\X.BTV ", nullptr, 0, -1},           // lower case: no such drive, local
      {"C:\\VELTAX\\PTPG92\\X.BTV ", nullptr, 0, 0},  // system directory
      {"C:\\VELTAX\\TXPG92\\X.BTV ", nullptr, 0, 0},  // common directory
      {"C:\\DATA\\X.BTV ", "V", 0, -3},
      {"F:\\DATA\\X.BTV ", "V", 0, -3},  // "BIO" rules the network drive too
      {"F:\\DATA\\X.BTV ", "A", 0, -1},
      {"C:\\DATA\\X.BTV ", "R", 0, 0},
      {"C:\\DATA\\X.BTV ", "RR", 0, 0},
      {"C:\\DATA\\X.BTV ", "X", 0, -1},           // other values change nothing
      {"C:\\VELTAX\\PTPG92\\X.BTV ", "V", 0, 0},  // "BIO" leaves shared files alone
      {"C:\\VELTAX\\PTPG92\\X.BTV ", "RR", -1, 0},
      {"C:\\DATA\\X.BTV ", "RR", -1, 0},
      {"C:\\DATA\\X.BTV ", "R", -1, -1},  // only "RR" undoes accelerated
      {"C:\\DATA\\X.BTV ", nullptr, -1, -1},
      {"C:\\DATA\\X.BTV ", nullptr, -4, -4},  // exclusive is never changed
      {"C:\\DATA\\X.BTV ", "RR", -4, -4},
      {"C:\\DATA\\X.BTV ", "V", -3, -3},
      {"C:\\DATA\\X.BTV ", nullptr, -10, 0},  // normal, exempt from the rule
      {"C:\\DATA\\X.BTV ", "V", -10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " BIO=" + (c.bio ? c.bio : "(unset)") + " mode " +
                 std::to_string(c.asked));
    // Set or removed for each case, so that a value left by the case before cannot decide this
    // one.
    if (c.bio != nullptr)
      setenv("BIO", c.bio, 1);
    else
      unsetenv("BIO");
    int16_t f = 0;
    ASSERT_EQ(open(c.name, f, c.asked), 0);
    ASSERT_FALSE(script.calls.empty());
    EXPECT_EQ(script.calls.back().key_no, c.used);
    // Needed between cases: names repeat in the table, and a file still open would be found
    // without a call, leaving the previous case's mode in the last record.
    ASSERT_EQ(simple(1, f), 0);
  }
}

TEST_F(BtrieveFarTest, WithoutAControlRecordEveryFileKeepsItsMode) {
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\X.BTV ", f, 0), 0);
  EXPECT_EQ(script.calls.back().key_no, 0);
}

TEST_F(BtrieveFarTest, ALockedFileIsCalledUpToOneHundredTimes) {
  struct Case {
    int locked;
    size_t calls;
    int16_t result;
  };
  // The limit counts calls, not retries. With 99 refusals the hundredth call gets through; with
  // 100 the last permitted call is refused too, and 85 comes back as 19085.
  const Case cases[] = {{0, 1, 0}, {1, 2, 0}, {99, 100, 0}, {100, 100, 19085}, {250, 100, 19085}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locked);
    script = Script{};
    script.locked_answers = c.locked;
    int16_t f = 0;
    EXPECT_EQ(open("C:\\DATA\\L.BTV ", f, -4), c.result);
    EXPECT_EQ(script.calls.size(), c.calls);
    if (c.result == 0) {
      EXPECT_EQ(f, 20);
      // Frees slot 20 for the next case. The call count has been checked already, so this extra
      // call does not disturb it.
      ASSERT_EQ(simple(1, f), 0);
    } else {
      EXPECT_EQ(f, 0);
      EXPECT_TRUE(slot(20).PosBlock.empty()) << "a failed open leaves no slot behind";
      EXPECT_EQ(sys::LastErrorBlock.LastBtrieveError, 19085);
    }
  }
}

TEST_F(BtrieveFarTest, FailuresAreRecordedAndAFailedCloseStillFreesItsSlot) {
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", f), 0);
  script.status_of[5] = 4;
  std::string key(10, ' ');
  int16_t len = 0;
  EXPECT_EQ(BtrieveFar(5, f, nullptr, len, key, 0), 19004);
  EXPECT_EQ(f, 20) << "a failed read keeps the file open";
  EXPECT_EQ(sys::LastErrorBlock.LastBtrieveError, 19004);
  EXPECT_EQ(sys::LastErrorBlock.LastBtrieveFile, "C:\\DATA\\A.BTV ");

  script.status_of[1] = 3;
  // The manager refuses the close, but the slot is emptied all the same and the caller's number
  // becomes 0. The status is still passed on.
  EXPECT_EQ(simple(1, f), 19003);
  EXPECT_EQ(f, 0);
  EXPECT_TRUE(slot(20).PosBlock.empty());
  EXPECT_TRUE(slot(20).FileName.empty());

  script.status_of[0] = 12;
  EXPECT_EQ(open("C:\\DATA\\MISSING.BTV ", f), 19012);
  EXPECT_EQ(f, 0);
  EXPECT_TRUE(slot(20).PosBlock.empty());
  EXPECT_EQ(sys::LastErrorBlock.LastBtrieveFile, "C:\\DATA\\MISSING.BTV ");
}

TEST_F(BtrieveFarTest, ScratchCallsResetAndBadSlotNumbers) {
  int16_t a = 0, b = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", a), 0);
  ASSERT_EQ(open("C:\\DATA\\B.BTV ", b), 0);

  // A call without a file gets a fresh block in slot 0, released after.
  int16_t none = 0;
  std::string key = "C:\\DATA\\NEW.BTV ";
  int16_t len = 0;
  // File number 0 with an operation other than open: the call runs on slot 0, and the name travels
  // in the key.
  ASSERT_EQ(BtrieveFar(14, none, nullptr, len, key, -1), 0);
  EXPECT_EQ(script.calls.back().pos_block, std::string(128, ' '));
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(slot(0).FileName.empty());
  EXPECT_TRUE(slot(0).PosBlock.empty());

  // A reset empties the whole table, whatever slot is passed.
  int16_t passed = a;
  ASSERT_EQ(simple(28, passed), 0);
  EXPECT_EQ(script.calls.back().op, 28);
  // Blanks, not the marked block of slot a: the reset does not use the position block of the slot
  // it was passed.
  EXPECT_EQ(script.calls.back().pos_block, std::string(128, ' '));
  EXPECT_EQ(passed, 0);
  for (int n = 0; n <= 20; ++n) EXPECT_TRUE(slot(n).PosBlock.empty()) << n;

  // A number outside the table reaches nothing.
  const size_t calls = script.calls.size();
  // The nearest numbers on either side of the table, whose slots run from 0 to 20. The wrapper
  // itself answers 19003 and leaves the caller's number as it was.
  for (int16_t bad : {int16_t{21}, int16_t{-1}}) {
    int16_t f = bad;
    EXPECT_EQ(simple(5, f), 19003);
    EXPECT_EQ(f, bad);
  }
  EXPECT_EQ(script.calls.size(), calls);
  // A free slot has no position block: the call is refused with 23.
  int16_t free_slot = 5;
  EXPECT_EQ(simple(5, free_slot), 19023);
  EXPECT_EQ(script.calls.size(), calls);
}

TEST_F(BtrieveFarTest, EveryCallIsTracedFromLevel19000) {
  sys::TraceBlock.TraceLevel = 19000;
  data_test::load_control_record();
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", f), 0);
  ASSERT_EQ(data_test::messages().size(), 1u);
  // Status, operation, key number, key, file number and slot name. A number's sign takes the place
  // of a blank: mode -1 gives "0-1", while key number 0 below gives "6 0". The mode is -1 because
  // the control record makes this local file accelerated.
  EXPECT_EQ(data_test::messages()[0].text, "Btv(0):0-1`C:\\DATA\\A.BTV ' 20C:\\DATA\\A.BTV ");

  // At 19002 a failure is shown at 19001 (the test trace pauses there);
  // success and a short buffer are shown at 19002.
  sys::TraceBlock.TraceLevel = 19002;
  struct Case {
    int status;
    const char* text;
    int16_t level;
  };
  const Case cases[] = {
      {0, "Btv(0):6 0`KEY' 20C:\\DATA\\A.BTV ", 19002},
      {9, "Btv(19009):6 0`KEY' 20C:\\DATA\\A.BTV ", 19001},
      {22, "Btv(19022):6 0`KEY' 20C:\\DATA\\A.BTV ", 19002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    data_test::messages().clear();
    script.status_of[6] = c.status;
    std::string key = "KEY";
    int16_t len = 0;
    (void)BtrieveFar(6, f, nullptr, len, key, 0);
    ASSERT_EQ(data_test::messages().size(), 1u);
    EXPECT_EQ(data_test::messages()[0].text, c.text);
    EXPECT_EQ(data_test::messages()[0].level, c.level);
    // The level is lowered to 19001 just while a failure is shown, and must be back afterwards.
    EXPECT_EQ(sys::TraceBlock.TraceLevel, 19002);
  }

  // A failed open is shown with fileNo 0 and no slot name.
  data_test::messages().clear();
  script.status_of[0] = 12;
  int16_t g = 0;
  (void)open("C:\\DATA\\NO.BTV ", g, -4);
  ASSERT_EQ(data_test::messages().size(), 1u);
  EXPECT_EQ(data_test::messages()[0].text, "Btv(19012):0-4`C:\\DATA\\NO.BTV ' 0");
}

TEST_F(BtrieveFarTest, TimingLineAtMinus1999ToMinus1990) {
  // Both ends of the range are tried; -1989, just past it, must stay silent.
  for (int16_t level : {int16_t{-1999}, int16_t{-1990}}) {
    sys::TraceBlock.TraceLevel = level;
    data_test::messages().clear();
    int16_t f = 0;
    ASSERT_EQ(open("C:\\DATA\\A.BTV ", f, -4), 0);
    ASSERT_EQ(simple(1, f), 0);
    ASSERT_EQ(data_test::messages().size(), 2u);
    const std::string& opened = data_test::messages()[0].text;
    // The measured time varies, so the text before it and the text after it are checked
    // separately. A result of 0 from rfind at position 0 means "starts with".
    EXPECT_EQ(opened.rfind("BtrieveFar:\tC:\\DATA\\A.BTV \tTime: ", 0), 0u) << opened;
    EXPECT_NE(opened.find("\tOP: 0\tstatus: 0"), std::string::npos) << opened;
    // A close is timed after its slot is released: no name.
    const std::string& closed = data_test::messages()[1].text;
    EXPECT_EQ(closed.rfind("BtrieveFar:\t\tTime: ", 0), 0u) << closed;
    EXPECT_NE(closed.find("\tOP: 1\tstatus: 0"), std::string::npos) << closed;
  }
  sys::TraceBlock.TraceLevel = -1989;
  data_test::messages().clear();
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\A.BTV ", f, -4), 0);
  EXPECT_TRUE(data_test::messages().empty());
}

}  // namespace

namespace {

TEST_F(BtrieveFarTest, BtrieveCallAsksForTheRecordManagerFirstAndPassesTheKeysLowByte) {
  int16_t op = 5, status = 0, len = 0, key_num = 0;
  std::string key(10, ' ');
  // Ten characters instead of 128. With the manager switched off the answer is still 20; once it
  // is available, the same block gives 23.
  std::string short_block(10, ' ');
  setenv("TXBTRIEVE", "OFF", 1);
  lib::data::BtrieveCall(op, status, short_block, nullptr, len, key, key_num);
  unsetenv("TXBTRIEVE");
  EXPECT_EQ(status, 20) << "not loaded comes before the position block";
  lib::data::BtrieveCall(op, status, short_block, nullptr, len, key, key_num);
  // Statuses are bare at this level: 23 here, where BtrieveFar returns 19023 for a slot without a
  // block.
  EXPECT_EQ(status, 23);
  EXPECT_TRUE(script.calls.empty());

  struct Case {
    int16_t key_num;
    int passed;
  };
  // The low byte is read as signed: 0x1FF keeps 0xFF, which is -1, and 300 is 0x12C, which keeps
  // 0x2C, or 44. Small negative modes such as -4 pass unchanged.
  const Case cases[] = {{0x101, 1}, {0x1FF, -1}, {300, 44}, {-1, -1}, {-4, -4}, {7, 7}};
  std::string block(128, ' ');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key_num);
    // A read, an open and an insert, to show that the narrowing is the same whether the number is
    // a key or a mode.
    for (const int16_t code : {int16_t{5}, int16_t{0}, int16_t{2}}) {
      op = code;
      key_num = c.key_num;
      lib::data::BtrieveCall(op, status, block, nullptr, len, key, key_num);
      ASSERT_FALSE(script.calls.empty());
      EXPECT_EQ(script.calls.back().key_no, c.passed) << "op " << code;
      EXPECT_EQ(key_num, c.key_num) << "the caller's key number stays";
    }
  }
}

}  // namespace
