// "Select Group" over a scratch installation: drive C: (the workstation's
// own, where the sort file lies), F: a network drive with work files and
// saved returns of several groups, G: a drive without any, A: a diskette
// drive that is not ready, D: no drive at all. The form hooks are wired as
// the utilities program wires them.
#include "lib/ui/select_group.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/system/text_helpers.h"
#include "lib/ui/code_list.h"
#include "lib/ui/forms.h"
#include "tests/lib/ui/lists/lists_fixture.h"

namespace {

using namespace lib::ui;
using ui_test::ext;
using ui_test::kDown;
using ui_test::kEnter;
using ui_test::kEsc;
using ui_test::kF5;
using ui_test::kShiftTab;
using ui_test::kTab;

// Runs SelectGroup from start to end with scripted keys over real files in a scratch directory.
// SetUp builds the directories, drive map, system fields and hooks; run queues the keys, calls
// SelectGroup and returns its code list number or kSGLeft. Snapshots of the screen are gathered
// along the way, so a test can look for boxes and windows that have closed by then. A code list
// that is returned stays in use for items to read, and some tests free it themselves.
const std::string kF6 = ext(64);

void program_hooks() {
  FormHooks hooks;
  // The hooks are called with the name of the form and act on "Select Group" alone, so other forms
  // pass through untouched.
  hooks.ScreenBegin = [](const std::string& screen, std::vector<FieldPos>&,
                         std::vector<std::string>&, std::vector<std::string>&, int16_t&, int16_t&,
                         int16_t&) {
    if (screen == "Select Group") SGScreenBegin();
  };
  hooks.FieldBegin = [](const std::string& screen, std::vector<FieldPos>& positions,
                        std::vector<std::string>& values, std::vector<std::string>& types,
                        int16_t& key, int16_t& field, int16_t& exit) {
    if (screen == "Select Group") SGFieldBegin(values, key, field, exit, positions, types);
  };
  hooks.FieldEnd = [](const std::string& screen, std::vector<FieldPos>&, std::vector<std::string>&,
                      std::vector<std::string>&, int16_t& key, int16_t& field, int16_t& exit) {
    if (screen == "Select Group") SGFieldEnd(screen, key, field, exit);
  };
  SetFormHooks(hooks);
  // The list hook goes by the list kind, not by a form name; only kind "S" is handled.
  SetSelectListHooks({[](std::string& text, SelectListSpec& spec, int16_t& action) noexcept {
                        if (spec.ListKind == "S") SGListFieldBegin(text, spec, action);
                      },
                      nullptr});
}

class SelectGroupTest : public lists_test::ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    // G gets its directories but no files, so a scan there fails for want of files and not for a
    // missing path.
    for (const char* dir : {"VELTAX/PTWK92", "f/PTWK92", "f/PTLW92", "g/PTWK92", "g/PTLW92"}) {
      std::filesystem::create_directories(root_ / dir);
    }
    const std::string r = root_.string();
    // D is left out of the map on purpose, and A is mapped but marked as not ready; each must lead
    // to its own message.
    ASSERT_EQ(platform::dos::set_drive_map("C=" + r + ";F=" + r + "/f,remote;G=" + r + "/g;A=" + r +
                                           "/a,notready"),
              0);
    const std::pair<int16_t, const char*> fields[] = {
        {18, "PT"},       {50, "VELTAX"}, {51, "\\PTPG92"}, {52, "C"},        {59, "VELTAX"},
        {60, "\\PTWK92"}, {61, "C"},      {72, "VELTAX"},   {73, "\\PTLW92"}, {74, "C"}};
    for (const auto& [n, value] : fields) ui_test::set_field(n, value);
    // Values from the environment the tests are started in must not reach the code under test.
    unsetenv("WK");
    unsetenv("SP");
    // Take PLABC001.TMP: "PL" is the kind, and the code follows it. Three characters give the
    // group ABC, six give the entity ABC001. The SV files in PTLW92 are the saved returns, and ABC
    // has files of both sorts.
    for (const char* f : {"PTWK92/PLABC001.TMP", "PTWK92/PLABC002.TMP", "PTWK92/PLXYZ001.TMP",
                          "PTWK92/PL-Q1001.TMP", "PTWK92/AOABC001.TMP", "PTLW92/SVDEF001.BTV",
                          "PTLW92/SVABC003.BTV"}) {
      std::ofstream(root_ / "f" / f) << "x";
    }
    program_hooks();
    screens.clear();
    // Each snapshot is 25 rows of 80 characters plus a line end, so row r, column c is at (r - 1)
    // * 81 + c - 1. The position checks further down rely on this.
    ui_test::on_wait = [this] {
      std::string all;
      for (int row = 1; row <= 25; ++row) all += ui_test::row_text(row) + "\n";
      screens.push_back(all);
    };
  }
  void TearDown() override {
    // The form hooks are global and would otherwise stay in force for the tests that follow.
    SetFormHooks({});
    ListsTest::TearDown();
  }
  int16_t run(int16_t mode, std::vector<std::string> keys, std::string drive = "F") {
    ui_test::keys.assign(keys.begin(), keys.end());
    group = "";
    // SelectGroup can change both the drive and the group, so they are members that a test can
    // read after the call.
    chosen_drive = drive;
    const int16_t rc = SelectGroup("Delete Work Files", chosen_drive, group, mode);
    // A key left over means the form ended earlier than the script expected, which the return
    // value alone might not show.
    EXPECT_TRUE(ui_test::keys.empty()) << "keys left over";
    return rc;
  }
  // The codes of the list, with "*" after a marked one.
  std::vector<std::string> items(int16_t table) {
    std::vector<std::string> out;
    const int16_t count = op(kCLCount, table).n;
    for (int16_t i = 1; i <= count; ++i) {
      const lists_test::Call c = op(kCLGet, table, i);
      out.push_back(lib::system::TrimRight(c.code) + (c.mark == "\xAF" ? "*" : ""));
    }
    return out;
  }
  // Looks through every snapshot, not just the last, since a message box is gone once its key has
  // been pressed.
  bool seen(const std::string& text) const {
    for (const std::string& s : screens) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool sort_file_left() const {
    return std::filesystem::exists(root_ / "VELTAX/PTWK92/WKSELG01.TMP");
  }

  std::vector<std::string> screens;
  std::string group;
  std::string chosen_drive;
};

TEST_F(SelectGroupTest, TheScanListsEachGroupOnceInOrderAndOneIsChosen) {
  // Tab leaves the drive field, which starts the scan and opens the list. Enter marks ABC and F5
  // accepts.
  const int16_t table = run(kSGWorkFiles, {kTab, kEnter, kF5});
  ASSERT_GT(table, 0);
  // Two "PL" files of ABC give one entry; "-Q1" is no group code; the
  // "AO" file is of another kind.
  EXPECT_EQ(items(table), (std::vector<std::string>{"ABC*", "XYZ"}));
  EXPECT_EQ(chosen_drive, "F");
  EXPECT_EQ(group, "XYZ") << "the item under the cursor: Enter marked ABC and moved on";
  EXPECT_FALSE(sort_file_left());
  EXPECT_TRUE(seen(" Tax Group "));  // the list frame's title
  EXPECT_TRUE(seen("Delete Work Files"));
  EXPECT_EQ(ui_test::row_text(24).substr(1, 17), "ONE MOMENT PLEASE");
  EXPECT_EQ(WindowSlots[6].InUse, 0) << "the window is closed";
  int16_t t = table;
  EXPECT_EQ(op(kCLFree, t).rc, 0);
}

TEST_F(SelectGroupTest, AnEntityProductListsSixCharacterEntities) {
  ui_test::set_field(18, "EW");
  const int16_t table = run(kSGWorkFiles, {kTab, kEnter, kF5});
  ASSERT_GT(table, 0);
  EXPECT_EQ(items(table), (std::vector<std::string>{"ABC001*", "ABC002", "XYZ001"}));
  EXPECT_TRUE(seen(" Entity "));  // the list frame's title
  bool label = false;
  for (const std::string& s : screens) {
    // Index 12 * 81 + 21 is row 13, column 22, and the label is set to the right in nine
    // characters.
    label = label || s.substr(static_cast<size_t>(12 * 81 + 21), 9) == "   Entity";
  }
  EXPECT_TRUE(label) << "the group field's label on row 13";
  int16_t t = table;
  EXPECT_EQ(op(kCLFree, t).rc, 0);
}

TEST_F(SelectGroupTest, BothKindsGiveTheGroupsOfEitherAndSeveralAreChosen) {
  // Enter marks ABC and moves to DEF, and the first Down reaches XYZ. That is the last entry, so
  // the second Down stays there and Enter marks it.
  const int16_t table = run(kSGBoth, {kTab, kEnter, kDown, kDown, kEnter, kF5});
  ASSERT_GT(table, 0);
  EXPECT_EQ(items(table), (std::vector<std::string>{"ABC*", "DEF", "XYZ*"}));
  int16_t t = table;
  EXPECT_EQ(op(kCLMarkedCount, t).n, 2);
  EXPECT_FALSE(sort_file_left());
}

TEST_F(SelectGroupTest, F5WithNothingMarkedKeepsTheFormAndEscLeaves) {
  // F5 with no mark must not end the form: if it did, the Esc would stay in the queue and run
  // would report it.
  EXPECT_EQ(run(kSGSavedReturns, {kTab, kF5, kEsc}), kSGLeft);
  int16_t count = 0;
  for (int t = 1; t <= kCodeLists; ++t) count += CodeListBlock.Tables[t].State != 0 ? 1 : 0;
  EXPECT_EQ(count, 0) << "no code list is left behind";
}

TEST_F(SelectGroupTest, WithListsHiddenATypedGroupIsAcceptedAsAOneItemList) {
  // The X in position 7 of field 27 turns the lists off. No file belongs to QRS, so the typed
  // group is taken without a match.
  ui_test::set_field(27, "      X");
  const int16_t table = run(kSGWorkFiles, {kTab, "Q", "R", "S", kF5});
  ASSERT_GT(table, 0);
  EXPECT_EQ(items(table), (std::vector<std::string>{"QRS*"}));
  EXPECT_EQ(group, "QRS");
  EXPECT_TRUE(seen("F6=List"));
}

TEST_F(SelectGroupTest, AnEmptyDriveIsRefusedAndTheDriveGoesBack) {
  // From F (scanned) to G (nothing there): the box, and the drive field
  // shows F again when the form waits for the next key.
  EXPECT_EQ(run(kSGWorkFiles, {kTab, kShiftTab, "G", kTab, kEnter, kEsc}), kSGLeft);
  EXPECT_TRUE(seen("No work files exist on G."));
  EXPECT_TRUE(seen("Please enter another drive."));
  // Row 11, column 39 is the drive field, taken from the last snapshot.
  EXPECT_EQ(screens.back().substr(static_cast<size_t>(10 * 81 + 38), 1), "F");
}

TEST_F(SelectGroupTest, DrivesWithoutFilesNamedByTheirTrouble) {
  struct Case {
    int16_t mode;
    const char* drive;
    const char* message;
  };
  const Case cases[] = {
      {kSGBoth, "G", "No work or Save Laser files exist on G."},
      {kSGSavedReturns, "G", "No Save Laser files exist on G."},
      {kSGWorkFiles, "D", "Drive D is not a Valid Drive"},
      {kSGWorkFiles, "A", "Insert diskette into drive A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Without this, a message from an earlier case could satisfy the check for this one.
    screens.clear();
    EXPECT_EQ(run(c.mode, {kTab, kEnter, kEsc}, c.drive), kSGLeft);
    EXPECT_TRUE(seen(c.message));
    EXPECT_FALSE(sort_file_left());
  }
}

TEST(GroupCode, OnlyLettersDigitsAndUnderscoreOfTheLength) {
  struct Case {
    const char* code;
    int16_t length;
    bool valid;
  };
  // The length must match exactly: "AB" is too short for 3 and "ABC" for 6. Small letters are
  // refused, as are the DOS wildcards and the dot and backslash, which have a meaning of their own
  // in file names.
  const Case cases[] = {
      {"ABC", 3, true},  {"A_1", 3, true},   {"???", 3, false}, {"*", 3, false},
      {"AB", 3, false},  {"abc", 3, false},  {"A.C", 3, false}, {"ABC123", 6, true},
      {"ABC", 6, false}, {"A\\C", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(valid_group_code(c.code, c.length), c.valid);
  }
}

}  // namespace
