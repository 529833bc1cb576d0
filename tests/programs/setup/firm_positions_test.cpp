// Tests of the firm print positions: lines and columns between the form
// and the record (half lines included), the checks as a field is left
// (page edge, line 67, half-line digits, the half line no byte can hold,
// Clear), and the whole selection: state, page list, a page accepted and
// one abandoned, the PX file created from the P file on the first visit.
#include "programs/setup/firm_positions.h"

#include "platform/memory/byte_layout.h"
#include "tests/programs/setup/screens_fixture.h"

namespace {

using namespace programs::setup;
using namespace programs::setup::firm_positions;
using namespace ui_test;

TEST(FirmPositionsText, LinesBetweenTheFormAndTheRecord) {
  struct Case {
    const char* text;
    bool half;
    int16_t stored;
    const char* shown;  // the stored value shown again
  };
  const Case cases[] = {
      {"12.5", true, 78, "12.5"},  {"12", true, 12, "12"}, {"13.5", true, 79, "13.5"},
      {"66.5", true, 132, "66.5"}, {"66", true, 66, "66"}, {"", true, 0, "0"},
      {"0.5", true, 0, "0"},  // would read back as line 66
      {"12", false, 12, "12"},     {"0", false, 0, "0"},   {"300", false, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StoredLine(c.text, c.half), c.stored);
    EXPECT_EQ(LineText(c.stored, c.half), c.shown);
  }
  EXPECT_EQ(LineText(78, false), "78");  // whole lines on other pages
}

class FirmFieldEndTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    CurrentPage = PageState{};
    CurrentPage.PageWidth = 80;
    CurrentPage.Entries[181].Bytes = {0, 56, 0, 10, 30};  // firm name, 30 wide
    for (int k = 1; k <= 20; ++k) {
      positions_.push_back({static_cast<int16_t>((k + 1) / 2), 33, 2, 0});
      types_.push_back(k % 2 == 1 ? "N" : "0");
    }
    values_.assign(20, "1");
  }
  // Leaves field with key; the field and key that come back.
  std::pair<int16_t, int16_t> leave(int16_t field, int16_t key) {
    int16_t exit = 0;
    FirmPositionsFieldEnd("FirmPositions", positions_, values_, types_, key, field, exit);
    return {field, key};
  }
  std::vector<lib::ui::FieldPos> positions_;
  std::vector<std::string> types_, values_;
};

TEST_F(FirmFieldEndTest, ColumnBeyondThePageEdge) {
  std::string box;
  on_wait = [&] { box += row_text(12) + row_text(13) + row_text(14); };
  values_[1] = "51";
  EXPECT_EQ(leave(2, 9), std::make_pair(int16_t{2}, int16_t{9}));  // 51 + 30 - 1 = 80: fits
  values_[1] = "52";
  keys = {kEnter};
  EXPECT_EQ(leave(2, 9), std::make_pair(int16_t{1}, int16_t{0}));  // back on this field
  EXPECT_EQ(values_[1], "51");
  EXPECT_NE(box.find("column position is  51"), std::string::npos) << box;
}

TEST_F(FirmFieldEndTest, LineChecks) {
  struct Case {
    const char* value;
    const char* type;
    const char* after;
    bool stays;  // the cursor comes back to the field
    int beeps;
  };
  const Case cases[] = {
      {"66", "0", "66", false, 0},     {"67", "0", "0", true, 1},
      {"12.7", "N", "12.5", false, 0}, {"12.5", "N", "12.5", false, 0},
      {"12.0", "N", "12.0", false, 0}, {"12.7", "0", "12.7", false, 0},
      {"0.5", "N", "0", true, 1},  // the box beeps: this half line cannot be stored
      {"66.9", "N", "66.5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    values_[2] = c.value;
    types_[2] = c.type;
    beeps = 0;
    keys = {kEnter};
    const auto [field, key] = leave(3, 80);
    EXPECT_EQ(values_[2], c.after);
    EXPECT_EQ(field, c.stays ? 2 : 3);
    EXPECT_EQ(key, c.stays ? 0 : 80);
    EXPECT_EQ(beeps, c.beeps);
    keys.clear();
  }
}

TEST_F(FirmFieldEndTest, ClearEmptiesEveryField) {
  EXPECT_EQ(leave(5, 65), std::make_pair(int16_t{5}, int16_t{65}));
  EXPECT_EQ(values_, std::vector<std::string>(20, ""));
}

class FirmPositionsTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    lib::ui::FormHooks hooks;
    hooks.FieldEnd = [](const std::string& screen, std::vector<lib::ui::FieldPos>& p,
                        std::vector<std::string>& v, std::vector<std::string>& t, int16_t& key,
                        int16_t& field, int16_t& exit) {
      if (screen == "FirmPositions") FirmPositionsFieldEnd(screen, p, v, t, key, field, exit);
    };
    lib::ui::SetFormHooks(hooks);
    on_wait = [this] {
      std::string all;
      for (int row = 1; row <= 25; ++row) all += row_text(row) + "\n";
      screens_.push_back(all);
    };
  }
  bool ever_showed(const std::string& text) const {
    for (const auto& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> screens_;
};

TEST_F(FirmPositionsTest, PagesOfAStateEditedAndStored) {
  keys = {"N",    "Y",    kEnter,                     // the state
          kEnter,                                     // page 2 of the list
          kTab,   "5",    "2",    kTab, kEnter,       // column 52: past the edge, becomes 51
          kF5,                                        // stored
          kDown,  kEnter,                             // page 4, half lines
          "1",    "2",    ".",    "7",  kTab,   kF5,  // 12.7 becomes 12.5
          kEnter, kEsc,                               // page 2 again, abandoned
          kEsc};                                      // the list: done
  Main();
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(ever_showed("Select Page to Reposition"));
  EXPECT_TRUE(ever_showed("Enter Locations for IT-201 PAGE 2"));
  EXPECT_TRUE(ever_showed("Field Description              Line    Column"));
  EXPECT_TRUE(ever_showed("Maximum allowable"));
  const std::string px = read_system("PTNYPX32");
  ASSERT_EQ(px.size(), 164u);
  EXPECT_EQ(platform::memory::get_u16_le(px, 0), 2);
  EXPECT_EQ(px[42], 56);  // firm name: line 56 as created, column 51
  EXPECT_EQ(px[43], 51);
  EXPECT_EQ(px[44], 57);  // the address as the P file gave it
  EXPECT_EQ(px[45], 10);
  EXPECT_EQ(platform::memory::get_u16_le(px, 82), 4);
  EXPECT_EQ(px[82 + 42], 78);  // 12.5 on a half-line page
  EXPECT_EQ(px[82 + 43], 20);
  EXPECT_EQ(px.substr(2, 40), std::string(40, '\0'));
  EXPECT_EQ(reports(), "");
}

// A line of 67 or more in the very first field is set to 0 and the cursor
// stays there, as on every other field: the form goes on and F5 stores it.
TEST_F(FirmPositionsTest, TheFirstFieldIsCorrectedInPlace) {
  keys = {"N",    "Y", kEnter,       // the state
          kEnter,                    // page 2 of the list
          "6",    "7", kEnter, kF5,  // line 67: 0, and the form stays
          kEsc};                     // the list: done
  Main();
  EXPECT_TRUE(keys.empty());
  const std::string px = read_system("PTNYPX32");
  ASSERT_EQ(px.size(), 164u);
  EXPECT_EQ(px[42], 0);   // the firm name's line
  EXPECT_EQ(px[44], 57);  // the address as the P file gave it
  EXPECT_EQ(reports(), "");
}

TEST_F(FirmPositionsTest, AStateWithoutSignaturePagesLeavesNoFile) {
  keys = {"C", "T", kEnter, kEnter};
  Main();
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(ever_showed("There are no signature forms for this state."));
  EXPECT_FALSE(std::filesystem::exists(system_dir() / "PTCTPX32"));
}

TEST_F(FirmPositionsTest, AMissingDCFileIsReportedOnce) {
  std::filesystem::remove(system_dir() / "PTFDDC32");
  Main();
  const std::string log = reports();
  EXPECT_NE(log.find("Error getting DC file:"), std::string::npos) << log;
  EXPECT_EQ(log.find("page files"), std::string::npos) << log;
}

TEST_F(FirmPositionsTest, OrganizersWhenTheModuleIsInstalled) {
  set_field(131, "  X");
  keys = {kRight, kEnter,  // "Organizers"
          kEnter, kF5, kEsc};
  Main();
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(ever_showed("Set up Firm Print Locations for"));
  EXPECT_TRUE(ever_showed("Enter Locations for ORGANIZER SIGN"));
  EXPECT_EQ(read_system("ORFDPX32").size(), 82u);
  // Cancel: nothing opened.
  keys = {kRight, kRight, kEnter};
  Main();
  EXPECT_TRUE(keys.empty());
}

}  // namespace
