// Tests of the code-list engine: the spill of a memory list to its work
// file and the file's bytes, each operation's result and error report,
// the capacity rule, a memory list whose window was taken, closing,
// reopening, freeing and deleting.
#include "lib/ui/code_list.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "lib/system/status.h"
#include "lib/system/text_helpers.h"
#include "platform/dos/dos.h"
#include "tests/lib/ui/lists/lists_fixture.h"

namespace {

using namespace lib::ui;
using lists_test::ListsTest;

TEST_F(ListsTest, MemoryListSpillsToItsWorkFile) {
  const int16_t t = build(kCLCreateMemory, 20);
  const CodeListTable& list = CodeListBlock.Tables[t];
  EXPECT_EQ(t, 1);
  EXPECT_EQ(list.Capacity, 20);  // at least ScreenRows - 5
  EXPECT_EQ(list.State, 1);
  EXPECT_FALSE(work_file_exists(t));

  // The 21st item: items 1-20 go to the work file, the window moves on.
  int16_t table = t;
  ASSERT_EQ(op(kCLAppend, table, 0, "C21", "\xAF", "ITEM 21").rc, 0);
  EXPECT_EQ(list.State, 2);
  EXPECT_EQ(work_file(t).size(), 20u * 102);
  EXPECT_EQ(CodeListBlock.ItemWindow.Lower, 21);
  EXPECT_EQ(CodeListBlock.ItemWindow.Upper, 40);
  for (int i = 22; i <= 45; ++i) {
    ASSERT_EQ(op(kCLAppend, table, 0, "C" + std::to_string(i), "", "ITEM").rc, 0);
  }
  const lists_test::Call end = op(kCLEndBuild, table);
  EXPECT_EQ(end.rc, 0);
  EXPECT_EQ(end.n, 45);
  EXPECT_EQ(CodeListBlock.LastTable, t);
  const std::string bytes = work_file(t);
  ASSERT_EQ(bytes.size(), 45u * 102);
  // Item 21 at (21 - 1) x 102: code, element 0, sort key, mark, description.
  const std::string expected = "C21         " + std::string(2, '\0') + "C21         " + "\xAF" +
                               "ITEM 21" + std::string(68, ' ');
  EXPECT_EQ(bytes.substr(20 * 102, 102), expected);
  EXPECT_EQ(list.Marked, 1);
  EXPECT_EQ(reports(), "");

  // Items read back across the window.
  for (int16_t n : {1, 20, 21, 45}) {
    const lists_test::Call got = op(kCLGet, table, n);
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.code, lib::system::PadText("C" + std::to_string(n), " ", "R", 12));
  }
}

TEST_F(ListsTest, ItemTextsAndCounts) {
  int16_t t = build(kCLCreateMemory, 3);
  // A code of 15 characters is cut to 12; mark and description trimmed.
  ASSERT_EQ(op(kCLAppend, t, 0, "ABCDEFGHIJKLMNO", "\xAF", "FOUR  ").rc, 0);
  lists_test::Call got = op(kCLGet, t, 4);
  EXPECT_EQ(got.code, "ABCDEFGHIJKL");
  EXPECT_EQ(got.mark, "\xAF");
  EXPECT_EQ(got.desc, "FOUR");
  got = op(kCLGet, t, 1);
  EXPECT_EQ(got.code, "C1          ");  // padded
  EXPECT_EQ(got.mark, "");
  EXPECT_EQ(op(kCLMarkedCount, t).n, 1);
  EXPECT_EQ(op(kCLCount, t).n, 4);

  // Past the last item: -2 and empty texts, not reported.
  got = op(kCLGet, t, 5);
  EXPECT_EQ(got.rc, kCLNoItem);
  EXPECT_EQ(got.code + got.mark + got.desc, "");
  // Update past the last item changes nothing.
  EXPECT_EQ(op(kCLUpdate, t, 9, "X", "\xAF", "X").rc, 0);
  EXPECT_EQ(op(kCLCount, t).n, 4);

  // Marks: unmarking lowers the count, marking again twice raises it once.
  struct Step {
    int16_t n;
    const char* mark;
    int16_t marked;
  };
  const Step steps[] = {{4, " ", 0}, {2, "\xAF", 1}, {2, "\xAF", 1}, {3, "\xFE", 1}, {2, "", 0}};
  for (const Step& s : steps) {
    ASSERT_EQ(op(kCLUpdate, t, s.n, "C", s.mark, "D").rc, 0);
    EXPECT_EQ(op(kCLMarkedCount, t).n, s.marked) << s.n << " " << s.mark;
  }
  EXPECT_EQ(reports(), "");
}

TEST_F(ListsTest, OwnSortKeyKeepsTwentyFourCharacters) {
  int16_t t = 0;
  ASSERT_EQ(op(kCLCreateFile, t, 1).rc, 0);
  ASSERT_EQ(op(kCLOwnKey, t).rc, 0);
  const std::string code = "SMITH JOHN  000123456789";
  ASSERT_EQ(op(kCLAppend, t, 0, code, "", "A").rc, 0);
  ASSERT_EQ(op(kCLEndBuild, t).rc, 0);
  EXPECT_EQ(op(kCLGet, t, 1).code, code);
  const CodeListItem& item = CodeListBlock.ItemWindow.at(1);
  EXPECT_EQ(item.Code, "SMITH JOHN  ");
  EXPECT_EQ(item.SortKey, "000123456789");
  EXPECT_EQ(work_file(t).substr(14, 12), "000123456789");
}

TEST_F(ListsTest, BadCallsAreReported) {
  int16_t t = 0;
  // Op 10 on list 0 does nothing and reports nothing.
  EXPECT_EQ(op(kCLFree, t).rc, 0);
  EXPECT_EQ(reports(), "");

  t = 3;
  CodeListBlock.Tables[3].State = 1;
  struct Case {
    int16_t op;
    int16_t table;
    ProcStatus rc;
    const char* report;
  };
  const Case cases[] = {
      {kCLCreateSorted, 3, kCLBadCall,
       "Error processing list: Table= 3 Op= 3 ele= 0 Path=C:\\TRACE\\"},
      {kCLFind, 3, kCLBadCall, "Error processing list: Table= 3 Op= 16 ele= 0 Path=C:\\TRACE\\"},
      {kCLCount, 0, kCLBadCall, "Error processing list: Table= 0 Op= 14 ele= 0 Path=C:\\TRACE\\"},
      {kCLAppend, -1, kCLBadCall, "Error processing list: Table=-1 Op= 5 ele= 0 Path=C:\\TRACE\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const std::string before = reports();
    int16_t table = c.table;
    EXPECT_EQ(op(c.op, table).rc, c.rc);
    const std::string added = reports().substr(before.size());
    EXPECT_NE(added.find(std::string("PROGRAM EXCEPTION:    ") + c.report + "\r\n"),
              std::string::npos)
        << added;
    EXPECT_NE(added.find("STATUS CODE:          -4  MODULE: TXUISCLR/SetCodeList%"),
              std::string::npos)
        << added;
  }
}

TEST_F(ListsTest, EveryListWithAWorkFileLeavesNoNumber) {
  for (int i = 1; i <= 9; ++i) build(kCLCreateFile, 0);
  int16_t t = 0;
  EXPECT_EQ(op(kCLCreateMemory, t, 1).rc, kCLBadCall);
  EXPECT_EQ(t, 10);
  EXPECT_NE(reports().find("Table= 10 Op= 1 ele= 1"), std::string::npos);
}

TEST_F(ListsTest, CapacityRuleOverTheLargestFreeBlock) {
  struct Case {
    const char* free_bytes;  // TXARRAYMEM; nullptr = unset
    int16_t requested;
    ProcStatus rc;
    int16_t capacity;
  };
  const Case cases[] = {
      {nullptr, 1, 0, 20},                              // at least ScreenRows - 5
      {nullptr, 1000, 0, 642},                          // 65536 \ 102
      {"22488", 500, 0, 100},                           // (22488 - 12288) \ 102
      {"14327", 1, lib::system::kOutOfStringSpace, 0},  // 20 items need 12288 + 2040 bytes
      {"14328", 1, 0, 20},                              //
      {"0", 1, lib::system::kOutOfStringSpace, 0},      //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free_bytes == nullptr ? "unset" : c.free_bytes);
    if (c.free_bytes == nullptr) {
      unsetenv("TXARRAYMEM");
    } else {
      setenv("TXARRAYMEM", c.free_bytes, 1);
    }
    CodeListBlock = CodeListBlockRecord{};
    int16_t t = 0;
    const lists_test::Call created = op(kCLCreateFile, t, c.requested);
    EXPECT_EQ(created.rc, c.rc);
    EXPECT_EQ(t, 1);  // the number is written before the rule fails
    if (c.rc == 0) {
      EXPECT_EQ(CodeListBlock.Tables[1].Capacity, c.capacity);
      EXPECT_EQ(op(kCLFree, t).rc, 0);
    } else {
      EXPECT_EQ(CodeListBlock.Tables[1].State, 0);  // nothing changed
      EXPECT_FALSE(work_file_exists(1));
    }
  }
  // Op 13 on a list that exists: short memory leaves its capacity.
  unsetenv("TXARRAYMEM");
  int16_t t = build(kCLCreateMemory, 2, 30);
  setenv("TXARRAYMEM", "100", 1);
  EXPECT_EQ(op(kCLSetCapacity, t, 50).rc, lib::system::kOutOfStringSpace);
  EXPECT_EQ(CodeListBlock.Tables[t].Capacity, 30);
  EXPECT_NE(reports().find("STATUS CODE:           14  MODULE: TXUISCLR/SetCodeList%"),
            std::string::npos);
}

// A memory list keeps its items only in the window; once another list has
// taken it, every operation on the items answers 9 and touches nothing.
TEST_F(ListsTest, MemoryListWhoseWindowWasTaken) {
  const int16_t file_list = build(kCLCreateFile, 5);
  int16_t f = file_list;
  ASSERT_EQ(op(kCLEndBuild, f).rc, 0);
  const int16_t memory_list = build(kCLCreateMemory, 3);
  ASSERT_EQ(memory_list, 2);
  int16_t m = memory_list;
  ASSERT_EQ(op(kCLLoad, f, 1).rc, 0);  // the file list takes the window
  const CodeListWindow before = CodeListBlock.ItemWindow;
  for (int16_t o : {kCLGet, kCLUpdate, kCLLoad, kCLAppend, kCLEndBuild}) {
    SCOPED_TRACE(o);
    EXPECT_EQ(op(o, m, 2, "X", "\xAF", "X").rc, kCLWindowTaken);
    EXPECT_EQ(CodeListBlock.ItemWindow.Lower, before.Lower);
    EXPECT_EQ(CodeListBlock.ItemWindow.Items[1].Code, before.Items[1].Code);
  }
  EXPECT_EQ(op(kCLCount, m).n, 3);  // the descriptor still answers
  EXPECT_EQ(op(kCLGet, f, 2).code, "C2          ");
  EXPECT_NE(reports().find("STATUS CODE:           9  MODULE: TXUISCLR/SetCodeList%"),
            std::string::npos);
}

TEST_F(ListsTest, CloseReopenFreeAndDelete) {
  int16_t t = build(kCLCreateFile, 30);
  ASSERT_EQ(op(kCLEndBuild, t).rc, 0);
  ASSERT_EQ(op(kCLUpdate, t, 3, "C3", "\xAF", "ITEM 3").rc, 0);
  // Update writes through at once.
  EXPECT_EQ(work_file(t)[2 * 102 + 26], '\xAF');

  ASSERT_EQ(op(kCLClose, t).rc, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].State, 3);
  EXPECT_EQ(CodeListBlock.LastTable, 0);
  EXPECT_TRUE(work_file_exists(t));
  // Closed: items cannot be read until the file is reopened.
  EXPECT_EQ(op(kCLGet, t, 1).rc, 52);
  // Asked again, the read still fails: the failed load left no items of
  // the list in the window to be handed out, or changed where no file
  // holds them.
  EXPECT_EQ(op(kCLGet, t, 1).rc, 52);
  EXPECT_EQ(op(kCLUpdate, t, 2, "C2", "\xAF", "ITEM 2").rc, 52);
  EXPECT_EQ(op(kCLMarkedCount, t).n, 1);

  ASSERT_EQ(op(kCLReopen, t, 1).rc, 0);
  EXPECT_EQ(op(kCLCount, t).n, 30);
  EXPECT_EQ(op(kCLMarkedCount, t).n, 1);  // kept
  EXPECT_EQ(op(kCLGet, t, 3).mark, "\xAF");

  ASSERT_EQ(op(kCLFree, t).rc, 0);
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(work_file_exists(1));
  EXPECT_EQ(CodeListBlock.Tables[1].State, 0);
  EXPECT_EQ(CodeListBlock.Tables[1].DescWidth, 0);
  for (const auto& e : lib::system::ChainCommon.DOSFileTable) EXPECT_TRUE(e.FileName.empty());

  // Op 4 on a file of 1020 bytes: ten items; a creation empties a file.
  { std::ofstream(root_ / "TRACE/WKSEL401.TMP", std::ios::binary) << std::string(1020, ' '); }
  t = 4;
  CodeListBlock.Tables[4].Marked = 2;
  ASSERT_EQ(op(kCLReopen, t, 1).rc, 0);
  EXPECT_EQ(op(kCLCount, t).n, 10);
  EXPECT_EQ(op(kCLMarkedCount, t).n, 2);
  ASSERT_EQ(op(kCLFree, t).rc, 0);
  { std::ofstream(root_ / "TRACE/WKSEL101.TMP", std::ios::binary) << std::string(1020, ' '); }
  t = build(kCLCreateFile, 0);
  EXPECT_EQ(work_file(t), "");
}

// A full disk at a spill: the items of the window that was not written
// answer the spill's 61 when a later load meets them, wherever the load
// starts; the items on file read back as they are.
TEST_F(ListsTest, ItemsAFailedSpillLostAnswerItsError) {
  int16_t t = build(kCLCreateFile, 40);  // 1-20 spilled, 21-40 in the window
  ASSERT_EQ(work_file(t).size(), 20u * 102);
  // The disk is full for the work file; the error reports still go out.
  platform::dos::host_calls().write = [](int fd, const void* buf, unsigned long n) -> long {
    char target[512] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
        std::string(target).find("WKSEL") != std::string::npos) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, buf, n);
  };
  EXPECT_EQ(op(kCLAppend, t, 0, "C41").rc, lib::system::kDiskFull);
  EXPECT_EQ(op(kCLEndBuild, t).rc, lib::system::kDiskFull);
  platform::dos::reset_host_calls();
  ASSERT_EQ(work_file(t).size(), 20u * 102);
  struct Case {
    int16_t n;
    ProcStatus rc;
    const char* code;
  };
  const Case cases[] = {
      {1, 0, "C1"},                      // a load from 1: items 1 to 20 from the file
      {20, 0, "C20"},                    //
      {21, lib::system::kDiskFull, ""},  // past the window the file filled
      {15, 0, "C15"},                    // a load from 15 holds 15 to 20 only
      {25, lib::system::kDiskFull, ""},  //
      {40, lib::system::kDiskFull, ""},  //
      {41, kCLNoItem, ""},               // beyond the list
      {20, 0, "C20"},                    //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const lists_test::Call got = op(kCLGet, t, c.n);
    EXPECT_EQ(got.rc, c.rc);
    EXPECT_EQ(lib::system::TrimRight(got.code), c.code);
  }
  EXPECT_NE(reports().find("STATUS CODE:           61"), std::string::npos) << reports();
}

TEST_F(ListsTest, TheFullListRefusesItem32768) {
  int16_t t = 0;
  ASSERT_EQ(op(kCLCreateFile, t, 642).rc, 0);
  lists_test::Call c;
  for (int i = 1; i <= 32767; ++i) {
    c = op(kCLAppend, t, 0, std::to_string(i));
    if (c.rc != 0) break;
  }
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(op(kCLAppend, t, 0, "32768").rc, kCLOverflow);
  ASSERT_EQ(op(kCLEndBuild, t).n, 32767);
  EXPECT_EQ(work_file(t).size(), 32767u * 102);
  EXPECT_EQ(op(kCLGet, t, 32767).code, "32767       ");
}

// Workstations that share the temporary directory keep apart: each work
// file carries its workstation's id, and a work file open in one process
// is closed to every other.
TEST_F(ListsTest, TwoWorkstationsShareTheTemporaryDirectory) {
  const int16_t t = build(kCLCreateFile, 25);
  int16_t table = t;
  ASSERT_EQ(op(kCLEndBuild, table).rc, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The other workstation: a process of its own, files of its own.
    platform::dos::close_all_files();
    lib::system::ChainCommon.DOSFileTable = {};
    CodeListBlock = CodeListBlockRecord{};
    int16_t mine = 1;
    if (op(kCLReopen, mine, 1).rc != 70) _exit(10);  // workstation 01's file is taken
    setenv("WSID", "02", 1);
    mine = 0;
    if (op(kCLCreateFile, mine, 1).rc != 0 || mine != 1) _exit(11);
    for (int i = 1; i <= 30; ++i) {
      if (op(kCLAppend, mine, 0, "W2-" + std::to_string(i)).rc != 0) _exit(12);
    }
    if (op(kCLEndBuild, mine).n != 30) _exit(13);
    if (op(kCLFree, mine).rc != 0) _exit(14);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(root_ / "TRACE/WKSEL102.TMP"));  // freed there
  // This workstation's list is as it was.
  EXPECT_EQ(work_file(t).size(), 25u * 102);
  EXPECT_EQ(op(kCLGet, table, 25).code, "C25         ");
}

}  // namespace
