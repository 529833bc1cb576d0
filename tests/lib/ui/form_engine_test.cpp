// Tests of the form engine by typed keys: the start field and the moves
// over hidden and protected fields, the order of the hook calls as a
// recorded trace, F5 and the key modes, radio runs, the field-number mode,
// and the viewport with its scroll marks, on 25 and 50 rows.
#include "lib/ui/forms.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::FieldPos;
using lib::ui::FormEngine;
using namespace ui_test;

const std::string kPgUp = ext(73), kPgDn = ext(81), kF2 = ext(60), kCtrlEnd = ext(117);

// One form: the arrays FullScreen takes, filled field by field.
struct TestForm {
  std::string screen = "TEST";
  lib::ui::FormControl control;
  std::vector<std::string> lines;
  std::vector<FieldPos> positions;
  std::vector<std::string> types;
  std::vector<std::string> lists;
  std::vector<std::string> values;
  std::string labels = "Help,Field,,,Accept";
  int16_t field = 0;

  TestForm() {
    control.Top = 3;
    control.Height = 15;
  }
  void page(int rows) {
    lines.clear();
    for (int r = 1; r <= rows; ++r) lines.push_back("Line " + std::to_string(r));
  }
  int add(int16_t row, int16_t col, int16_t len, const std::string& type,
          const std::string& value = "", const std::string& list = "") {
    positions.push_back(FieldPos{row, col, len, 0});
    types.push_back(type);
    values.push_back(value);
    lists.push_back(list);
    return static_cast<int>(types.size());
  }
  int16_t run() {
    return lib::ui::FullScreen(screen, control, lines, field, positions, types, lists, values,
                               labels);
  }
};

// The hooks record each call; a test may act inside one.
std::vector<std::string> trace;
std::function<void(const char*, int16_t&, int16_t&, int16_t&, std::vector<std::string>&)> act;

lib::ui::FormHook recorder(const char* name) {
  return [name](const std::string&, std::vector<FieldPos>&, std::vector<std::string>& values,
                std::vector<std::string>&, int16_t& key, int16_t& field, int16_t& exit) {
    trace.push_back(std::string(name) + " " + std::to_string(field) + " " + std::to_string(key));
    if (act) act(name, key, field, exit, values);
  };
}

class FormEngineTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FormEngine = lib::ui::FormEngineState{};
    trace.clear();
    act = nullptr;
    lib::ui::SetFormHooks({recorder("SB"), recorder("FB"), recorder("FE"), recorder("SA")});
  }
  void TearDown() override {
    lib::ui::SetFormHooks({});
    act = nullptr;
    UiTest::TearDown();
  }
  // The fields the cursor arrived at, in order (FieldBegin's field).
  static std::vector<int> arrivals() {
    std::vector<int> out;
    for (const std::string& t : trace) {
      if (t.rfind("FB ", 0) == 0) out.push_back(std::stoi(t.substr(3)));
    }
    return out;
  }
};

// Fields: 1 protected, 2 hidden, 3 to 5 text, 6 protected.
TestForm skipping_form() {
  TestForm f;
  f.page(10);
  f.add(1, 10, 5, "P", "prot");
  f.add(2, 10, 5, "X");
  f.add(3, 10, 5, "");
  f.add(4, 10, 5, "");
  f.add(5, 10, 5, "");
  f.add(6, 10, 5, "P");
  return f;
}

TEST_F(FormEngineTest, StartFieldAndWrapping) {
  struct Case {
    const char* rule;
    int16_t no_wrap;
    int16_t start;
    std::vector<std::string> keys;
    std::vector<int> arrivals;
  };
  const Case cases[] = {
      {"field 0 starts on the first usable field", 0, 0, {kEsc}, {3}},
      {"a start beyond the form is field 1", 0, 42, {kEsc}, {3}},
      {"Tab on the last field wraps", 0, 0, {kTab, kTab, kTab, kEsc}, {3, 4, 5, 3}},
      {"NoWrap: Tab stays on the last", 1, 0, {kTab, kTab, kTab, kEsc}, {3, 4, 5, 5}},
      {"Shift-Tab wraps over P and X", 0, 0, {kShiftTab, kEsc}, {3, 5}},
      {"NoWrap: Shift-Tab stays on the first", 1, 0, {kShiftTab, kEsc}, {3, 3}},
      {"Enter, Down and Up", 0, 4, {kEnter, kUp, kDown, kEsc}, {4, 5, 4, 5}},
      {"Ctrl-End stops before a protected last field", 0, 0, {kCtrlEnd, kEsc}, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TestForm f = skipping_form();
    f.control.NoWrap = c.no_wrap;
    f.field = c.start;
    trace.clear();
    keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(f.run(), 27);
    EXPECT_EQ(arrivals(), c.arrivals);
    EXPECT_TRUE(keys.empty());
  }
}

TEST_F(FormEngineTest, HookCallsInTheirOrder) {
  TestForm f;
  f.page(5);
  f.add(1, 10, 5, "");
  f.add(2, 10, 5, "X");
  f.add(3, 10, 5, "");
  keys = {"a", kEnter, kTab, kF1, kF5};
  EXPECT_EQ(f.run(), 63);
  // Enter comes as key 0; the cursor passes over the hidden field 2; F1
  // reaches FieldEnd and moves nothing; ScreenAccept gets field 0, key 63.
  const std::vector<std::string> expected = {"SB 1 0", "FB 1 0",  "FE 1 0",  "FB 3 0",  "FE 3 9",
                                             "FB 1 9", "FE 1 59", "FB 1 59", "FE 1 63", "SA 0 63"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(f.values[0], "a");
}

TEST_F(FormEngineTest, EscEndsWithoutFieldEnd) {
  TestForm f;
  f.page(3);
  f.add(1, 10, 5, "Y", "Q");
  keys = {kEsc};
  EXPECT_EQ(f.run(), 27);
  const std::vector<std::string> expected = {"SB 1 0", "FB 1 0"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(f.values[0], "Q");  // not validated
}

TEST_F(FormEngineTest, HooksSteerTheForm) {
  struct Case {
    const char* rule;
    const char* hook;
    int16_t set_field;
    int16_t set_key;
    int16_t set_exit;
    int16_t result;
    std::vector<int> arrivals;
  };
  const Case cases[] = {
      {"ScreenBegin Esc", "SB", -1, 27, 0, 27, {}},
      {"ScreenBegin picks the start", "SB", 3, -1, 0, 63, {3, 1}},
      {"FieldEnd swallows the key", "FE", -1, 500, 0, 63, {1, 1}},
      {"FieldEnd sends the cursor", "FE", 3, 500, 0, 63, {1, 3}},
      {"FieldEnd ends the form", "FE", -1, -1, 1, 9, {1}},
      {"FieldBegin ends the form", "FB", -1, -1, 1, 0, {1}},
      // A field outside the form ends it and indexes nothing.
      {"FieldBegin far outside", "FB", 999, -1, 0, 0, {1}},
      {"FieldEnd below 1", "FE", -7, -1, 0, 9, {1}},
      // field - 1 and Enter from the first field: the cursor comes back.
      {"FieldEnd keeps the first field", "FE", 0, 0, 0, 63, {1, 1}},
      {"ScreenAccept goes on at 2", "SA", 2, -1, 0, 27, {1, 2, 2}},
      {"ScreenAccept beyond the form", "SA", 99, -1, 0, 63, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TestForm f;
    f.page(4);
    f.add(1, 10, 5, "");
    f.add(2, 10, 5, "");
    f.add(3, 10, 5, "");
    trace.clear();
    bool done = false;
    act = [&](const char* name, int16_t& key, int16_t& field, int16_t& exit,
              std::vector<std::string>&) {
      if (done || std::string(name) != c.hook) return;
      done = true;
      if (c.set_field >= -100) field = c.set_field == -1 ? field : c.set_field;
      if (c.set_key != -1) key = c.set_key;
      exit = c.set_exit;
    };
    keys = {kTab, kF5, kEsc};
    EXPECT_EQ(f.run(), c.result);
    EXPECT_EQ(arrivals(), c.arrivals);
  }
}

// F5 validates the whole form first; a warning field may be left with a
// bad value but is refused here; KeyMode 2 returns F5 untouched.
TEST_F(FormEngineTest, AcceptWithF5) {
  struct Case {
    const char* rule;
    int16_t strict;
    int16_t key_mode;
    std::vector<std::string> keys;
    int16_t result;
    int beeps;
    std::vector<int> arrivals;
  };
  const Case cases[] = {
      {"warning left, F5 refuses it", 0, 0, {"Q", kTab, kF5, "N", kF5}, 63, 1, {1, 2, 1}},
      {"strict: held in the field", 1, 0, {"Q", kTab, "N", kTab, kF5}, 63, 1, {1, 2}},
      {"KeyMode 2: F5 at once", 0, 2, {"Q", kTab, kF5}, 63, 0, {1, 2}},
      {"KeyMode 1: validated", 0, 1, {"Q", kTab, kF5, kEsc}, 27, 1, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TestForm f;
    f.page(3);
    f.add(1, 10, 1, "WY");
    f.add(2, 10, 5, "");
    f.control.Strict = c.strict;
    f.control.KeyMode = c.key_mode;
    trace.clear();
    beeps = 0;
    keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(f.run(), c.result);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(arrivals(), c.arrivals);
    EXPECT_TRUE(keys.empty());
    bool accepted = !trace.empty() && trace.back().rfind("SA", 0) == 0;
    EXPECT_EQ(accepted, c.key_mode < 2 && c.result == 63);
  }
}

TEST_F(FormEngineTest, KeyModesAndTheCallersHotKeys) {
  struct Case {
    int16_t key_mode;
    int16_t f9_inside;  // the caller's F9 while the form runs (labels drop it)
    int16_t pg_after;   // PgDn after the form
    int16_t f9_after;
  };
  const Case cases[] = {{0, 0, 0, 68}, {1, 0, 0, 68}, {3, 0, 81, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key_mode);
    lib::ui::HotKeyTable = lib::ui::HotKeySet{};
    lib::ui::SetHotKey(ext(67), 68, "Mine");
    lib::ui::SetHotKey("+", 43, "Plus");
    TestForm f;
    f.page(2);
    f.add(1, 10, 5, "");
    f.control.KeyMode = c.key_mode;
    int16_t inside = -1;
    int16_t plus_inside = -1;
    act = [&](const char* name, int16_t&, int16_t&, int16_t&, std::vector<std::string>&) {
      if (std::string(name) != "SB") return;
      inside = lib::ui::HotKeyValue(ext(67));
      plus_inside = lib::ui::HotKeyValue("+");
    };
    keys = {kEsc};
    EXPECT_EQ(f.run(), 27);
    EXPECT_EQ(inside, c.f9_inside);
    EXPECT_EQ(plus_inside, c.key_mode == 0 ? 0 : 43);
    EXPECT_EQ(lib::ui::HotKeyValue(kPgDn), c.pg_after);
    EXPECT_EQ(lib::ui::HotKeyValue(ext(67)), c.f9_after);
  }
}

// A radio run of fields 4, 5, 6 with 5 chosen: the cursor arrives on 5;
// Down moves on with wrap-round; Tab leaves after the run, Shift-Tab
// before it; the marker and brackets show where the choice is.
TEST_F(FormEngineTest, RadioRun) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<int> arrivals;
    const char* chosen;  // the values of fields 4 to 6, "*" for the marker
  };
  const Case cases[] = {
      {{kTab, kTab, kTab, kDown, kDown, kTab, kEsc}, {1, 2, 3, 4, 7}, "*  "},
      {{kTab, kTab, kTab, kShiftTab, kEsc}, {1, 2, 3, 4, 3}, " * "},
      {{kTab, kTab, kTab, kUp, kEnter, kEsc}, {1, 2, 3, 4, 7}, "*  "},
  };
  for (const Case& c : cases) {
    TestForm f;
    f.page(12);
    for (int16_t i = 1; i <= 3; ++i) f.add(i, 10, 5, "");
    f.add(5, 10, 1, "B");
    f.add(6, 10, 1, "B", "\x04");
    f.add(7, 10, 1, "B");
    f.add(9, 10, 5, "");
    trace.clear();
    std::vector<int> cursor_rows;
    on_wait = [&] {
      int row = 0, col = 0;
      platform::video::cursor(row, col);
      cursor_rows.push_back(row);
    };
    keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(f.run(), 27);
    EXPECT_EQ(arrivals(), c.arrivals);
    std::string got;
    for (int i = 3; i <= 5; ++i) got += f.values[static_cast<size_t>(i)] == "\x04" ? "*" : " ";
    EXPECT_EQ(got, c.chosen);
    // The run begins on the chosen field 5 (page row 6, screen row 8).
    ASSERT_GE(cursor_rows.size(), 4u);
    EXPECT_EQ(cursor_rows[3], 8);
    EXPECT_EQ(cells_text(7, 9, 3), c.chosen[0] == '*' ? "(\x04)" : "( )");
    EXPECT_EQ(cells_text(8, 9, 3), c.chosen[1] == '*' ? "(\x04)" : "( )");
  }
}

TEST_F(FormEngineTest, ToggleOnAForm) {
  TestForm f;
  f.page(4);
  f.add(1, 10, 1, "T");
  f.add(2, 10, 5, "");
  keys = {" ", kTab, kShiftTab, kDown, kTab, kEsc};
  std::vector<std::string> seen;
  on_wait = [&] { seen.push_back(cells_text(3, 9, 3)); };
  EXPECT_EQ(f.run(), 27);
  EXPECT_EQ(seen.front(), "[ ]");
  EXPECT_EQ(seen[1], "[X]");
  EXPECT_EQ(f.values[0], "");
  EXPECT_EQ(cells_text(3, 9, 3), "[ ]");
}

// F2 turns the field-number mode on: "Field:" and the number on the
// command row; a number and Enter edit that field there; a number of no
// field gives the error box, one of a protected field moves on; the mode
// stays on for the next form that offers F2, and only for such a form.
TEST_F(FormEngineTest, FieldNumberMode) {
  TestForm f;
  f.page(6);
  f.add(1, 10, 5, "");
  f.add(2, 10, 5, "P", "prot");
  f.add(3, 10, 5, "");
  f.add(4, 10, 5, "");
  std::vector<std::string> command_rows;
  bool box_seen = false;
  on_wait = [&] {
    command_rows.push_back(row_text(22));
    for (int r = 1; r <= 25; ++r)
      box_seen |= row_text(r).find("No such field number on this screen.") != std::string::npos;
  };
  keys = {kF2, "3",    kEnter, "a", "b", "c", kEnter,  // field 3 edited on the command row
          "9", kEnter, kEnter,                         // no field 9: the box, OK
          "2", kEnter, kEnter,                         // protected 2 moves on to 3
          kEsc};
  EXPECT_EQ(f.run(), 27);
  EXPECT_EQ(arrivals(), (std::vector<int>{1, 1, 3, 4, 3, 4, 4}));
  EXPECT_EQ(f.values[2], "abc");
  EXPECT_EQ(cells_text(5, 10, 5), "abc  ");  // shown again on the page (row 3 of the page)
  ASSERT_GE(command_rows.size(), 3u);
  EXPECT_EQ(command_rows[1].substr(0, 11), " Field:  1 ");
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(FormEngine.FieldNumberOn, 1);

  // A form without F2 runs as usual, and leaves the mode on.
  TestForm plain;
  plain.page(2);
  plain.add(1, 10, 5, "");
  plain.labels = "Help,,,,Accept";
  trace.clear();
  command_rows.clear();
  keys = {"x", kEnter, kEsc};
  EXPECT_EQ(plain.run(), 27);
  EXPECT_EQ(plain.values[0], "x");
  EXPECT_EQ(FormEngine.FieldNumberOn, 1);
  // Labels that name no F2 ("Help" alone) do not start in the mode either.
  plain.labels = "Help";
  keys = {"y", kEnter, kEsc};
  EXPECT_EQ(plain.run(), 27);
  EXPECT_EQ(plain.values[0], "y");

  // The next form with F2 starts in the mode; F2 there turns it off and
  // draws the separator line again.
  TestForm next;
  next.page(2);
  next.add(1, 10, 5, "");
  command_rows.clear();
  keys = {kF2, kEsc};
  EXPECT_EQ(next.run(), 27);
  EXPECT_EQ(command_rows[0].substr(0, 7), " Field:");
  EXPECT_EQ(FormEngine.FieldNumberOn, 0);
  EXPECT_EQ(cells_text(22, 2, 78), std::string(78, '\xC4'));
}

// A radio run chosen by its number is edited where it stands, with its
// brackets and marker.
TEST_F(FormEngineTest, FieldNumberModeOnARadioRun) {
  FormEngine.FieldNumberOn = 1;
  TestForm f;
  f.page(6);
  f.add(1, 10, 5, "");
  f.add(2, 10, 1, "B", "\x04");
  f.add(3, 10, 1, "B");
  f.add(4, 10, 5, "");
  keys = {"2", kEnter, kDown, kEnter, kEsc};
  EXPECT_EQ(f.run(), 27);
  EXPECT_EQ(f.values[1], " ");
  EXPECT_EQ(f.values[2], "\x04");
  EXPECT_EQ(cells_text(4, 9, 3), "( )");
  EXPECT_EQ(cells_text(5, 9, 3), "(\x04)");
  EXPECT_EQ(arrivals(), (std::vector<int>{1, 2, 4, 4}));
}

// A page of 40 lines in a 17-row viewport of 60 columns: the scroll
// marks stand right of it, ▼ at the start, ▲ once the page has scrolled;
// the characters they covered come back when the form ends.
TEST_F(FormEngineTest, ViewportScrollsWithItsMarks) {
  TestForm f;
  f.page(40);
  f.control.Top = 4;
  f.control.Height = 17;
  f.control.Width = 60;
  for (int16_t row : {1, 10, 20, 30, 40}) f.add(row, 20, 5, "");
  lib::ui::PrintField(4, 61, 1, 1, 0, "", "\xB3");
  lib::ui::PrintField(20, 61, 1, 1, 0, "", "\xB3");
  struct Seen {
    std::string top, bottom, first_line;
  };
  std::vector<Seen> seen;
  on_wait = [&] {
    seen.push_back({cells_text(4, 61, 1), cells_text(20, 61, 1), cells_text(4, 1, 8)});
  };
  keys = {kTab, kTab, kTab, kTab, kEsc};
  EXPECT_EQ(f.run(), 27);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].top, "\xB3");
  EXPECT_EQ(seen[0].bottom, "\x1f");
  EXPECT_EQ(seen[0].first_line, "Line 1  ");
  EXPECT_EQ(seen[1].first_line, "Line 1  ");  // row 10 is on the first page
  EXPECT_EQ(seen[3].top, "\x1e");             // row 30: the page starts at line 14
  EXPECT_EQ(seen[3].bottom, "\x1f");
  EXPECT_EQ(seen[3].first_line, "Line 14 ");
  EXPECT_EQ(seen[4].first_line, "Line 24 ");  // the last field shows the page's bottom
  EXPECT_EQ(seen[4].bottom, "\xB3");
  EXPECT_EQ(cells_text(4, 61, 1), "\xB3");
  EXPECT_EQ(cells_text(20, 61, 1), "\xB3");
  EXPECT_EQ(attr(20, 61), class_attr(1));
}

TEST_F(FormEngineTest, ViewportScrollsSideways) {
  TestForm f;
  f.page(30);
  f.lines[0] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  f.control.Top = 4;
  f.control.Height = 10;
  f.control.Width = 60;
  f.add(2, 3, 5, "");
  f.add(6, 60, 1, "T");  // its "]" would stand on the scroll column
  f.add(5, 70, 5, "");
  f.add(20, 3, 5, "");
  std::vector<int16_t> first_cols;
  std::vector<std::string> mark_cells;
  std::string seen_toggle;
  on_wait = [&] {
    first_cols.push_back(FormEngine.FirstCol);
    mark_cells.push_back(cells_text(9, 61, 1));
    if (FormEngine.FirstCol == 2) seen_toggle = cells_text(9, 58, 3);
  };
  keys = {kTab, kTab, kTab, kShiftTab, kShiftTab, kShiftTab, kEsc};
  EXPECT_EQ(f.run(), 27);
  EXPECT_EQ(first_cols, (std::vector<int16_t>{1, 2, 15, 1, 15, 15, 1}));
  EXPECT_EQ(mark_cells[1], " ");  // the toggle's brackets end inside the viewport
  EXPECT_EQ(seen_toggle, "[ ]");
  EXPECT_EQ(cells_text(4, 1, 10), "ABCDEFGHIJ");
}

TEST_F(FormEngineTest, PageDownAndUp) {
  TestForm f;
  f.page(30);
  f.control.Height = 10;
  for (int16_t row : {3, 5, 8, 13, 15}) f.add(row, 5, 5, "");
  f.add(30, 5, 5, "P");
  keys = {kPgDn, kPgDn, kPgUp, kEsc};
  EXPECT_EQ(f.run(), 27);
  // Row 3 + 10: the field on row 13; then the last field, protected, so
  // the one before it; then back 10 rows from row 15.
  EXPECT_EQ(arrivals(), (std::vector<int>{1, 4, 5, 2}));
}

// One form larger than the viewport, whose height follows the screen: on
// 25 rows the field on page row 30 scrolls the page, on 50 rows it does not.
TEST_F(FormEngineTest, FormLargerThanTheViewportOnTwentyFiveAndFiftyRows) {
  struct Case {
    const char* video;
    const char* field2;
    int rows;
    const char* first_line;  // the viewport's first row on field 2
    const char* top_mark;
    int bottom_row;
  };
  const Case cases[] = {
      {"colour", "   3", 25, "Line 12 ", "\x1e", 22},
      {"colour rows=50", "   3X", 50, "Line 1  ", " ", 47},
  };
  AdapterSetting setting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    setting.set(c.video);
    set_field(2, c.field2);
    lib::ui::InitScreen();
    lib::ui::ClearScreenTitle("");
    ASSERT_EQ(lib::ui::ScreenBlock.ScreenRows, c.rows);
    TestForm f;
    f.page(60);
    f.control.Top = 0;
    f.control.Height = 0;
    f.control.ScrollCol = 79;
    f.add(1, 20, 5, "");
    f.add(30, 20, 5, "", "thirty");
    f.add(60, 20, 5, "");
    std::vector<std::string> first, top, bottom;
    on_wait = [&] {
      first.push_back(cells_text(4, 1, 8));
      top.push_back(cells_text(4, 80, 1));
      bottom.push_back(cells_text(c.bottom_row, 80, 1));
    };
    keys = {kTab, kEsc};
    EXPECT_EQ(f.run(), 27);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], c.first_line);
    EXPECT_EQ(top[1], c.top_mark);
    EXPECT_EQ(bottom[0], "\x1f");
    EXPECT_EQ(FormEngine.ViewHeight, c.rows - 6);
  }
}

// ShowFields draws each field by its type, in page coordinates turned
// into screen ones, and only those wholly in view.
TEST_F(FormEngineTest, ShowFieldsByType) {
  FormEngine.ViewTop = 5;
  FormEngine.ViewHeight = 5;
  FormEngine.ViewLeft = 11;
  FormEngine.ViewWidth = 30;
  FormEngine.FirstRow = 2;
  FormEngine.FirstCol = 3;
  FormEngine.FormColour = 4;
  std::vector<FieldPos> pos = {{2, 5, 4, 0}, {3, 5, 3, 0},  {4, 5, 1, 0}, {5, 5, 1, 0},
                               {6, 5, 5, 0}, {2, 20, 2, 0}, {1, 5, 4, 0}, {3, 30, 3, 0},
                               {4, 3, 1, 0}, {6, 15, 4, 0}};
  std::vector<std::string> types = {"P", "O", "T", "B", "2", "X", "", "\x10", "T", "V\x10"};
  std::vector<std::string> values = {"prot", "Go",    "q",   "\x04", "1.5",
                                     "xx",   "above", "far", "X",    "AB"};
  lib::ui::ShowFields(pos, values, types);
  // Page row 2, column 5 is screen row 5, column 13.
  EXPECT_EQ(cells_text(5, 13, 4), "prot");
  EXPECT_EQ(attr(5, 13), class_attr(7));
  EXPECT_EQ(cells_text(6, 13, 3), "Go ");
  EXPECT_EQ(attr(6, 13), class_attr(16));  // action on a class-4 form
  EXPECT_EQ(cells_text(7, 12, 3), "[ ]");  // a toggle value other than X is blank
  EXPECT_EQ(values[2], " ");
  EXPECT_EQ(attr(7, 12), class_attr(4));
  EXPECT_EQ(cells_text(8, 12, 3), "(\x04)");
  EXPECT_EQ(cells_text(9, 13, 5), " 1.50");
  EXPECT_EQ(attr(9, 13), class_attr(2));
  EXPECT_EQ(cells_text(5, 28, 2), "  ");    // hidden
  EXPECT_EQ(cells_text(4, 13, 4), "    ");  // page row 1 is above the view
  // A marker that would stand right of the viewport keeps its field from
  // being drawn, and so does a "[" left of it.
  EXPECT_EQ(cells_text(6, 38, 4), "    ");
  EXPECT_EQ(cells_text(7, 10, 2), "  ");
  EXPECT_EQ(cells_text(9, 23, 5), "AB  \x10");
  EXPECT_EQ(attr(9, 27), class_attr(16));
}

// Without hooks the form runs as it is: nothing is called, nothing breaks.
TEST_F(FormEngineTest, NoHooksRegistered) {
  lib::ui::SetFormHooks({});
  TestForm f;
  f.page(3);
  f.add(1, 10, 5, "");
  f.add(2, 10, 1, "Y");
  keys = {"a", kTab, "y", kF5};
  EXPECT_EQ(f.run(), 63);
  EXPECT_EQ(f.values[0], "a");
  EXPECT_EQ(f.values[1], "Y");
  EXPECT_TRUE(trace.empty());
}

}  // namespace
