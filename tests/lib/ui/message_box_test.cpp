// Tests of message boxes (geometry, buttons, keys), error boxes and the
// yes/no question under each program's rule.
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::AskYN;
using lib::ui::AskYNRule;
using lib::ui::MsgBox;
using lib::ui::MsgBoxStyle;
using namespace ui_test;

// Each test queues its keystrokes in keys and then makes a call that would wait for the operator.
// on_wait runs at a wait for a key, the only moment the box is still on the screen, so whatever a
// test wants to see of an open box has to be copied there.
class MessageBoxTest : public UiTest {
 protected:
  // The rule for AskYN outlives a single call, so it is put back to kLibrary here; otherwise the
  // last rule set by one test would decide the form of the question in the next.
  void TearDown() override {
    lib::ui::set_ask_yn_rule(AskYNRule::kLibrary);
    UiTest::TearDown();
  }
  // Zeroing the four edges first makes MsgBox work out the box's place itself, and it writes the
  // result back into the fields. A test that wants fixed edges must call MsgBox directly, because
  // this helper would wipe them.
  int16_t box(const std::string& message, const MsgBoxStyle& style, const char* b1 = "",
              const char* b2 = "", const char* b3 = "") {
    top = bottom = left = right = 0;
    return MsgBox(message, style, top, bottom, left, right, b1, b2, b3);
  }
  int16_t top = 0, bottom = 0, left = 0, right = 0;
};

TEST_F(MessageBoxTest, TwoLinesAndTheDefaultButton) {
  std::string screen;
  std::string key_line;
  on_wait = [&] {
    screen = screen_bytes();
    key_line = row_text(25);
  };
  keys = {kEnter};
  std::string before = screen_bytes();
  MsgBoxStyle style;
  style.Colour = 4;
  EXPECT_EQ(box("Hello|World", style), 1);
  // Rows 9 to 14 hold the top edge, two message lines, a blank row, the button row and the bottom
  // edge.
  EXPECT_EQ(top, 9);
  EXPECT_EQ(bottom, 14);
  EXPECT_EQ(left, 35);
  EXPECT_EQ(right, 44);
  auto at = [&](int r, int c, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      // A row takes 160 bytes, a character and an attribute for each of 80 columns, and r and c
      // count from 1. Row 10, column 38 gives 9 * 160 + 37 * 2 = 1514.
      const int cell = (r - 1) * 160 + (c - 1 + i) * 2;
      out += screen[static_cast<size_t>(cell)];
    }
    return out;
  };
  EXPECT_EQ(at(10, 38, 5), "Hello");  // centred from left + W \ 2 - length \ 2
  EXPECT_EQ(at(11, 38, 5), "World");
  EXPECT_EQ(at(13, 38, 4), "<OK>");
  // The trailing + 1 picks the attribute byte instead of the character; column 39 is the "O" of
  // the button that starts at column 38.
  EXPECT_EQ(static_cast<uint8_t>(screen[(13 - 1) * 160 + (39 - 1) * 2 + 1]), class_attr(7));
  EXPECT_EQ(key_line, lib::ui::format_field(80, "", " Enter=Accept"));
  // Closed again: all but the key-help and message lines as before.
  EXPECT_EQ(screen_bytes().substr(0, 23 * 160), before.substr(0, 23 * 160));
}

TEST_F(MessageBoxTest, AWideLineFillsTheScreenWidthAndIsCut) {
  std::string line(90, 'x');
  std::string row;
  on_wait = [&] { row = row_text(11); };
  keys = {kEnter};
  MsgBoxStyle style;
  EXPECT_EQ(box(line, style), 1);
  // The 90 characters cannot fit, so the box takes columns 1 to 80. Its edges use two of them,
  // which leaves 78 for the text.
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 80);
  EXPECT_EQ(row.substr(1, 78), std::string(78, 'x'));
  EXPECT_EQ(row[0], '\xBA');
}

TEST_F(MessageBoxTest, ButtonKeys) {
  struct Case {
    const char* rule;
    const char* b1;
    const char* b2;
    const char* b3;
    std::vector<std::string> keys;
    int16_t result;
  };
  // The arrows case goes from button 1 to 2 with Right, to 3 with Down and back to 2 with Left.
  // With an empty second button only "Yes" remains, so Tab comes round to button 1 again.
  const Case cases[] = {
      {"Esc picks Cancel", "OK", "Cancel", "", {kEsc}, 2},
      {"Tab wraps from the last", "OK", "Cancel", "", {kTab, kTab, kEnter}, 1},
      {"Shift-Tab wraps from the first", "OK", "Cancel", "", {kShiftTab, kEnter}, 2},
      {"arrows", "A", "B", "C", {kRight, kDown, kLeft, kEnter}, 2},
      {"Esc without Cancel does nothing", "Yes", "No", "", {kEsc, kEnter}, 1},
      {"empty button2 drops button3", "Yes", "", "Never", {kTab, kEnter}, 1},
      {"F1 without a topic does nothing", "OK", "Cancel", "", {kF1, kEnter}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(box("Question?", MsgBoxStyle{}, c.b1, c.b2, c.b3), c.result);
    // An empty queue proves that a key without effect left the box open: had Esc closed the Yes/No
    // box, the Enter behind it would still be waiting.
    EXPECT_TRUE(keys.empty());
  }
}

TEST_F(MessageBoxTest, ButtonsAreSpacedByTheGap) {
  std::string row;
  std::string key_line;
  on_wait = [&] {
    // This relies on MsgBox having stored the edges before it waits; bottom is still 0 when box()
    // makes the call.
    row = row_text(bottom - 1);
    key_line = row_text(25);
  };
  keys = {kEnter};
  MsgBoxStyle style;
  style.HelpTopic = "VERS ";
  box("Delete the file?", style, "OK", "Cancel");
  // B = 3 + 6 + 10 = 19, W = 21: gap = (21 - 16) \ 3 + 1 = 2.
  EXPECT_EQ(left, 30);
  EXPECT_EQ(right, 50);
  EXPECT_EQ(row.substr(32, 14), "<OK>  <Cancel>");
  EXPECT_EQ(key_line, lib::ui::format_field(80, "", " Enter=Accept Esc=Cancel F1=Help"));
}

TEST_F(MessageBoxTest, CallersHotKeysComeBack) {
  lib::ui::SetFKeyLabels("Help,,,,Accept");
  lib::ui::HotKeySet before = lib::ui::HotKeyTable;
  keys = {kEnter};
  box("Saved", MsgBoxStyle{});
  for (int s = 1; s <= lib::ui::kHotKeySlots; ++s) {
    EXPECT_EQ(lib::ui::HotKeyTable[static_cast<size_t>(s)].Code,
              before[static_cast<size_t>(s)].Code);
    EXPECT_EQ(lib::ui::HotKeyTable[static_cast<size_t>(s)].Value,
              before[static_cast<size_t>(s)].Value);
  }
  EXPECT_EQ(row_text(25).substr(0, 19), " F1=Help F5=Accept ");
}

TEST_F(MessageBoxTest, NoRoomForTheButtonsGivesZeroAtOnce) {
  std::string before = screen_bytes();
  top = 10;
  bottom = 11;  // H = 2
  left = 10;
  right = 40;
  EXPECT_EQ(MsgBox("Hi", MsgBoxStyle{}, top, bottom, left, right, "", "", ""), 0);
  top = 10;
  bottom = 14;
  left = 10;
  right = 14;  // W = 5 < B = 9
  EXPECT_EQ(MsgBox("Hi", MsgBoxStyle{}, top, bottom, left, right, "", "", ""), 0);
  EXPECT_EQ(screen_bytes(), before);
}

TEST_F(MessageBoxTest, ErrorBoxBeepsAndUsesTheErrorColour) {
  uint8_t seen = 0;
  on_wait = [&] { seen = attr(13, 36); };
  keys = {kEnter};
  lib::ui::ErrorBox("Disk full");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(seen, class_attr(5));
}

TEST_F(MessageBoxTest, MsgLinesCountsLinesAndTheLongest) {
  int16_t lines = 0, width = 0;
  // The empty piece between the two bars counts as a line, giving "ab", "abcd", "" and "x"; an
  // empty message is still one line.
  lib::ui::MsgLines("ab|abcd||x", lines, width);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(width, 4);
  lib::ui::MsgLines("", lines, width);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(width, 0);
  // 40,000 bars separate 40,001 lines, more than an int16_t can hold.
  lib::ui::MsgLines(std::string(40000, '|'), lines, width);
  EXPECT_EQ(lines, 32767);  // held at the 16-bit limit, never negative
  EXPECT_EQ(width, 0);
}

// A caller's lists of positions and labels that differ in length: only
// the buttons with both can be chosen, and nothing reads past either list.
TEST_F(MessageBoxTest, PickButtonKeepsToTheButtonsItHas) {
  // PickButton is called without MsgBox around it, so the test enters Enter and Tab in the hot key
  // table itself.
  lib::ui::SetHotKey(kEnter, 13, "");
  lib::ui::SetHotKey(kTab, 9, "");
  std::vector<lib::ui::ButtonPos> positions = {{13, 30, 2}, {13, 40, 6}};
  std::vector<std::string> labels = {"OK"};
  lib::ui::PrintField(13, 30, 2, 0, 0, "", "OK");
  keys = {kTab, kEnter};
  // The starting selection is the button that has a position but no label, so it has to be brought
  // back to button 1, and Tab must not lead to button 2 again.
  int16_t selected = 2;
  int16_t key = 0;
  lib::ui::PickButton(selected, positions, labels, MsgBoxStyle{}, "", key);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(key, 13);
  EXPECT_TRUE(keys.empty());
}

// Which form a question takes, and what each key answers, by program.
TEST_F(MessageBoxTest, AskYNFollowsEachProgramsRule) {
  struct Case {
    AskYNRule rule;
    const char* site;
    const char* valid;
    const char* dflt;
    std::vector<std::string> keys;
    bool as_box;
    const char* answer;
    int beeps;
    bool enter_is_hot_key = false;  // the caller's table holds Enter
  };
  // A set of answers other than "YN" is asked on the prompt line even where the site would give a
  // box. There "X" is not among the valid answers, so the question stays open until "q", which
  // comes back as "Q".
  const Case cases[] = {
      {AskYNRule::kLibrary, "", "YN", "N", {kEnter}, true, "N", 0},  // Cancel first
      {AskYNRule::kLibrary, "", "YN", "N", {kTab, kEnter}, true, "Y", 0},
      {AskYNRule::kLibrary, "", "YN", "Y", {kEnter}, true, "Y", 0},  // OK first
      {AskYNRule::kLibrary, "", "YN", "Y", {kEsc}, true, "N", 0},
      {AskYNRule::kLibrary, "KQ", "YN", "Y", {"n", kEnter}, false, "N", 0},
      {AskYNRule::kLibrary, "ZM", "YN", "N", {kEnter}, false, "N", 0},  // the default stands
      {AskYNRule::kSetUp, "KQ", "YN", "Y", {kEnter}, true, "Y", 0},
      {AskYNRule::kSetUp, "ZM", "YN", "N", {kEnter}, true, "N", 0},
      {AskYNRule::kSignOn, "ZM", "YN", "N", {kEnter}, true, "N", 0},
      {AskYNRule::kSignOn, "KQ", "YN", "Y", {"y", kEnter}, false, "Y", 0},
      {AskYNRule::kLibrary, "", "YNQ", "Y", {"X", kEnter, "q", kEnter}, false, "Q", 0},
      {AskYNRule::kSetUp, "", "YNQ", "N", {kF5, "y", kEnter}, false, "Y", 1},      // hot key: again
      {AskYNRule::kLibrary, "KQ", "YN", "N", {"y", kEnter}, false, "Y", 0, true},  // still Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + "/" + c.valid + "/" + c.dflt);
    lib::ui::set_ask_yn_rule(c.rule);
    set_field(6, c.site);
    // A fresh table for each case keeps an Enter entered by one case from reaching the next. F5 is
    // entered because the YNQ case under kSetUp needs a hot key that is no answer.
    lib::ui::HotKeyTable = lib::ui::HotKeySet{};
    lib::ui::SetHotKey(kF5, 63, "Accept");
    if (c.enter_is_hot_key) lib::ui::SetHotKey(kEnter, 13, "Enter=Next");
    bool prompt_line = false;
    bool box_seen = false;
    bool first = true;
    on_wait = [&] {
      // Only the first wait is recorded, so the form is judged as first shown, before any typed
      // key changes it.
      if (!first) return;
      first = false;
      prompt_line = cells_text(24, 2, 9) == "Continue?" && attr(24, 2) == class_attr(4);
      box_seen = row_text(13).find("<OK>") != std::string::npos;
    };
    keys.assign(c.keys.begin(), c.keys.end());
    beeps = 0;
    std::string before = screen_bytes();
    EXPECT_EQ(AskYN("Continue?", c.valid, c.dflt), c.answer);
    EXPECT_EQ(box_seen, c.as_box);
    EXPECT_EQ(prompt_line, !c.as_box);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(screen_bytes().substr(0, 22 * 160), before.substr(0, 22 * 160));
  }
}

TEST_F(MessageBoxTest, PromptLineShowsTheDefaultAfterThePrompt) {
  set_field(6, "KQ");
  std::string line;
  uint8_t prompt_attr = 0, answer_attr = 0;
  on_wait = [&] {
    line = row_text(24);
    prompt_attr = attr(24, 2);
    answer_attr = attr(24, 11);
  };
  keys = {kEnter};
  EXPECT_EQ(AskYN("Replace?", "YN", "N"), "N");
  // The prompt fills columns 2 to 9 after the edge in column 1; one blank follows, which puts the
  // default in column 11, where answer_attr is read.
  EXPECT_EQ(line.substr(0, 12), "\xBAReplace? N ");
  EXPECT_EQ(prompt_attr, class_attr(4));
  EXPECT_EQ(answer_attr, class_attr(3));  // the answer field being edited
}

}  // namespace
