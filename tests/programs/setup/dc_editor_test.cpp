// Tests of the DC editor: accepted unchanged it rewrites the file byte for
// byte (states sorted), a row edited or blanked out, Esc writes nothing, a
// file it cannot open or read is reported and never written, and modules
// behind the 80th are announced and kept.
#include "programs/setup/dc_editor.h"

#include "lib/data/dc_writer.h"
#include "tests/programs/setup/screens_fixture.h"

namespace {

using namespace programs::setup;
using namespace ui_test;

std::string pad(const std::string& s, size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

class DCEditorTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    on_wait = [this] {
      std::string all;
      for (int row = 1; row <= 25; ++row) all += row_text(row) + "\n";
      screens_.push_back(all);
    };
  }
  // A DC file with these states (in slot order) and n modules.
  static std::string dc_image(const std::vector<std::string>& states, int modules) {
    std::vector<std::string> codes(1), names(1);
    for (const auto& s : states) codes.push_back(s), names.push_back("STATE " + s);
    std::string block;
    EXPECT_EQ(lib::data::DCStateBlock(codes, names, block), 0);
    std::string bytes = lib::data::DCPasswordBytes("QZX", "WVJ") + block;
    for (int i = 1; i <= modules; ++i) {
      bytes += pad("M" + std::to_string(i), 4) + pad("MODULE NUMBER " + std::to_string(i), 35);
    }
    return bytes;
  }
  bool ever_showed(const std::string& text) const {
    for (const auto& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  const std::string name_ = "PTFDDC32";
  std::vector<std::string> screens_;
};

TEST_F(DCEditorTest, AcceptedUnchangedRewritesTheSameBytes) {
  const std::string sorted = dc_image({"CA", "NJ", "NY"}, 4);
  write_system(name_, sorted);
  keys = {kF5};
  EditDCFile();
  EXPECT_EQ(read_system(name_), sorted);
  EXPECT_TRUE(ever_showed("Edit DC:C:\\VELTAX\\PTPG92\\PTFDDC32"));
  EXPECT_TRUE(ever_showed("Installed States:"));
  EXPECT_FALSE(ever_showed("QZX"));  // the passwords are no row of the screen

  // Slots out of order come back sorted; the rest stays.
  write_system(name_, dc_image({"NY", "NJ", "CA"}, 4));
  keys = {kF5};
  EditDCFile();
  EXPECT_EQ(read_system(name_), sorted);
}

TEST_F(DCEditorTest, RowsEditedOrBlankedAndEscWritesNothing) {
  const std::string before = dc_image({"CA", "NJ", "NY"}, 3);
  write_system(name_, before);
  keys = {kEsc};
  EditDCFile();
  EXPECT_EQ(read_system(name_), before);

  // Field 1 (CA) becomes TX; field 3 (NJ) is blanked out with Del. The
  // blank row between TX and NY stops the sort's exchanges, so TX stays
  // first; the blank row is left out.
  keys = {"T", "X", kTab, kTab, kDel, kDel, kF5};
  EditDCFile();
  const std::string after = read_system(name_);
  EXPECT_EQ(after.substr(6, 6), "TXNY  ");
  EXPECT_EQ(after.substr(126, 20), pad("STATE CA", 20));  // TX keeps its row's name
  EXPECT_EQ(after.substr(146, 20), pad("STATE NY", 20));
  EXPECT_EQ(after.substr(1326), before.substr(1326));
}

TEST_F(DCEditorTest, AFileThatCannotBeReadIsNeverWritten) {
  // Missing: the box, and no file appears.
  std::filesystem::remove(system_dir() / name_);
  keys = {kEnter};
  EditDCFile();
  EXPECT_TRUE(ever_showed("Error reading C:\\VELTAX\\PTPG92\\PTFDDC32 53"));
  EXPECT_FALSE(std::filesystem::exists(system_dir() / name_));
  EXPECT_FALSE(ever_showed("Installed States:"));

  // Cut short inside the state names: the read fails, the file stays.
  screens_.clear();
  const std::string short_file = dc_image({"NY"}, 0).substr(0, 200);
  write_system(name_, short_file);
  keys = {kEnter};
  EditDCFile();
  EXPECT_TRUE(ever_showed("Error reading C:\\VELTAX\\PTPG92\\PTFDDC32 62"));
  EXPECT_EQ(read_system(name_), short_file);
}

TEST_F(DCEditorTest, ModulesBehindThe80thAreKept) {
  const std::string before = dc_image({"NY"}, 85);
  write_system(name_, before);
  keys = {kEnter, kF5};  // the announcement, then accept
  EditDCFile();
  EXPECT_TRUE(ever_showed("The DC file lists 85 modules; this screen shows the"));
  EXPECT_EQ(read_system(name_), before);
}

TEST(DCEditorForm, RowsAndFieldsOfTheForm) {
  const DCEditorForm f = BuildDCEditorForm();
  ASSERT_EQ(f.page_lines.size(), 150u);
  ASSERT_EQ(f.positions.size(), 280u);
  EXPECT_EQ(f.page_lines[1], "    Installed States:");
  EXPECT_EQ(f.page_lines[3], "  1");
  EXPECT_EQ(f.page_lines[64], "    Installed Modules:");
  EXPECT_EQ(f.page_lines[144], "  80");  // page line 145
  struct Case {
    size_t field;
    int16_t row, col, len;
    const char* type;
  };
  const Case cases[] = {{1, 4, 5, 2, "U"},    {2, 4, 8, 20, "S"},     {120, 63, 8, 20, "S"},
                        {121, 66, 5, 4, "U"}, {122, 66, 10, 35, "S"}, {280, 145, 10, 35, "S"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const auto& p = f.positions[c.field - 1];
    EXPECT_EQ(p.Row, c.row);
    EXPECT_EQ(p.Col, c.col);
    EXPECT_EQ(p.Len, c.len);
    EXPECT_EQ(f.types[c.field - 1], c.type);
  }
}

}  // namespace
