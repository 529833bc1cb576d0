// Tests of the sign-on program's code lists on record-manager work files:
// sorted lists with find and delete, the spill of a memory list, end
// building twice, reopening, closing and freeing, and the error report.
#include "programs/signon/code_list_btrieve.h"

#include <gtest/gtest.h>

#include "lib/data/btrieve_far.h"
#include "lib/system/text_helpers.h"
#include "tests/programs/signon/config_fixture.h"

namespace {

using namespace lib::ui;
using lists_test::Call;

// A record manager in which one read fails with an I/O error (2): the
// read after reads_before_failure reads that succeed; every other call
// is the real one. -1: none fails.
lib::data::RecordManagerCall real_call = nullptr;
int reads_before_failure = -1;
int one_read_fails(int op, std::string& pos, uint8_t* data, uint16_t& len, std::string& key,
                   int key_no) noexcept {
  const int base = op % 100 >= 50 ? op % 100 - 50 : op % 100;
  if (base >= 5 && base <= 13 && reads_before_failure >= 0 && reads_before_failure-- == 0) return 2;
  return real_call(op, pos, data, len, key, key_no);
}

// A record manager whose disk is full: every insert answers 18.
int inserts_fail(int op, std::string& pos, uint8_t* data, uint16_t& len, std::string& key,
                 int key_no) noexcept {
  if (op % 100 == 2) return 18;
  return real_call(op, pos, data, len, key, key_no);
}

class BtrieveListsTest : public config_test::SignOnTest {
 protected:
  std::string work_name(int16_t t) const { return "TRACE/WKSEL" + std::to_string(t) + "01.BTV"; }
  bool file_there(int16_t t) const { return std::filesystem::exists(root_ / work_name(t)); }
  // A list created with op create holding the codes in that order, each
  // with the description "D" + code; marked codes get "»".
  int16_t make(int16_t create, const std::vector<std::string>& codes,
               const std::string& marked = "") {
    int16_t t = 0;
    EXPECT_EQ(op(create, t, 1).rc, 0);
    for (const std::string& c : codes) {
      const std::string mark = marked.find(c) != std::string::npos ? "\xAF" : "";
      EXPECT_EQ(op(kCLAppend, t, 0, c, mark, "D" + c).rc, 0);
    }
    return t;
  }
  std::vector<std::string> codes(int16_t t) {
    std::vector<std::string> out;
    const int16_t count = op(kCLCount, t).n;
    for (int16_t n = 1; n <= count; ++n)
      out.push_back(lib::system::TrimRight(op(kCLGet, t, n).code));
    return out;
  }
};

TEST_F(BtrieveListsTest, SortedListFindsByCode) {
  int16_t t = make(kCLCreateSorted, {"K", "E", "H"});
  const CodeListTable& list = CodeListBlock.Tables[t];
  EXPECT_EQ(list.InOrder, 0);
  EXPECT_EQ(list.State, 2);
  EXPECT_TRUE(file_there(t));
  EXPECT_EQ(op(kCLEndBuild, t).n, 3);
  EXPECT_EQ(codes(t), (std::vector<std::string>{"E", "H", "K"}));
  const Call h = op(kCLFind, t, 0, "H");
  EXPECT_EQ(h.rc, 0);
  EXPECT_EQ(h.n, 2);
  EXPECT_EQ(h.desc, "DH");
  const Call m = op(kCLFind, t, 7, "M");
  EXPECT_EQ(m.rc, 0);
  EXPECT_EQ(m.n, 0);
  // Op 8 again: every key is a duplicate, which is no error.
  EXPECT_EQ(op(kCLEndBuild, t).rc, 0);
  EXPECT_EQ(codes(t).size(), 3u);
  EXPECT_EQ(reports(), "");
}

TEST_F(BtrieveListsTest, SortedListLongerThanItsWindow) {
  // 60 codes in reverse order; the window holds 20.
  std::vector<std::string> in;
  for (int i = 60; i >= 1; --i) in.push_back("C" + lib::system::ZeroPadNum(std::to_string(i), 2));
  int16_t t = make(kCLCreateSorted, in);
  EXPECT_EQ(CodeListBlock.Tables[t].Capacity, 20);
  EXPECT_EQ(op(kCLEndBuild, t).n, 60);
  EXPECT_EQ(lib::system::TrimRight(op(kCLGet, t, 35).code), "C35");
  EXPECT_EQ(lib::system::TrimRight(op(kCLGet, t, 1).code), "C01");
  // C50 lies outside the window that now holds 1-20: found in the file.
  const Call found = op(kCLFind, t, 0, "C50");
  EXPECT_EQ(found.n, 50);
  EXPECT_EQ(found.desc, "DC50");
  // Inside the window's range but absent: 0 without a file search.
  EXPECT_EQ(op(kCLFind, t, 0, "C05X").n, 0);
  EXPECT_EQ(reports(), "");
}

// A load that fails (a record-manager error, not the end of the file)
// keeps nothing of the window it began: a later get reads the file again,
// instead of handing out the window's empty slots as the list's items.
TEST_F(BtrieveListsTest, AFailedLoadLeavesNoItemsToHandOut) {
  int16_t t = make(kCLCreateSorted, {"K", "E", "H"});
  ASSERT_EQ(op(kCLEndBuild, t).n, 3);
  // The sorted list's loads read the first key (key only), then item 1
  // and the next ones: the failure on the first read, or after two items.
  for (int good_reads : {0, 3}) {
    SCOPED_TRACE(good_reads);
    ui_test::keys.assign(1, ui_test::kEnter);  // the load's error box
    reads_before_failure = good_reads;
    real_call = lib::data::set_record_manager_call(one_read_fails);
    const Call load = op(kCLLoad, t, 1);
    (void)lib::data::set_record_manager_call(real_call);
    EXPECT_EQ(load.rc, 19002);
    EXPECT_EQ(codes(t), (std::vector<std::string>{"E", "H", "K"}));
  }
  // Element numbers start at 1: a load from 0 is refused (bad record
  // number) and the items keep their places.
  int16_t by_element = make(kCLCreateFile, {"A", "B", "C"});
  ASSERT_EQ(op(kCLEndBuild, by_element).n, 3);
  for (int16_t list : {t, by_element}) {
    SCOPED_TRACE(list);
    ui_test::keys.assign(1, ui_test::kEnter);
    EXPECT_EQ(op(kCLLoad, list, 0).rc, 63);
    EXPECT_EQ(lib::system::TrimRight(op(kCLGet, list, 1).code), list == t ? "E" : "A");
  }
}

// A full disk at a spill: the items the work file never got answer the
// spill's status when a later load meets them; the items on file read
// back as they are.
TEST_F(BtrieveListsTest, ItemsAFailedSpillLostAnswerItsError) {
  std::vector<std::string> in;
  for (int i = 1; i <= 40; ++i) in.push_back("A" + std::to_string(i));
  int16_t t = make(kCLCreateFile, in);  // 1-20 in the file, 21-40 in the window
  real_call = lib::data::set_record_manager_call(inserts_fail);
  EXPECT_EQ(op(kCLAppend, t, 0, "A41").rc, 19018);
  EXPECT_EQ(op(kCLEndBuild, t).rc, 19018);
  (void)lib::data::set_record_manager_call(real_call);
  struct Case {
    int16_t n;
    ProcStatus rc;
    const char* code;
  };
  const Case cases[] = {
      {1, 0, "A1"},    {20, 0, "A20"},  {21, 19018, ""},     {15, 0, "A15"},
      {25, 19018, ""}, {40, 19018, ""}, {41, kCLNoItem, ""}, {20, 0, "A20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ui_test::keys.assign(1, ui_test::kEnter);  // a failed load's error box
    const Call got = op(kCLGet, t, c.n);
    EXPECT_EQ(got.rc, c.rc);
    EXPECT_EQ(lib::system::TrimRight(got.code), c.code);
  }
  EXPECT_NE(reports().find("STATUS CODE:           19018"), std::string::npos) << reports();
}

TEST_F(BtrieveListsTest, DeleteLowersCountAndMarks) {
  int16_t t = make(kCLCreateSorted, {"B", "A", "C"}, "B");
  ASSERT_EQ(op(kCLEndBuild, t).rc, 0);
  EXPECT_EQ(op(kCLMarkedCount, t).n, 1);
  EXPECT_EQ(op(kCLDelete, t, 0, "B").rc, 0);
  EXPECT_EQ(op(kCLCount, t).n, 2);
  EXPECT_EQ(op(kCLMarkedCount, t).n, 0);
  EXPECT_EQ(codes(t), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(op(kCLDelete, t, 0, "Q").rc, 0);  // absent: nothing changes
  EXPECT_EQ(op(kCLCount, t).n, 2);
  EXPECT_EQ(reports(), "");
  // A memory list has no work file to delete from.
  int16_t m = make(kCLCreateMemory, {"X"});
  EXPECT_EQ(op(kCLDelete, m, 0, "X").rc, kCLBadCall);
  EXPECT_NE(reports().find("Error processing list: Table= 2 Op= 18"), std::string::npos);
}

TEST_F(BtrieveListsTest, MemoryListSpillsToAListByElement) {
  std::vector<std::string> in;
  for (int i = 1; i <= 45; ++i) in.push_back("Z" + std::to_string(100 - i));
  int16_t t = 0;
  ASSERT_EQ(op(kCLCreateMemory, t, 1).rc, 0);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(op(kCLAppend, t, 0, in[static_cast<size_t>(i)]).rc, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].State, 1);
  EXPECT_FALSE(file_there(t));
  ASSERT_EQ(op(kCLAppend, t, 0, in[20]).rc, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].State, 2);
  EXPECT_EQ(CodeListBlock.Tables[t].InOrder, 1);
  EXPECT_EQ(CodeListBlock.ItemWindow.Lower, 21);
  EXPECT_EQ(CodeListBlock.ItemWindow.Upper, 40);
  for (size_t i = 21; i < in.size(); ++i) ASSERT_EQ(op(kCLAppend, t, 0, in[i]).rc, 0);
  EXPECT_EQ(op(kCLEndBuild, t).n, 45);
  EXPECT_EQ(codes(t), in);  // the order of arrival, not of the codes

  // An update reaches the record in the file.
  ASSERT_EQ(op(kCLUpdate, t, 3, "NEW", "\xAF", "CHANGED").rc, 0);
  ASSERT_EQ(op(kCLClose, t).rc, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].State, 3);
  EXPECT_TRUE(file_there(t));
  // Reopened: the count and the kind of list come from the file.
  CodeListBlock.Tables[t].Count = 0;
  ASSERT_EQ(op(kCLReopen, t, 1).rc, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].Count, 45);
  EXPECT_EQ(CodeListBlock.Tables[t].InOrder, 1);
  const Call third = op(kCLGet, t, 3);
  EXPECT_EQ(lib::system::TrimRight(third.code), "NEW");
  EXPECT_EQ(third.desc, "CHANGED");
  EXPECT_EQ(reports(), "");
}

TEST_F(BtrieveListsTest, ReopenCloseAndFree) {
  int16_t t = make(kCLCreateSorted, {"B", "A"});
  ASSERT_EQ(op(kCLEndBuild, t).rc, 0);
  ASSERT_EQ(op(kCLClose, t).rc, 0);
  ASSERT_EQ(op(kCLReopen, t, 1).rc, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].InOrder, 0);
  EXPECT_EQ(CodeListBlock.Tables[t].Count, 2);
  EXPECT_EQ(codes(t), (std::vector<std::string>{"A", "B"}));
  // Free after close still deletes the work file.
  ASSERT_EQ(op(kCLClose, t).rc, 0);
  int16_t table = t;
  EXPECT_EQ(op(kCLFree, table).rc, 0);
  EXPECT_EQ(table, 0);
  EXPECT_FALSE(file_there(t));
  EXPECT_EQ(CodeListBlock.Tables[t].State, 0);

  // A work file without records: the final get last fails, the list is
  // left free and its file is not held open.
  int16_t e = make(kCLCreateSorted, {});
  ASSERT_EQ(op(kCLClose, e).rc, 0);
  EXPECT_EQ(op(kCLReopen, e, 1).rc, lib::data::kBtrEndOfFile);
  EXPECT_EQ(CodeListBlock.Tables[e].State, 0);
  EXPECT_EQ(CodeListBlock.Tables[e].FileNo, 0);
  EXPECT_NE(reports().find("Op= 4"), std::string::npos);
  EXPECT_NE(reports().find("key="), std::string::npos);
}

TEST_F(BtrieveListsTest, OperationsOfTheLibraryReachThisEngine) {
  // Through lib::ui::SetCodeList, as the selection list calls it.
  int16_t t = make(kCLCreateSorted, {"Q", "P"});
  ASSERT_EQ(op(kCLEndBuild, t).rc, 0);
  std::string code = "Q";
  std::string mark;
  std::string desc;
  int16_t n = 0;
  ASSERT_EQ(lib::ui::SetCodeList(kCLFind, code, mark, desc, n, t), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(op(99, t).rc, kCLBadCall);
  int16_t none = 0;
  EXPECT_EQ(op(kCLFree, none).rc, 0);
}

}  // namespace
