// Tests of the screen kernel: colour tables by display kind, the title
// bar, the message line and status area, and the context line.
#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/screen.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::ScreenBlock;
using namespace ui_test;

// Most tests here set numbered system fields, some also a simulated adapter, then call one screen
// routine and read the result back from ScreenBlock or from the screen cells. InitScreen comes
// before any check of colours or rows, since it sets ScreenBlock.ColourTable and ScreenRows. The
// drawing tests compare characters by row and column, counted from 1, and attributes through
// class_attr. Fields and status width last from one call to the next, so the order of steps inside
// a test matters.
class ScreenKernelTest : public UiTest {};

TEST_F(ScreenKernelTest, ColourTableFollowsTheDisplayDigit) {
  struct Case {
    const char* field2;
    int16_t type;
    // classes 2, 13 and 17, which tell the tables apart, and class 4
    lib::ui::ColourEntry c2, c13, c17, c4;
  };
  // Class 4 parts only colour from the rest, {0, 3} against {10, 0}; types 1 and 2 share it and
  // are told apart by class 2, {1, 0} against {7, 1}.
  const Case cases[] = {
      {"   3", 3, {11, 1}, {14, 7}, {14, 3}, {0, 3}},
      {"   7", 3, {11, 1}, {14, 7}, {14, 3}, {0, 3}},  // 4-7 without X: colour, 25 rows
      {"   5", 3, {11, 1}, {14, 7}, {14, 3}, {0, 3}},
      {"   1", 1, {1, 0}, {15, 7}, {9, 0}, {10, 0}},  // monochrome
      {"   2", 2, {7, 1}, {15, 0}, {7, 0}, {10, 0}},  // black-and-white variants
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field2);
    set_field(2, c.field2);
    EXPECT_EQ(lib::ui::InitScreen(), c.type);
    EXPECT_EQ(lib::ui::ScreenType(), c.type);
    EXPECT_EQ(ScreenBlock.ScreenRows, 25);
    const auto& t = ScreenBlock.ColourTable;
    EXPECT_EQ(t[2].Foreground, c.c2.Foreground);
    EXPECT_EQ(t[2].Background, c.c2.Background);
    EXPECT_EQ(t[13].Foreground, c.c13.Foreground);
    EXPECT_EQ(t[13].Background, c.c13.Background);
    EXPECT_EQ(t[17].Foreground, c.c17.Foreground);
    EXPECT_EQ(t[17].Background, c.c17.Background);
    EXPECT_EQ(t[4].Foreground, c.c4.Foreground);
    EXPECT_EQ(t[4].Background, c.c4.Background);
  }
}

// Type and table are settled separately. A final X in field 2 lets the detected type and row count
// through, while a digit from 1 to 7 still picks the table: "3X" on a monochrome adapter gives
// type 1 with the colour table. Without a usable digit the table follows the detected type.
TEST_F(ScreenKernelTest, DisplayKindAndRowsFromTheHardware) {
  struct Case {
    const char* field2;
    const char* video;
    int16_t type;
    int16_t rows;
    int border;               // after ClearScreenTitle; 0 = left alone
    lib::ui::ColourEntry c2;  // tells the three tables apart
  };
  // In the ioctl=300 case, 204 rows of 80 two-byte cells take 32640 bytes; one more row would pass
  // 32768.
  const Case cases[] = {
      {"   3X", "vga ioctl=43", 7, 43, 1, {11, 1}},  // rows from DOS, border 1
      {"   3X", "ega ioctl=43", 5, 43, 0, {11, 1}},
      {"   3X", "cga ioctl=43", 3, 25, 0, {11, 1}},    // neither EGA nor VGA: 25 rows
      {"   3X", "vga ioctl=0", 7, 25, 1, {11, 1}},     // DOS does not answer: 25
      {"   3X", "mono", 1, 25, 0, {11, 1}},            // colour table whatever was detected
      {"   3X", "vga ioctl=300", 7, 204, 1, {11, 1}},  // no more rows than the screen has
      {"   3x", "vga ioctl=43", 3, 25, 0, {11, 1}},    // only a capital X
      {"", "vga", 3, 25, 0, {11, 1}},                  // detected VGA capped at colour
      {"   9", "ega", 3, 25, 0, {11, 1}},              // a digit outside 1-7: detected
      {"", "mono", 1, 25, 0, {1, 0}},
      {"   0", "vga mode=2", 2, 25, 0, {7, 1}},  // colour adapter in a black-and-white mode
  };
  AdapterSetting setting;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field2) + " / " + c.video);
    setting.set(c.video);
    set_field(2, c.field2);
    // Cleared for each case, or the border of 1 left by a VGA case would show up in the next case
    // that expects 0.
    lib::system::SetBorderColour(0);
    EXPECT_EQ(lib::ui::InitScreen(), c.type);
    EXPECT_EQ(ScreenBlock.ScreenRows, c.rows);
    EXPECT_EQ(platform::video::rows(), c.rows);
    EXPECT_EQ(ScreenBlock.ColourTable[2].Foreground, c.c2.Foreground);
    EXPECT_EQ(ScreenBlock.ColourTable[2].Background, c.c2.Background);
    lib::ui::ClearScreenTitle("");
    EXPECT_EQ(platform::video::border_colour(), c.border);
    lib::ui::ShowMessage("x");  // the message line moves with the rows
    // The message line is the last row but one, so 43 rows put it on row 42 and 25 rows on row 24.
    EXPECT_EQ(cells_text(c.rows - 1, 2, 2), "X ");
  }
}

TEST_F(ScreenKernelTest, FullColourAndMonochromeTables) {
  // Each pair is foreground, then background, and its position is the colour class: the third
  // pair, {11, 1}, is class 2.
  const int colour[18][2] = {{0, 3}, {0, 7},  {11, 1}, {15, 4}, {0, 3},  {14, 4},
                             {0, 0}, {1, 7},  {11, 1}, {7, 1},  {14, 1}, {8, 1},
                             {1, 7}, {14, 7}, {8, 7},  {8, 3},  {14, 3}, {14, 3}};
  const int mono[18][2] = {{0, 7}, {7, 0},  {1, 0},  {0, 7}, {10, 0}, {0, 7},
                           {0, 0}, {10, 0}, {10, 0}, {0, 7}, {15, 7}, {8, 7},
                           {7, 0}, {15, 7}, {8, 7},  {7, 0}, {15, 0}, {9, 0}};
  for (int pass = 0; pass < 2; ++pass) {
    set_field(2, pass == 0 ? "   3" : "   1");
    (void)lib::ui::InitScreen();
    const auto& table = pass == 0 ? colour : mono;
    for (int k = 0; k < 18; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(ScreenBlock.ColourTable[static_cast<size_t>(k)].Foreground, table[k][0]);
      EXPECT_EQ(ScreenBlock.ColourTable[static_cast<size_t>(k)].Background, table[k][1]);
    }
  }
}

// The text is centred in 80 columns, starting at (80 - width) / 2 + 1 with the division rounded
// down. " TAX PRO " is 9 wide, so 71 / 2 = 35 and it starts at column 36, with the odd fill
// character on the right.
TEST_F(ScreenKernelTest, TitleBar) {
  struct Case {
    const char* product;
    const char* title;
    const char* text;
    int col;
  };
  const Case cases[] = {
      {"", "", "  ", 40},                // two blanks at columns 40-41
      {"TAX PRO", "", " TAX PRO ", 36},  // no separator with one part
      {"", "Setup  ", " Setup ", 37},    // the title is right-trimmed
      {"TAX PRO", "Setup", " TAX PRO \xC4\xC4 Setup ", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set_field(151, c.product);
    // TitleBarText trims its argument in place, so it gets a copy that can be compared afterwards.
    std::string title = c.title;
    std::string bar = lib::ui::TitleBarText(title);
    std::string expected(80, '\xB1');
    expected.replace(static_cast<size_t>(c.col - 1), std::string(c.text).size(), c.text);
    EXPECT_EQ(bar, expected);
    EXPECT_EQ(title, lib::system::TrimRight(c.title));
  }
  // Field 151 still holds TAX PRO from the last case, so the whole text would be 113 characters.
  // The cut to 78 takes the closing blank with it, which is why column 79 holds a T next to the
  // fill in column 80.
  std::string longest(100, 'T');
  std::string bar = lib::ui::TitleBarText(longest);
  EXPECT_EQ(bar.substr(0, 2), "\xB1 ");  // 78 characters from column 2
  EXPECT_EQ(bar.substr(78, 2), "T\xB1");
}

TEST_F(ScreenKernelTest, ClearScreenTitleDrawsRowOneInClassFour) {
  set_field(151, "TAX PRO");
  lib::ui::ClearScreenTitle("Main");
  std::string main_title = "Main";
  EXPECT_EQ(row_text(1), lib::ui::TitleBarText(main_title));
  EXPECT_EQ(attr(1, 1), class_attr(4));
  EXPECT_EQ(row_text(2), std::string(80, ' '));
  EXPECT_EQ(attr(12, 40), class_attr(1));
}

TEST_F(ScreenKernelTest, MessageLineInCapitalsAndTheKeyLine) {
  // The literal is split because a hex escape takes in every hex digit after it: the "f" of "file"
  // and the "b" of "ber" would become part of the codes before them.
  std::string msg =
      "\x1b"
      "file not found: \x81"
      "ber";
  lib::ui::ShowMessage(msg);
  EXPECT_EQ(msg,
            "file not found: \x81"
            "ber");  // the Esc is taken off the caller's text
  // The message fills columns 2 to 79, padded with blanks, and columns 1 and 80 stay blank. Byte
  // 0x81 is not changed by the capitals.
  EXPECT_EQ(cells_text(24, 1, 80), " " +
                                       lib::ui::format_field(78, "",
                                                             "FILE NOT FOUND: \x81"
                                                             "BER") +
                                       " ");
  EXPECT_EQ(attr(24, 2), class_attr(7));
  EXPECT_EQ(row_text(25), lib::ui::format_field(80, "", " Esc=Cancel"));
  EXPECT_EQ(attr(25, 1), class_attr(0));
  // An empty text has no leading Esc, so the key line on row 25 must go blank along with the
  // message.
  lib::ui::ShowMessage("");
  EXPECT_EQ(cells_text(24, 2, 78), std::string(78, ' '));
  EXPECT_EQ(row_text(25), std::string(80, ' '));
}

// The status area is the text plus one leading blank and ends at column 79. Six letters need 7
// columns and start at 73; two letters alone need 3 and start at 77.
TEST_F(ScreenKernelTest, StatusAreaGrowsUntilTheNextMessage) {
  lib::ui::ShowStatus("abcdef");
  EXPECT_EQ(cells_text(24, 73, 8), " abcdef ");
  EXPECT_EQ(attr(24, 73), class_attr(1));
  lib::ui::ShowStatus("ab");  // keeps the 7-column area
  EXPECT_EQ(cells_text(24, 73, 8), " ab     ");
  // The message resets the area's width; without it the next "ab" would again start at column 73.
  lib::ui::ShowMessage("x");
  lib::ui::ShowStatus("ab");
  EXPECT_EQ(cells_text(24, 77, 3), " ab");  // a 3-column area again
  EXPECT_EQ(cells_text(24, 73, 4), "    ");
  lib::ui::ShowStatus(std::string(100, 's'));  // at most 78 columns, from column 2
  EXPECT_EQ(cells_text(24, 1, 80), " " + std::string(1, ' ') + std::string(77, 's') + " ");
}

TEST_F(ScreenKernelTest, ContextLine) {
  struct Piece {
    int col;
    const char* text;
  };  // screen column, text
  struct Case {
    const char* site;
    const char* product;
    const char* l1;
    const char* v1;
    const char* l2;
    const char* v2;
    std::vector<Piece> pieces;
  };
  // In the first case "Group:" fills columns 2 to 7 and " C:ABC" 8 to 13. The first label starts
  // at 16 with its value right behind it at 20, and the second label follows one blank after that
  // value, at 26. In the last case the long label is dropped whole, together with its value, not
  // cut short.
  const Case cases[] = {
      {"",
       "PT",
       "Rtn:",
       "12345",
       "Name:",
       "SMITH",
       {{2, "Group:"},
        {8, " C:ABC"},
        {16, "Rtn:"},
        {20, "12345"},
        {26, "Name:"},
        {31, "SMITH"},
        {67, "Tax Year:"},
        {76, "1992"}}},
      {"", "FA", "", "", "", "", {{2, "Entity:"}, {9, " C:ABC"}}},  // no tax year
      {"",
       "EW",
       "EIN:",
       "",
       "",
       "",  // the EIN in its usual form
       {{2, "Entity:"},
        {9, " C:ABC"},
        {19, "EIN:"},
        {23, "12-3456789"},
        {67, "Tax Year:"},
        {76, "1992"}}},
      {"KQ",
       "SM",
       "",
       "",
       "",
       "",
       {{2, "Grp:"}, {6, "Q1"}, {58, "State:"}, {64, "NY"}, {67, "Tax Year:"}, {76, "1992"}}},
      {"",
       "PT",
       "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL",
       "v",
       "",
       "",  // label too long for the limit
       {{2, "Group:"}, {8, " C:ABC"}, {67, "Tax Year:"}, {76, "1992"}}},
  };
  // These stay the same for all cases: 55 gives the drive letter, 9 the year shown as 1992, 3 the
  // EIN shown as 12-3456789, 17 the state and 4 the "Q1" of the KQ case.
  set_field(55, "C");
  set_field(9, "92");
  set_field(3, "123456789");
  set_field(17, "NY");
  set_field(4, "Q1");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + "/" + c.product);
    set_field(6, c.site);
    set_field(18, c.product);
    set_field(8, std::string(c.site) == "KQ" ? "" : "ABC");
    lib::ui::ShowContextLine(c.l1, c.v1, c.l2, c.v2);
    std::string expected(78, ' ');
    for (const Piece& p : c.pieces) {
      // The expected string begins at screen column 2, so column 8 is index 6.
      expected.replace(static_cast<size_t>(p.col - 2), std::string(p.text).size(), p.text);
    }
    EXPECT_EQ(cells_text(23, 2, 78), expected);
  }
  EXPECT_EQ(attr(23, 2), class_attr(1));
  // This reads what the last case left on the screen, where the group value starts at column 8.
  // After an "Entity:" case it would start at column 9, so the last case must be a "Group:" one.
  EXPECT_EQ(attr(23, 8), class_attr(7));
}

}  // namespace
