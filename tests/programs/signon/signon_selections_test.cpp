// Tests of the sign-on selections window, typed key by key: picking an
// operator and a group from the lists, creating an operator and a group
// (in a directory that does not exist yet), drives that are invalid or not
// ready, the lists hidden until F6, and the painting of a long list.
#include "programs/signon/signon_selections.h"

#include <gtest/gtest.h>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "programs/signon/cfg_file.h"
#include "tests/programs/signon/config_fixture.h"

namespace {

using namespace programs::signon;
using ui_test::kEnter;
using ui_test::kEsc;

class SelectionsTest : public config_test::SignOnTest {
 protected:
  void SetUp() override {
    SignOnTest::SetUp();
    for (const char* op : {"ABC", "JRS"}) {
      std::string name = CFGFileName(op);
      ASSERT_EQ(CreateCFGFile(name), 0);
    }
    for (const char* g : {"ACM", "SMI"}) ASSERT_EQ(CreateBEFile("C:\\VELTAX\\PTDT92\\", g, ""), 0);
    ui_test::set_field(8, "SMI");
  }
  // The screen at every wait for a key, so a test can look back.
  void record_screens() {
    ui_test::on_wait = [this] {
      std::string s;
      for (int r = 1; r <= 25; ++r) s += ui_test::row_text(r) + "\n";
      screens_.push_back(s);
    };
  }
  bool shown(const std::string& text) const {
    for (const std::string& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  int16_t run(std::string& code, bool hidden = false) {
    record_screens();
    const int16_t key = SignOnSelections(code, hidden);
    ui_test::on_wait = nullptr;
    return key;
  }

  std::vector<std::string> screens_;
};

TEST_F(SelectionsTest, PicksAnOperatorAndAGroupFromTheLists) {
  // The operator list starts on the workstation's last operator, JRS.
  ui_test::type("ABC");
  ui_test::keys.push_back(kEnter);  // the operator: on to the drive
  ui_test::keys.push_back(kEnter);  // the drive: on to the group list
  ui_test::keys.push_back(ui_test::kUp);
  ui_test::keys.push_back(kEnter);  // the group: accepted
  std::string code;
  ASSERT_EQ(run(code), 63);
  EXPECT_TRUE(ui_test::keys.empty());
  EXPECT_EQ(code, "ABC");
  EXPECT_EQ(lib::system::GetSysField(8), "ACM");
  EXPECT_EQ(lib::system::GetSysField(55), "C");
  ASSERT_FALSE(screens_.empty());
  const std::string& first = screens_.front();
  EXPECT_NE(first.find("Sign On and Tax Group Selections"), std::string::npos);
  EXPECT_NE(first.find("Operator Code        Drive:C"), std::string::npos);
  EXPECT_NE(first.find("JRS         Tax Group:SMI"), std::string::npos);
  // The boxes list what exists: operators in rows 9-10, groups beside.
  auto cells = [&first](int row, int col) { return first.substr((row - 1) * 81 + col - 1, 3); };
  EXPECT_EQ(cells(9, 31), "ABC");
  EXPECT_EQ(cells(10, 31), "JRS");
  EXPECT_EQ(cells(9, 48), "ACM");
  EXPECT_EQ(cells(10, 48), "SMI");
}

TEST_F(SelectionsTest, CreatesAMissingOperatorAndAGroupInANewDirectory) {
  std::filesystem::remove_all(root_ / "VELTAX" / "PTDT92");
  ui_test::type("NEW");
  ui_test::keys.push_back(kEnter);  // "Operator NEW does not exist, create?"
  ui_test::keys.push_back(kEnter);  // OK
  ui_test::keys.push_back(kEnter);  // the drive
  ui_test::type("GRP");
  ui_test::keys.push_back(kEnter);  // the group: accept
  ui_test::keys.push_back(kEnter);  // "Tax Group GRP does not exist, create?" OK
  std::string code;
  ASSERT_EQ(run(code), 63);
  EXPECT_TRUE(ui_test::keys.empty());
  EXPECT_EQ(code, "NEW");
  EXPECT_TRUE(shown("Operator NEW does"));
  EXPECT_TRUE(shown("Tax Group GRP does"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "VELTAX/PTPG92/PTCFGNEW.BTV"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "VELTAX/PTDT92/BEGRP.BTV"));
  EXPECT_EQ(lib::system::GetSysField(8), "GRP");
}

TEST_F(SelectionsTest, RefusedCreationsKeepTheDialogOpen) {
  ui_test::type("NEW");
  ui_test::keys.push_back(kEnter);
  ui_test::keys.push_back(ui_test::kRight);  // "Cancel"
  ui_test::keys.push_back(kEnter);
  ui_test::keys.push_back(kEnter);  // back in the list, on JRS again
  ui_test::keys.push_back(kEnter);  // drive
  ui_test::type("GRP");
  ui_test::keys.push_back(kEnter);
  ui_test::keys.push_back(ui_test::kRight);  // "Cancel": back to the drive
  ui_test::keys.push_back(kEnter);
  ui_test::keys.push_back(kEsc);  // the drive field: cancel the window
  std::string code = "XYZ";
  ASSERT_EQ(run(code), 27);
  EXPECT_TRUE(ui_test::keys.empty());
  EXPECT_FALSE(std::filesystem::exists(root_ / "VELTAX/PTPG92/PTCFGNEW.BTV"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "VELTAX/PTDT92/BEGRP.BTV"));
  EXPECT_EQ(lib::system::GetSysField(8), "SMI");
}

TEST_F(SelectionsTest, BadDrivesAreRefusedAndEditedAgain) {
  std::filesystem::create_directories(root_ / "g");
  ASSERT_EQ(platform::dos::set_drive_map("C=" + root_.string() + ";G=" + (root_ / "g").string() +
                                         ",notready"),
            0);
  ui_test::keys.push_back(kEnter);  // JRS
  ui_test::type("Q");
  ui_test::keys.push_back(kEnter);  // "Drive Q is not a valid drive"
  ui_test::keys.push_back(kEnter);
  ui_test::type("G");
  ui_test::keys.push_back(kEnter);  // "Insert diskette into drive G"
  ui_test::keys.push_back(kEnter);
  ui_test::keys.push_back(kEnter);  // C again
  ui_test::keys.push_back(kEnter);  // SMI accepted
  std::string code;
  ASSERT_EQ(run(code), 63);
  EXPECT_TRUE(ui_test::keys.empty());
  EXPECT_TRUE(shown("Drive Q is not a valid drive"));
  EXPECT_TRUE(shown("Insert diskette into drive G"));
  EXPECT_EQ(lib::system::GetSysField(55), "C");
  EXPECT_EQ(lib::system::GetSysField(8), "SMI");
}

TEST_F(SelectionsTest, HiddenListsShowOnlyTheCurrentCodesUntilF6) {
  ui_test::keys.push_back(ui_test::ext(64));  // F6 in the operator list
  ui_test::keys.push_back(kEsc);
  std::string code;
  record_screens();
  ui_test::on_wait = [this] {
    std::string s;
    for (int r = 9; r <= 10; ++r)
      s += ui_test::cells_text(r, 31, 3) + ui_test::cells_text(r, 48, 3);
    screens_.push_back(s);
  };
  ASSERT_EQ(SignOnSelections(code, true), 27);
  ui_test::on_wait = nullptr;
  ASSERT_EQ(screens_.size(), 2u);
  EXPECT_EQ(screens_[0], "JRSSMI      ");  // hidden: the current codes alone
  EXPECT_EQ(screens_[1], "ABCACMJRSSMI");  // F6: both lists filled
}

TEST_F(SelectionsTest, DrawCodeListPlacesTheCodeOnTheAnchorRow) {
  for (int i = 1; i <= 30; ++i) {
    std::string name = CFGFileName("O" + lib::system::ZeroPadNum(std::to_string(i), 2));
    ASSERT_EQ(CreateCFGFile(name), 0);
  }
  SelectionsDialog& d = Selections;
  d = SelectionsDialog{};
  d.Drive = "C";
  d.Group = "SMI";
  for (lib::ui::SelectListSpec* spec : {&d.OperatorSpec, &d.GroupSpec}) {
    spec->Style = 11;
    spec->TypeWidth = 3;
    spec->TypeRow = 6;
    spec->Rows = 12;
    spec->Top = 8;
  }
  d.OperatorSpec.TypeCol = 31;
  d.OperatorSpec.Left = 29;
  d.GroupSpec.TypeCol = 53;
  d.GroupSpec.Left = 46;
  struct Case {
    const char* code;
    const char* row1;
    int code_row;
  };
  // ABC JRS O01 ... O30: O13 is item 15, O02 item 4.
  const Case cases[] = {{"O13", "O04", 10}, {"O02", "ABC", 4}, {"", "ABC", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LoadSignOnLists(c.code), 0);
    EXPECT_EQ(ui_test::cells_text(9, 31, 3), c.row1);
    int code_row = 0;
    for (int r = 1; r <= 12; ++r)
      if (ui_test::attr(8 + r, 31) == ui_test::class_attr(3)) code_row = r;
    EXPECT_EQ(code_row, c.code_row);
  }
  EXPECT_EQ(ui_test::cells_text(10, 48, 3), "SMI");
  EXPECT_EQ(ui_test::attr(10, 48), ui_test::class_attr(3));
}

}  // namespace
