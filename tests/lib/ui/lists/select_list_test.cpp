// Tests of the selection list: type-ahead in each match mode, paging,
// marks with items that cannot be marked, F5/F6/F7, the key-help line,
// the caller's SelectListSpec, the hooks, a placed list without room and an empty
// list.
#include "lib/ui/select_list.h"

#include <utility>
#include <vector>

#include "lib/ui/code_list.h"
#include "lib/ui/input.h"
#include "tests/lib/ui/lists/lists_fixture.h"

namespace {

using namespace lib::ui;
using lists_test::ListsTest;
using ui_test::ext;
using ui_test::kEnter;
using ui_test::kEsc;
using ui_test::kF5;

const std::string kPgUp = ext(73), kPgDn = ext(81), kF6 = ext(64), kF7 = ext(65);
const std::string kMark = "\xAF", kFixed = "\xFE";

class SelectListTest : public ListsTest {
 protected:
  // A list of (code, mark) items, each described as "DESC " + code,
  // built to the end (op 8).
  int16_t make(const std::vector<std::pair<std::string, std::string>>& items,
               int16_t create = kCLCreateMemory, int16_t capacity = 1) {
    int16_t t = 0;
    EXPECT_EQ(op(create, t, capacity).rc, 0);
    for (const auto& [code, mark] : items) {
      EXPECT_EQ(op(kCLAppend, t, 0, code, mark, "DESC " + code).rc, 0);
    }
    EXPECT_EQ(op(kCLEndBuild, t).rc, 0);
    return t;
  }
  int16_t states() { return make({{"AL", ""}, {"AZ", ""}, {"MA", ""}, {"MO", ""}}); }
  static SelectListSpec spec_for(int16_t t, int16_t style, int16_t width = 2) {
    SelectListSpec spec;
    spec.Table = t;
    spec.Style = style;
    spec.TypeWidth = width;
    spec.DescWidth = 10;
    spec.Top = 3;
    spec.Left = 10;
    return spec;
  }
  std::string mark_of(int16_t t, int16_t n) { return op(kCLGet, t, n).mark; }
  int16_t marked(int16_t t) { return op(kCLMarkedCount, t).n; }
};

TEST_F(SelectListTest, FindSelItemInEachMatchMode) {
  const int16_t t = states();
  struct Case {
    int16_t mode;
    const char* text;
    int16_t item;
  };
  const Case cases[] = {
      {0, "M*", 3},                              // "*" sorts before the letters
      {0, "MB", 4},                              // the first key not less than the text
      {0, "AZ", 2}, {0, "ZZ", 4},                // nothing: the last item
      {1, "MA", 3}, {1, "AZ", 2}, {1, "M*", 4},  // only an equal key: none, so the last item
      {2, "M*", 3}, {2, "M ", 3},                // the trailing "*" or blank is not compared
      {2, "MO", 4}, {2, "A*", 1}, {2, "X*", 4}, {2, "*", 4},  // a lone "*" is compared as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
    EXPECT_EQ(FindSelItem(c.text, c.mode, 2, t), c.item);
  }
}

TEST_F(SelectListTest, TypeAheadInASingleSelection) {
  const int16_t t = states();
  struct Case {
    int16_t mode;
    std::vector<std::string> keys;
    ProcStatus result;
    const char* code;
    int16_t current;
  };
  const Case cases[] = {
      {2, {"M", "*", kEnter, kEnter}, 0, "MA", 3},  // the pattern moves, Enter accepts
      {0, {"M", "*", kEnter, kEnter}, 0, "MA", 3},
      {1, {"M", "*", kEnter, kEsc}, -1, "", 4},  // no equal key: to the last, list open
      {2, {"M", "X", kEnter}, -3, "MX", 4},      // no such item
      {2, {"M", kEnter}, -3, "M ", 3},           // a part of a key is no pattern
      {0, {kEnter}, 0, "AL", 1},                 // Enter takes the item under the cursor
      {2, {"m", "o", kEnter}, 0, "MO", 4},       // typed in capitals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    ui_test::keys.assign(c.keys.begin(), c.keys.end());
    std::string entry_before_last;
    ui_test::on_wait = [&] {
      if (ui_test::keys.size() == 1) entry_before_last = ui_test::cells_text(9, 12, 2);
    };
    SelectListSpec spec = spec_for(t, 1);
    spec.MatchMode = c.mode;
    std::string code;
    EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(spec.Current, c.current);
    if (c.keys.size() == 4 && c.result == 0) {
      EXPECT_EQ(entry_before_last, "MA");
    }
    ui_test::on_wait = nullptr;
  }
}

TEST_F(SelectListTest, PagingThirtyItemsThroughTheWorkFile) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int i = 1; i <= 30; ++i) items.push_back({(i < 10 ? "I0" : "I") + std::to_string(i), ""});
  const int16_t t = make(items, kCLCreateFile);  // window of 20 items: paged from the file
  struct Case {
    int16_t current;
    int16_t cursor_row;
    std::vector<std::string> keys;
    int16_t out_current;
    int16_t out_row;
    const char* first_row;  // the page's first row
  };
  const Case cases[] = {
      {20, 0, {}, 20, 6, "I15"},               // the middle row of ten
      {15, 5, {kPgDn}, 25, 5, "I21"},          // one page on, same row
      {15, 5, {kPgDn, kPgDn}, 30, 10, "I21"},  // the last item is on the page
      {22, 8, {kPgDn}, 30, 1, "I30"},          // the last item alone at the top
      {25, 5, {kPgUp}, 15, 5, "I11"},
      {11, 1, {ext(72)}, 10, 1, "I10"},  // Up on the first row moves the page
      {3, 0, {ext(79)}, 30, 10, "I21"},  // End
      {28, 0, {ext(71)}, 1, 1, "I01"},   // Home
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.cursor_row));
    ui_test::keys.assign(c.keys.begin(), c.keys.end());
    ui_test::keys.push_back(kEsc);
    std::string first;
    std::string second;
    ui_test::on_wait = [&] {
      first = ui_test::cells_text(4, 12, 3);
      second = ui_test::cells_text(5, 12, 3);
    };
    SelectListSpec spec = spec_for(t, 1, 3);
    spec.Current = c.current;
    spec.CursorRow = c.cursor_row;
    std::string code;
    EXPECT_EQ(SelectList(code, spec, "ITEMS", "", ""), -1);
    EXPECT_EQ(spec.Current, c.out_current);
    EXPECT_EQ(spec.CursorRow, c.out_row);
    EXPECT_EQ(first, c.first_row);
    if (c.out_row == 1 && c.out_current == 30) {
      EXPECT_EQ(second, "   ");  // past the end
    }
    ui_test::on_wait = nullptr;
  }
  EXPECT_EQ(reports(), "");
}

TEST_F(SelectListTest, MarksSkipItemsThatCannotBeMarked) {
  const int16_t t = make({{"AL", ""}, {"AZ", kFixed}, {"MA", ""}, {"MO", ""}});
  SelectListSpec spec = spec_for(t, 2);
  std::string code;
  // Enter marks and moves down; on a "■" item it only moves.
  ui_test::keys = {kEnter, kEnter, kF5};
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), 0);
  EXPECT_EQ(mark_of(t, 1), kMark);
  EXPECT_EQ(mark_of(t, 2), kFixed);
  EXPECT_EQ(mark_of(t, 3), "");
  EXPECT_EQ(spec.Current, 3);

  // Enter again on a marked item takes the mark off.
  spec.Current = 1;
  spec.CursorRow = 0;  // written back by the first list
  code.clear();        // and so was the entry's text
  ui_test::keys = {kEnter, kEsc};
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -1);
  EXPECT_EQ(mark_of(t, 1), "");
  EXPECT_EQ(marked(t), 0);
}

TEST_F(SelectListTest, F5F6AndF7) {
  const int16_t t = make({{"AL", ""}, {"AZ", kFixed}, {"MA", ""}, {"MO", ""}});
  std::string code;
  int16_t after_f6 = -1;
  ui_test::on_wait = [&] {
    if (ui_test::keys.size() == 3) after_f6 = marked(t);
  };
  // F6 marks all but "■", F7 clears every mark, F5 with none beeps.
  ui_test::keys = {kF6, kF7, kF5, kEsc};
  SelectListSpec spec = spec_for(t, 2);
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -1);
  EXPECT_EQ(after_f6, 3);
  EXPECT_EQ(marked(t), 0);
  EXPECT_EQ(mark_of(t, 2), kFixed);
  EXPECT_EQ(ui_test::beeps, 1);
  ui_test::on_wait = nullptr;

  // With AcceptEmpty, F5 accepts at once.
  ui_test::keys = {kF5};
  spec.AcceptEmpty = 1;
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), 0);
  EXPECT_EQ(ui_test::beeps, 1);
  EXPECT_EQ(spec.LastKey, 63);
}

// F6 and F7 walk the whole list: a full list of 32,767 items is marked
// and cleared to its last item, with no error.
TEST_F(SelectListTest, F6AndF7OnAFullList) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int i = 1; i <= 32767; ++i) items.emplace_back(std::to_string(100000 + i), "");
  int16_t t = make(items, kCLCreateFile, 642);
  ASSERT_EQ(op(kCLCount, t).n, 32767);
  std::string code;
  int16_t after_f6 = -1;
  std::string last_after_f6;
  ui_test::on_wait = [&] {
    if (ui_test::keys.size() == 2) {
      after_f6 = marked(t);
      last_after_f6 = mark_of(t, 32767);
    }
  };
  ui_test::keys = {kF6, kF7, kEsc};
  SelectListSpec spec = spec_for(t, 2, 6);
  EXPECT_EQ(SelectList(code, spec, "ALL", "", ""), -1);
  ui_test::on_wait = nullptr;
  EXPECT_EQ(after_f6, 32767);
  EXPECT_EQ(last_after_f6, kMark);
  EXPECT_EQ(marked(t), 0);
  EXPECT_EQ(mark_of(t, 32767), "");
  EXPECT_EQ(reports(), "");
}

// A code handed to a multiple selection places the cursor on its item and
// marks nothing: the operator marks what is to be acted on.
TEST_F(SelectListTest, MultipleSelectionStartsOnTheCodeWithoutMarkingIt) {
  const int16_t t = states();
  SelectListSpec spec = spec_for(t, 2);
  std::string code = "ma";
  ui_test::keys = {kEsc};
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -1);
  EXPECT_EQ(spec.Current, 3);
  EXPECT_EQ(marked(t), 0);

  // A typed code that is no item moves the cursor to where it would stand.
  ui_test::keys = {"M", "B", kEnter, kEsc};
  code.clear();
  spec.Current = 0;
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -1);
  EXPECT_EQ(spec.Current, 4);
  EXPECT_EQ(marked(t), 0);
}

TEST_F(SelectListTest, KeyHelpLineAndTheCallersKeys) {
  const int16_t t = states();
  struct Case {
    int16_t style;
    const char* topic;
    const char* key_line;
    const char* topic_after;
  };
  const Case cases[] = {
      {1, "", " Esc=Cancel F1=Help F5=Accept", "SEL01"},
      {2, "", " Enter=Select Esc=Cancel F1=Help F5=Accept F6=All F7=Clear", "SEL02"},
      {1, "nohlp", " Esc=Cancel F5=Accept", "nohlp"},
      {0, "DCSEL", " Esc=Cancel F1=Help F5=Accept", "DCSEL"},  // style 0 is a single list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key_line);
    HotKeyTable = HotKeySet{};
    SetHotKey(ext(68), 68, "Quit");
    const HotKeySet callers = HotKeyTable;
    std::string line;
    std::string help_box;
    ui_test::on_wait = [&] {
      if (ui_test::keys.size() == 1) {
        line = ui_test::row_text(25);
      } else if (ui_test::keys.size() == 2) {
        for (int r = 1; r <= 25; ++r) help_box += ui_test::row_text(r);
      }
    };
    // F1 asks for the topic's help (here missing: the box), and the list
    // stays open; without help F1 is no key of the list.
    const bool help = std::string(c.topic) != "nohlp";
    ui_test::keys = {ui_test::kF1, help ? kEnter : std::string("x"), kEsc};
    SelectListSpec spec = spec_for(t, c.style);
    spec.HelpTopic = c.topic;
    std::string code;
    EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -1);
    EXPECT_EQ(line, format_field(80, "", c.key_line));
    EXPECT_EQ(spec.HelpTopic, c.topic_after);
    EXPECT_EQ(help_box.find("Help is not available (" + std::string(c.topic_after) + "/ 0/") !=
                  std::string::npos,
              help);
    EXPECT_EQ(HotKeyTable[10].Label, callers[10].Label);  // the caller's keys are back
    EXPECT_EQ(HotKeyTable[10].Value, 68);
    ui_test::on_wait = nullptr;
  }
}

TEST_F(SelectListTest, WithoutTypeAheadTheCallersSpecKeepsItsWidth) {
  const int16_t t = states();
  SelectListSpec spec = spec_for(t, 1, 0);
  std::string code;
  ui_test::keys = {ext(80), ext(80), kEnter};
  EXPECT_EQ(SelectList(code, spec, "STATES", "ST", "NAME"), 0);
  EXPECT_EQ(spec.Current, 3);
  EXPECT_EQ(code, "M");  // the key is one character wide
  EXPECT_EQ(spec.TypeWidth, 0);
}

TEST_F(SelectListTest, HooksReplaceAndDropKeys) {
  const int16_t t = states();
  static int pre_calls = 0;
  // The pre-hook reads the key itself: Esc, handed on with action -1.
  SetSelectListHooks({[](std::string&, SelectListSpec& spec, int16_t& action) noexcept {
                        ++pre_calls;
                        spec.LastKey = 27;
                        action = -1;
                      },
                      nullptr});
  SelectListSpec spec = spec_for(t, 1);
  std::string code;
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -1);  // no key was read
  EXPECT_EQ(pre_calls, 1);

  // The post-hook drops Esc: the list ignores it and Enter accepts.
  SetSelectListHooks({nullptr, [](std::string&, SelectListSpec& s, int16_t&) noexcept {
                        if (s.LastKey == 27) s.LastKey = 0;
                      }});
  ui_test::keys = {kEsc, kEnter};
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), 0);
  EXPECT_EQ(code, "AL");

  // Action 2: the hook's text is the code and the list ends.
  SetSelectListHooks({[](std::string& text, SelectListSpec& s, int16_t& action) noexcept {
                        text = "ZZ";
                        s.LastKey = 0;
                        action = 2;
                      },
                      nullptr});
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), 0);
  EXPECT_EQ(code, "ZZ");
}

TEST_F(SelectListTest, PlacedListWithoutRoomAndEmptyLists) {
  const int16_t t = states();
  SelectListSpec spec = spec_for(t, 11);
  spec.Top = 20;
  spec.Rows = 5;
  HotKeyTable = HotKeySet{};
  SetHotKey(ext(68), 68, "Quit");
  std::string code;
  EXPECT_EQ(SelectList(code, spec, "STATES", "", ""), -4);  // bottom row 28 of 25
  EXPECT_EQ(HotKeyValue(ext(68)), 68);                      // hot keys untouched
  EXPECT_EQ(HotKeyValue(ext(63)), 0);

  int16_t empty = 0;
  ASSERT_EQ(op(kCLCreateMemory, empty, 1).rc, 0);
  ASSERT_EQ(op(kCLEndBuild, empty).rc, 0);
  struct Case {
    int16_t style;
    int16_t accept_empty;
    std::vector<std::string> keys;
    ProcStatus result;
    int beeps;
  };
  const Case cases[] = {
      {1, 0, {kEnter}, -3, 0},
      {2, 0, {kEnter, kEsc}, -1, 1},  // nothing to accept: a beep
      {2, 1, {kEnter}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style * 10 + c.accept_empty);
    ui_test::beeps = 0;
    ui_test::keys.assign(c.keys.begin(), c.keys.end());
    SelectListSpec s = spec_for(empty, c.style);
    s.AcceptEmpty = c.accept_empty;
    code.clear();
    EXPECT_EQ(SelectList(code, s, "NONE", "", ""), c.result);
    EXPECT_EQ(ui_test::beeps, c.beeps);
  }
}

}  // namespace
