// Tests of the form field types: the validation chain per type letter
// (validate-only, as F5 runs it), the interactive edit by typed keys with
// the message line, toggles, the type descriptions and ValidateAllFields.
#include "lib/ui/forms.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::EditField;
using lib::ui::FieldPos;
using lib::ui::FormEngine;
using namespace ui_test;

class FormFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FormEngine = lib::ui::FormEngineState{};
    lib::ui::set_form_required_rule(true);
    lib::ui::SetHotKey(kTab, 9, "");
    lib::ui::SetHotKey(kEsc, 27, "");
    lib::ui::SetHotKey(kUp, 72, "");
    lib::ui::SetHotKey(kDown, 80, "");
  }
  void TearDown() override {
    lib::ui::set_form_required_rule(true);
    UiTest::TearDown();
  }
  std::string message_line() { return row_text(lib::ui::ScreenBlock.ScreenRows - 1); }
  uint8_t message_attr() { return attr(lib::ui::ScreenBlock.ScreenRows - 1, 2); }
};

// Validate-only: the value as F5 finds it, the answer and the normalised
// value written back.
TEST_F(FormFieldTest, ValidationByTypeLetter) {
  struct Case {
    const char* type;
    const char* list;
    int16_t len;
    const char* value;
    int16_t error;
    const char* normalised;
  };
  const Case cases[] = {
      {"Y", "", 1, "", 0, "N"},  // a blank yes/no is No
      {"Y", "", 1, "y", 0, "Y"},
      {"Y", "", 1, "Q", -1, "Q"},
      {"V", "ABC", 1, "b", 0, "B"},
      {"V", "ABC", 1, "D", -1, "D"},
      {"V", "ABC", 1, "", -1, " "},  // a blank is not one of the items
      {"V", "01,02,03", 2, "02", 0, "02"},
      {"V", "01,02,03", 2, "1,", -1, "1,"},  // never a comma
      {"V", "01,02,03", 2, "1", -1, "1 "},
      {"2R", "1,99", 6, "0.50", -1, "   .50"},
      {"2R", "1,99", 6, "99.00", 0, " 99.00"},
      {"2R", "1,99", 6, "99.01", -1, " 99.01"},  // VAL reads the decimals
      {"r2R", "1,99", 6, "", 0, "   .00"},       // blank allowed: no check at all
      {"r2R", "1,99", 6, "0", 0, "   .00"},
      {"D", "MMDDYYYY", 8, "0", -1, "       0"},
      {"D", "MMDDYYYY", 8, "-1", 0, "      -1"},  // "none" without a date check
      {"D", "MMDDYYYY", 8, "1", 0, "       1"},   // "various"
      {"D", "MMDDYYYY", 8, "02301993", -1, " 2301993"},
      {"D", "MMDDYYYY", 8, "12311993", 0, "12311993"},
      {"D", "MMDD", 4, "-1", -1, "  -1"},  // a short picture checks every value
      {"D", "MMDD", 4, "1231", 0, "1231"},
      {"H", "", 5, "-1", 0, "-1"},  // hours are text to the editor
      {"H", "", 5, "-2", -1, "-2"},
      {"E", "ABC", 3, "cab", 0, "CAB"},
      {"E", "ABC", 3, "abd", -1, "ABD"},
      {"G", "", 3, "ab", 0, "_AB"},
      {"G", "", 3, "a b", -1, "A B"},
      {"G", "", 3, "", -1, ""},
      {"g", "", 3, "", 0, ""},
      {"G", "", 3, "a-", -1, "_A-"},
      {"a", "", 4, "abc", 0, "abc"},
      {"a", "", 4, "a c", -1, "a c"},
      {"a", "", 4, "ab1", -1, "ab1"},
      {"+", "", 4, "5", 0, "5"},
      {"+", "", 4, "0", -1, "0"},
      {"+2", "", 6, "-1", -1, " -1.00"},
      {"r", "", 4, "", -1, ""},  // exactly "r": required under the library's rule
      {"r", "", 4, "x", 0, "x"},
      {"rY", "", 1, "", 0, ""},        // any other "r" type: blank skips every check
      {"WY", "", 1, "Q", -1, "Q"},     // warnings count as errors on F5
      {"2", "", 6, "12a", -1, "12a"},  // no number: refused, kept as it was
      {"P", "", 4, "??", 0, "??"},
      {"T", "", 1, "Z", 0, "Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.list + " [" + c.value + "]");
    std::string value = c.value;
    int16_t key = 99;
    int16_t error = 99;
    EditField(FieldPos{5, 10, c.len, 0}, value, std::string("F") + c.type, c.list, key, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(value, c.normalised);
    EXPECT_EQ(key, 0);
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(FormFieldTest, ExactlyRIsOptionalWhereTheProgramSaysSo) {
  lib::ui::set_form_required_rule(false);
  for (const char* type : {"Fr", "r"}) {
    SCOPED_TRACE(type);
    std::string value;
    int16_t key = 0, error = 0;
    lib::ui::PrintField(5, 10, 4, 2, 0, "", "");
    keys = {kTab};
    EditField(FieldPos{5, 10, 4, 0}, value, type, "", key, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(beeps, 0);
  }
}

// The interactive edit: typed keys, the key that ends the edit, beeps,
// the value.
TEST_F(FormFieldTest, EditingByTypedKeys) {
  struct Case {
    const char* rule;
    const char* type;
    const char* list;
    int16_t len;
    std::vector<std::string> keys;
    const char* value;
    int16_t key;
    int beeps;
  };
  const std::string sp = " ";
  const Case cases[] = {
      {"blank + Tab is No", "Y", "", 1, {sp, kTab}, "N", 9, 0},
      {"y is Yes", "Y", "", 1, {"y", kEnter}, "Y", 0, 0},
      {"Q beeps and stays", "Y", "", 1, {"Q", kEnter, "y", kEnter}, "Y", 0, 1},
      {"Esc leaves a bad value as it is", "Y", "", 1, {"Q", kEsc}, "Q", 27, 0},
      {"Space steps A B C A", "V", "ABC", 1, {sp, sp, sp, sp, kEnter}, "A", 0, 0},
      {"Space steps twice", "V", "ABC", 1, {sp, sp, kEnter}, "B", 0, 0},
      {"D is no item", "V", "ABC", 1, {"D", kEnter, sp, kEnter}, "A", 0, 1},
      {"comma list", "V", "01,02,03", 2, {sp, sp, sp, kTab}, "03", 9, 0},
      {"range",
       "2R",
       "1,99",
       6,
       {"9", "9", ".", "0", "1", kEnter, "5", "0", "0", kEnter},
       "  5.00",
       0,
       1},
      {"warning: left without a beep", "WY", "", 1, {"Q", kTab}, "Q", 9, 0},
      {"Up validates", "G", "", 3, {"a", "b", kUp}, "_AB", 72, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    lib::ui::PrintField(6, 20, c.len, 2, 0, "", "");
    keys.assign(c.keys.begin(), c.keys.end());
    beeps = 0;
    std::string value;
    int16_t key = 99, error = 99;
    EditField(FieldPos{6, 20, c.len, 0}, value, c.type, c.list, key, error);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(lib::ui::HotKeyValue(" "), 0);  // Space is no hot key after a choice
  }
}

TEST_F(FormFieldTest, StrictFormHoldsAWarningField) {
  FormEngine.Strict = 1;
  lib::ui::PrintField(6, 20, 1, 2, 0, "", "");
  keys = {"Q", kTab, "n", kTab};
  std::string value;
  int16_t key = 0, error = 0;
  EditField(FieldPos{6, 20, 1, 0}, value, "WY", "", key, error);
  EXPECT_EQ(value, "N");
  EXPECT_EQ(beeps, 1);
}

// The type description stands on the message line while the field is
// edited (ShowType), in the error class after a refused value, and the
// next key that ends the edit clears it.
TEST_F(FormFieldTest, TypeDescriptionOnTheMessageLine) {
  FormEngine.ShowType = 1;
  lib::ui::PrintField(6, 20, 6, 2, 0, "", "");
  std::vector<std::string> seen;
  std::vector<uint8_t> seen_attr;
  on_wait = [&] {
    seen.push_back(message_line());
    seen_attr.push_back(message_attr());
  };
  keys = {"0", kEnter, "5", "0", "0", kEnter};
  std::string value;
  int16_t key = 0, error = 0;
  EditField(FieldPos{6, 20, 6, 0}, value, "2R", "1,99", key, error);
  EXPECT_EQ(value, "  5.00");
  const std::string text = " Type:Numeric, 2 decimal places Range:1-99";
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], lib::ui::format_field(80, "", text));
  EXPECT_EQ(seen_attr[0], class_attr(7));
  EXPECT_EQ(seen[2], lib::ui::format_field(80, "", text));
  EXPECT_EQ(seen_attr[2], class_attr(5));
  EXPECT_EQ(message_line(), std::string(80, ' '));
}

TEST_F(FormFieldTest, ToggleSelectsAndClears) {
  struct Case {
    std::vector<std::string> keys;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {{" ", kTab}, "X", "[X]"},        // Space on "[ ]" selects
      {{" ", kDown, kTab}, "", "[ ]"},  // Down clears
      {{"x", kEnter}, "X", "[X]"},
      {{kUp, " ", kTab}, "", "[ ]"},  // Up selects, Space toggles back
  };
  for (const Case& c : cases) {
    lib::ui::PrintField(8, 30, 3, 1, 0, "", "[ ]");
    keys.assign(c.keys.begin(), c.keys.end());
    std::string value = " ";
    int16_t key = 0, error = 0;
    EditField(FieldPos{8, 31, 1, 0}, value, "T", "", key, error);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(cells_text(8, 30, 3), c.shown);
    EXPECT_EQ(lib::ui::HotKeyValue("X"), 0);
  }
}

TEST_F(FormFieldTest, TypeTexts) {
  struct Case {
    const char* type;
    const char* list;
    int16_t len;
    const char* text;
    int16_t kind;
  };
  const Case cases[] = {
      {"2R", "1,99", 5, " Type:Numeric, 2 decimal places Range:1-99", 3},
      {"V", "ABC", 1, " Type:Choice - <Space> selects  Edit:ABC", 0},
      {"Y", "", 1, " Type:Y/Blk=N", 0},
      {"O", "", 5, " Type:Action", 0},
      {"T", "", 1, " Type:Toggle - 'X' or '\x18' selects, '\x19' de-selects, Space Bar toggles", 0},
      {"D", "MMDDYY", 6, " Type:Date  Edit:MMDDYY", 12},
      {"N+", "", 6, " Type:Numeric (Must Be Positive) ", 11},
      {"E", "A B", 1, " Type:Character Set  Edit:A<Blk>B", 0},
      {"R", "1, 9", 1, " Type: Range:1-<Blk>9", 0},
      {"a", "", 4, " Type:Alphabetic", 0},
      {"g", "", 4, " Type:Alpha-Numeric, no blanks allowed", 0},
      {"U", "", 4, " Type:String", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int16_t kind = -1;
    EXPECT_EQ(lib::ui::FieldTypeText(c.type, c.list, c.len, kind), c.text);
    EXPECT_EQ(kind, c.kind);
  }
  // A tail that would make the text longer than 80 is left off; a text of
  // 74 or more gets no " Type:".
  int16_t kind = 0;
  std::string long_list(60, 'A');
  EXPECT_EQ(lib::ui::FieldTypeText("E", long_list, 2, kind), "Character Set  Edit:" + long_list);
  std::string longer(70, 'A');
  EXPECT_EQ(lib::ui::FieldTypeText("E", longer, 2, kind), " Type:Character Set");
}

TEST_F(FormFieldTest, ValidateAllFindsTheFirstBadField) {
  std::vector<FieldPos> pos;
  for (int16_t i = 1; i <= 8; ++i) pos.push_back(FieldPos{i, 10, 4, 0});
  pos[0].Len = 1;
  pos[2].Len = 1;
  pos[4].Len = 3;
  pos[6].Len = 6;
  pos[7].Len = 6;
  pos[7].EditIndex = 7;  // shares field 7's list
  std::vector<std::string> types = {"Y", "X", "Y", "", "G", "", "2R", "2R"};
  std::vector<std::string> lists = {"", "", "", "", "", "", "1,99", ""};
  std::vector<std::string> values = {"y", "??", "Q", "any", "ab", "", "500", "5"};
  EXPECT_EQ(lib::ui::ValidateAllFields(pos, lists, types, values), 3);
  EXPECT_EQ(values[0], "Y");   // normalised on the way
  EXPECT_EQ(values[1], "??");  // hidden fields are never validated
  values[2] = "n";
  EXPECT_EQ(lib::ui::ValidateAllFields(pos, lists, types, values), 7);
  EXPECT_EQ(values[4], "_AB");
  values[6] = "50";
  EXPECT_EQ(lib::ui::ValidateAllFields(pos, lists, types, values), 0);
  EXPECT_EQ(values[7], "  5.00");
  values[7] = "500";  // field 8 checks against list 7
  EXPECT_EQ(lib::ui::ValidateAllFields(pos, lists, types, values), 8);
}

}  // namespace
