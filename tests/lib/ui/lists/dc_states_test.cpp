// Tests of the pick list of installed states: a missing DC file, a file
// without states, a multiple selection that opens on the federal entry
// without marking it, and a single selection that frees its list.
#include "lib/ui/dc_states.h"

#include <fstream>

#include "lib/ui/code_list.h"
#include "tests/lib/ui/lists/lists_fixture.h"

namespace {

using namespace lib::ui;
using lists_test::ListsTest;

class DCStatesTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    const std::pair<int16_t, const char*> fields[] = {
        {7, "32"}, {18, "PT"}, {50, "VELTAX"}, {51, "\\PTPG92"}, {52, "C"}};
    for (const auto& [n, value] : fields) ui_test::set_field(n, value);
    std::filesystem::create_directories(root_ / "VELTAX/PTPG92");
  }
  // A DC file with these states in slots from 1 (a gap at slot 2).
  void write_dc(const std::vector<std::pair<std::string, std::string>>& states) {
    std::string bytes(1326, ' ');
    size_t slot = 0;
    for (const auto& [code, name] : states) {
      if (slot == 1) ++slot;
      bytes.replace(6 + 2 * slot, 2, code);
      bytes.replace(126 + 20 * slot, name.size(), name);
      ++slot;
    }
    std::ofstream(root_ / "VELTAX/PTPG92/PTFDDC32", std::ios::binary) << bytes;
  }
};

TEST_F(DCStatesTest, AMissingFileIsReportedAndLeavesTheKey) {
  std::string selected;
  int16_t table = 0;
  int16_t last_key = 99;
  GetDCInstStates("STATES", 1, 0, selected, table, last_key);
  EXPECT_EQ(last_key, 99);
  EXPECT_NE(
      reports().find("PROGRAM EXCEPTION:    Error getting DC file:C:\\VELTAX\\PTPG92\\PTFDDC32"),
      std::string::npos)
      << reports();
  EXPECT_NE(reports().find("STATUS CODE:           53  MODULE: TXDCSTAT/GetDCInstStates"),
            std::string::npos);
}

TEST_F(DCStatesTest, NoStatesToDisplay) {
  write_dc({});
  std::string box;
  ui_test::on_wait = [&] {
    for (int r = 1; r <= 25; ++r) box += ui_test::row_text(r);
  };
  ui_test::keys = {ui_test::kEnter};
  std::string selected;
  int16_t table = 0;
  int16_t last_key = 0;
  GetDCInstStates("STATES", 2, 0, selected, table, last_key);
  EXPECT_EQ(last_key, 27);
  EXPECT_NE(box.find("There are no installed states to display."), std::string::npos);
}

// The utilities' laser-form deletion opens its list on the federal entry:
// the operator who marks one state must not delete the federal forms too.
TEST_F(DCStatesTest, MultipleSelectionOpensOnFederalWithoutMarkingIt) {
  write_dc({{"NY", "NEW YORK"}, {"CA", "CALIFORNIA"}});
  std::string title_row;
  ui_test::on_wait = [&] { title_row = ui_test::cells_text(5, 26, 28); };
  ui_test::keys = {ui_test::ext(80), ui_test::kEnter, ui_test::kF5};  // Down to NY, mark, accept
  std::string selected;
  int16_t table = 0;
  int16_t last_key = 0;
  GetDCInstStates("DELETE FORMS", 2, 1, selected, table, last_key);
  EXPECT_EQ(last_key, 63);
  ASSERT_NE(table, 0);  // the list stays for the caller
  EXPECT_EQ(op(kCLCount, table).n, 3);
  EXPECT_EQ(op(kCLMarkedCount, table).n, 1);
  EXPECT_EQ(op(kCLGet, table, 1).code, "CA          ");
  EXPECT_EQ(op(kCLGet, table, 2).mark, "");  // FD, where the list opened
  EXPECT_EQ(op(kCLGet, table, 3).mark, "\xAF");
  EXPECT_NE(title_row.find("DELETE FORMS"), std::string::npos);
  EXPECT_EQ(op(kCLFree, table).rc, 0);
}

TEST_F(DCStatesTest, SingleSelectionReturnsTheCodeAndFreesTheList) {
  write_dc({{"NY", "NEW YORK"}, {"CA", "CALIFORNIA"}});
  ui_test::keys = {"n", "y", ui_test::kEnter};
  std::string selected;
  int16_t table = 0;
  int16_t last_key = 0;
  GetDCInstStates("STATES", 1, 0, selected, table, last_key);
  EXPECT_EQ(selected, "NY");
  EXPECT_EQ(last_key, 13);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(CodeListBlock.Tables[1].State, 0);
  EXPECT_EQ(reports(), "");
}

}  // namespace
