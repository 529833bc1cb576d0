// Tests of the hot-key table, the key-help line and FieldInput, by typed
// keys.
#include "lib/system/trace.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::FieldInput;
using lib::ui::HotKeyTable;
using lib::ui::SetHotKey;
using namespace ui_test;

// Adds one helper to the shared screen fixture. The tests poke HotKeyTable directly as well as
// through the functions, so they pin down slot numbers as well as visible results.
class HotKeyTest : public UiTest {
 protected:
  // The key line is the bottom row, found through ScreenRows so that it holds for a screen of any
  // height.
  std::string key_line() { return row_text(lib::ui::ScreenBlock.ScreenRows); }
};

TEST_F(HotKeyTest, FreeKeysStayPackedFromSlotThirteen) {
  // F-keys hold the low slots and other keys start at 13, so Up, Down and Tab land in 13, 14 and
  // 15.
  SetHotKey(kUp, 72, "Up");
  SetHotKey(kDown, 80, "Down");
  SetHotKey(kTab, 9, "Tab");
  // A one-character key is stored padded with a blank to two characters, the width of an extended
  // key code.
  EXPECT_EQ(HotKeyTable[15].Code, "\t ");
  // Value 0 removes a key. The keys behind it move down one slot, Down to 13 and Tab to 14, and
  // slot 15 becomes free.
  SetHotKey(kUp, 0, "");
  EXPECT_EQ(HotKeyTable[13].Code, kDown);
  EXPECT_EQ(HotKeyTable[14].Code, "\t ");
  EXPECT_EQ(HotKeyTable[15].Value, 0);
  lib::ui::ShowKeyLine();
  EXPECT_EQ(key_line(), lib::ui::format_field(80, "", " Down Tab"));
  EXPECT_EQ(lib::ui::HotKeyValue(kTab), 9);
  // A key that is not in the table answers 0, the same value that marks a free slot.
  EXPECT_EQ(lib::ui::HotKeyValue(kUp), 0);
}

TEST_F(HotKeyTest, AFullTableIgnoresOneMoreKey) {
  // The 23 keys 'a' to 'w' fill slots 13 to 35, which leaves no room for a further key.
  for (int i = 0; i < 23; ++i) SetHotKey(std::string(1, static_cast<char>('a' + i)), 100, "");
  SetHotKey("z", 101, "Z");
  EXPECT_EQ(lib::ui::HotKeyValue("z"), 0);
  SetHotKey("z", 0, "");  // removing a key that is not there changes nothing
  EXPECT_EQ(HotKeyTable[35].Code, "w ");
}

TEST_F(HotKeyTest, KeyLineShowsEnterEscThenFKeysThenOthers) {
  // The position in the comma list is the F-key number: Help goes to slot 1 and Accept to slot 5.
  // The empty labels between them leave their slots with value 0.
  lib::ui::SetFKeyLabels("Help,,,,Accept");
  SetHotKey(kEnter, 13, "Enter=Next");
  SetHotKey(kEsc, 27, "Esc=Exit");
  SetHotKey(kUp, 72, "PgUp");
  EXPECT_EQ(HotKeyTable[1].Value, 59);
  EXPECT_EQ(HotKeyTable[2].Value, 0);
  EXPECT_EQ(HotKeyTable[5].Code, kF5);
  EXPECT_EQ(HotKeyTable[6].Value, 0);
  // The line follows its own order and not that of the calls: the F-keys were set first, yet Enter
  // and Esc come before them. F-key labels get their "F1=" prefix here, while other labels are
  // shown as given.
  lib::ui::ShowKeyLine();
  EXPECT_EQ(key_line(),
            lib::ui::format_field(80, "", " Enter=Next Esc=Exit F1=Help F5=Accept PgUp"));
  EXPECT_EQ(attr(lib::ui::ScreenBlock.ScreenRows, 1), class_attr(0));
  EXPECT_EQ(row_text(lib::ui::ScreenBlock.ScreenRows - 1), std::string(80, ' '));
}

TEST_F(HotKeyTest, SaveClearsAndRestoreRedraws) {
  lib::ui::SetFKeyLabels("Help");
  lib::ui::HotKeySet saved;
  // With 1 as the second argument the live table is emptied once it has been copied, so an inner
  // screen can set up its own keys.
  lib::ui::SaveHotKeys(saved, 1);
  EXPECT_EQ(HotKeyTable[1].Value, 0);
  // Nothing in this test calls ShowKeyLine, so the text checked below comes from the restore
  // itself.
  lib::ui::RestoreHotKeys(saved);
  EXPECT_EQ(HotKeyTable[1].Value, 59);
  EXPECT_EQ(key_line().substr(0, 8), " F1=Help");
}

class FieldInputTest : public UiTest {};

// Each case prints `screen` into an empty field, types `keys` and
// compares the result, the exit key and the beeps.
TEST_F(FieldInputTest, TypedKeysByFieldType) {
  struct Case {
    const char* rule;
    const char* type;
    int16_t length;
    int16_t mode;
    std::string screen;
    std::vector<std::string> keys;
    std::string result;
    // 0 after Enter or a filled auto-exit field, otherwise the hot key's value. Mode 8 negates
    // that value when the key is pressed in column 1, as with -72 for Up.
    int16_t exit_key;
    int beeps;
  };
  // Type "2" places the point itself when none is typed: 1234 becomes 12.34, right-aligned in 8
  // cells. The result must fit too: 9999 becomes 99.99, five characters in a field of 4, so it
  // beeps and editing starts again. Enter after typing drops what stands behind the cursor,
  // whereas a hot key drops it only for a number: "ab" over HELLO gives "abLLO", but 9 over 123456
  // gives 9.
  const Case cases[] = {
      {"implied decimals", "2", 8, 0, "", {"1", "2", "3", "4", kEnter}, "   12.34", 0, 0},
      {"one digit implies .05", "2", 6, 0, "", {"5", kEnter}, "   .05", 0, 0},
      {"typed point", "2", 8, 0, "", {"1", ".", "5", kEnter}, "    1.50", 0, 0},
      {"bad number beeps, re-edited",
       "2",
       8,
       0,
       "",
       {"1", "2", "a", kEnter, "1", "2", "5", kEnter},
       "    1.25",
       0,
       1},
      {"typed decimals", "N", 8, 0, "", {"1", "2", ".", "3", "4", "5", kEnter}, "  12.345", 0, 0},
      {"negative implied", "2", 6, 0, "", {"-", "5", kEnter}, "  -.05", 0, 0},
      {"too long for the field",
       "2",
       4,
       0,
       "",
       {"9", "9", "9", "9", kEnter, "1", kEnter},
       " .01",
       0,
       1},
      {"date: various", "D", 8, 0, "", {"V", kEnter}, "       1", 0, 0},  // then a number
      {"date: none", "D", 8, 0, "", {"n", kEnter}, "      -1", 0, 0},
      {"hours: none", "H", 5, 0, "", {"N", kEnter}, "-1", 0, 0},
      {"hours: -1.5 is not none", "H", 5, 0, "", {"-", "1", ".", "5", kEnter}, "-1.5", 0, 0},
      {"date: 9999.5 is past various",
       "D",
       8,
       0,
       "",
       {"9", "9", "9", "9", ".", "5", kEnter},
       "   10000",
       0,
       0},
      {"mask skips literals",
       "'##/##/##'",
       8,
       0,
       "",
       {"1", "2", "3", "1", "9", "0", kEnter},
       "123190",
       0,
       0},
      {"a control character in a mask is no literal",
       "'#\x01#'",
       3,
       0,
       "",
       {"1", "2", "3", kEnter},
       "123",
       0,
       0},
      {"Enter in column 1 keeps all", "", 10, 0, "HELLO", {kEnter}, "HELLO", 0, 0},
      {"Enter after typing cuts", "", 10, 0, "HELLO", {"a", "b", kEnter}, "ab", 0, 0},
      {"hot key keeps a text", "", 10, 0, "HELLO", {"a", "b", kF5}, "abLLO", 63, 0},
      {"hot key cuts a number", "0", 6, 0, "123456", {"9", kF5}, "     9", 63, 0},
      {"auto-exit", "A", 2, 0, "", {"x", "y"}, "xy", 0, 0},
      {"typing behind the field beeps", "", 2, 0, "", {"a", "b", "c", kEnter}, "ab", 0, 1},
      {"capitals, ASCII only", "U", 5, 0, "", {"a", "\x82", "z", kEnter}, "A\x82Z", 0, 0},
      {"keep padded", "C", 5, 0, "", {"a", "b", kEnter}, "ab   ", 0, 0},
      {"backspace", "", 5, 0, "", {"a", "b", "c", kBackspace, kEnter}, "ab", 0, 0},
      {"left and overwrite", "", 5, 0, "", {"a", "b", kLeft, "x", kEnter}, "ax", 0, 0},
      {"home, end", "", 6, 0, "abc", {kEnd, "d", kHome, "z", kEnd, kEnter}, "zbcd", 0, 0},
      {"del", "", 5, 0, "abcd", {kDel, kEnd, kEnter}, "bcd", 0, 0},
      {"ins", "", 5, 0, "abcd", {kIns, "x", kEnd, kEnter}, "xabcd", 0, 0},
      {"ins into a full field beeps", "", 3, 0, "abc", {kIns, kEnter}, "abc", 0, 1},
      {"action field ignores typing", "O", 4, 0, "Yes", {"x", kBackspace, kEnter}, "Yes", 0, 0},
      {"mode 8: Up in column 1", "", 5, 8, "abc", {kUp}, "abc", -72, 0},
      {"mode 8: Up later", "", 5, 8, "abc", {kRight, kUp}, "abc", 72, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // A fresh table for each case leaves F5 and Up as the only hot keys set here.
    HotKeyTable = lib::ui::HotKeySet{};
    SetHotKey(kF5, 63, "Accept");
    SetHotKey(kUp, 72, "");
    // FieldInput is given no starting text; it edits what stands in the cells, so this print is
    // the input of the case.
    lib::ui::PrintField(10, 5, c.length, 2, 0, "", c.screen);
    keys.assign(c.keys.begin(), c.keys.end());
    beeps = 0;
    // No case expects 99, so an exit key left unset fails the check.
    int16_t exit_key = 99;
    std::string got = FieldInput(10, 5, c.length, 3, c.mode, c.type, exit_key);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(exit_key, c.exit_key);
    EXPECT_EQ(beeps, c.beeps);
    // A key left over would mean that the field ended too early.
    EXPECT_TRUE(keys.empty());
  }
}

TEST_F(FieldInputTest, FinalTextIsPrintedInTheFieldColour) {
  keys = {"7", kEnter};
  int16_t exit_key = 0;
  // The cells must hold the normalised text and not the typed 7, in colour class 3, the fourth
  // argument.
  EXPECT_EQ(FieldInput(4, 70, 6, 3, 0, "2", exit_key), "   .07");
  EXPECT_EQ(cells_text(4, 70, 6), "   .07");
  EXPECT_EQ(attr(4, 70), class_attr(3));
}

TEST_F(FieldInputTest, HiddenFieldEditsTheTransferText) {
  struct Case {
    int16_t mode;
    const char* shown;  // the field's cells while editing
  };
  const Case cases[] = {
      {0, "**   "}, {3, "     "},  // printed nowhere; the stars never replace the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Blanks the cells, so that stars left by the case before cannot be mistaken for this one's.
    lib::ui::PrintField(3, 3, 5, 3, 0, "", "");
    // The cells cannot carry a hidden text, so it comes in through FieldTransfer, and FieldInput
    // empties that again before it returns.
    lib::system::LastErrorBlock.FieldTransfer = "pw";
    std::string seen;
    // Reads the cells while a key is awaited, the moment at which the user would see them.
    on_wait = [&] { seen = cells_text(3, 3, 5); };
    keys = {kEnter};
    int16_t exit_key = 0;
    EXPECT_EQ(FieldInput(3, 3, 5, 3, c.mode, "I", exit_key), "pw");
    EXPECT_EQ(seen, c.shown);
    EXPECT_EQ(lib::system::LastErrorBlock.FieldTransfer, "");
  }
}

TEST_F(FieldInputTest, ModeFourChecksTheTransferTextSilently) {
  struct Case {
    const char* type;
    const char* text;
    const char* result;
    int16_t exit_key;
  };
  // The length is 6 throughout: 123456 turns into 1234.56, seven characters, and is refused with
  // exit key -1 and an empty result.
  const Case cases[] = {
      {"2", "abc", "", -1},     // not a number
      {"2", "5", "   .05", 0},  // normalised
      {"2", "123456", "", -1},  // too long once normalised
      {"", "abc  ", "abc", 0},
  };
  // Mode 4 takes no keys and draws nothing; the comparison with this copy after the loop proves
  // the latter for all cases together.
  std::string before = screen_bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    lib::system::LastErrorBlock.FieldTransfer = c.text;
    int16_t exit_key = 99;
    EXPECT_EQ(FieldInput(5, 5, 6, 3, 4, c.type, exit_key), c.result);
    EXPECT_EQ(exit_key, c.exit_key);
    EXPECT_EQ(lib::system::LastErrorBlock.FieldTransfer, "");
  }
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(screen_bytes(), before);
}

TEST_F(FieldInputTest, PositionsOffTheScreenAreBroughtBack) {
  keys = {"a", kEnter};
  int16_t exit_key = 0;
  // From column 78 a length of 10 would reach column 87, so just the three cells 78 to 80 remain.
  EXPECT_EQ(FieldInput(99, 78, 10, 3, 0, "", exit_key), "a");  // row 1, cut at column 80
  EXPECT_EQ(cells_text(1, 78, 3), "a  ");
}

// An auto-exit field without cells can take no key: it ends at once as
// an input not made, for numbers too (whose empty text used to fail the
// check, beep and start again without end).
TEST_F(FieldInputTest, AutoExitFieldOfLengthZeroEnds) {
  // A run that loops would beep without end: stop it as a failure.
  lib::ui::ui_host.beep = []() noexcept {
    if (++beeps > 100) {
      std::fputs("FieldInput beeps without end on a field of length 0\n", stderr);
      // A failed assertion would merely return from this callback and let the loop go on, and an
      // exception cannot leave a noexcept function, so the process is ended on the spot.
      std::_Exit(3);
    }
  };
  // Auto-exit alone, then combined with implied decimals, a free number, a date and a mask, as
  // each checks its text differently.
  for (const char* type : {"A", "2A", "NA", "DA", "A'##'"}) {
    SCOPED_TRACE(type);
    int16_t exit_key = 99;
    EXPECT_EQ(FieldInput(5, 5, 0, 3, 0, type, exit_key), "");
    // -1 tells an input not made from 0, which a filled auto-exit field returns.
    EXPECT_EQ(exit_key, -1);
  }
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
