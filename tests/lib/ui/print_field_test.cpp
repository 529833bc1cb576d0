// Tests of PrintField: every picture kind, and the print modes.
#include "lib/system/trace.h"
#include "lib/ui/screen.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using lib::ui::PrintField;
using namespace ui_test;

class PrintFieldTest : public UiTest {};

TEST_F(PrintFieldTest, PicturesFormatTheValueToTheFieldLength) {
  struct Case {
    int16_t length;
    const char* picture;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {8, "", "abc", "abc     "},                  // plain text, padded
      {3, "", "abcdef", "abc"},                    // plain text, cut
      {8, "2", "1234.5", " 1234.50"},              // decimals extended, right-justified
      {8, "2", "123456789", "********"},           // too long for the field
      {7, "2", "1234.5", "1234.50"},               // exactly the length still fits
      {6, "2", "1234.5", "******"},                // one over: stars
      {8, "2", "12a4", "********"},                // not a number
      {8, "0", "12.5", "      13"},                // rounded to the picture's decimals
      {8, "N", "12.345", "  12.345"},              // decimals as given
      {8, "2", "12.50-", "  -12.50"},              // trailing sign
      {10, "'ZZZ,ZZZ.ZZ'", "0", "          "},     // a zero amount shows empty
      {10, "'ZZZ,ZZZ.ZZ'", "1234", "  1,234.00"},  // separator filled in
      {10, "'ZZZ,ZZZ.ZZ'", "12", "     12.00"},    // unused separators blank
      {10, "'ZZZ,ZZZ.ZZ'", "-123", "   -123.00"},  // "-," becomes " -"
      {8, "'##/##/##'", "123190", "12/31/90"},     // text through a date mask
      {8, "'##/##/##'", "1231", "00/12/31"},       // '#' becomes 0 when used up
      {8, "D", "3", "various "},                   // 1-9999 in a long date field
      {8, "D", "-1", "none    "},
      {8, "D", "123190", "123190  "},  // a real date is left alone
      {6, "D", "3", "3     "},         // short date field: unchanged
      {5, "H", "-1", "none "},
      {5, "I", "ab", "**   "},  // hidden entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " / " + c.value);
    EXPECT_EQ(lib::ui::format_field(c.length, c.picture, c.value), c.shown);
    PrintField(5, 3, c.length, 2, 0, c.picture, c.value);
    EXPECT_EQ(cells_text(5, 3, c.length), c.shown);
    EXPECT_EQ(attr(5, 3), class_attr(2));
  }
}

TEST_F(PrintFieldTest, ModesPrintHandBackOrTransfer) {
  std::string before = row_text(6);
  std::string value = "42";
  PrintField(6, 1, 5, 2, 3, "", value);  // mode 3: handed back only
  EXPECT_EQ(value, "42   ");
  PrintField(6, 1, 6, 2, 4, "2", "7");  // mode 4: to the field editor
  EXPECT_EQ(lib::system::LastErrorBlock.FieldTransfer, "  7.00");
  EXPECT_EQ(row_text(6), before);

  PrintField(6, 10, 2, 2, 1, "", "bl");  // blinking: bit 7 on the class colour
  EXPECT_EQ(attr(6, 10), class_attr(2) | 0x80);
  PrintField(6, 20, 2, 2, 2, "", "in");  // invisible: foreground = background
  EXPECT_EQ(attr(6, 20), 0x11);
  EXPECT_EQ(cells_text(6, 20, 2), "in");
}

TEST_F(PrintFieldTest, ModeSixKeepsTheColourOfTheSameClass) {
  PrintField(7, 1, 3, 2, 0, "", "abc");
  lib::ui::set_colour(4, 6);  // drawn colour changed behind PrintField's back
  PrintField(7, 5, 3, 2, 6, "", "def");
  EXPECT_EQ(attr(7, 5), 0x64);  // same class: the colour is not set again
  PrintField(7, 9, 3, 7, 6, "", "ghi");
  EXPECT_EQ(attr(7, 9), class_attr(7));
}

TEST_F(PrintFieldTest, NeverWritesPastTheScreen) {
  int16_t rows = lib::ui::ScreenBlock.ScreenRows;
  PrintField(rows, 75, 20, 1, 0, "", "12345678901234567890");
  EXPECT_EQ(cells_text(rows, 75, 6), "123456");
  PrintField(static_cast<int16_t>(rows + 1), 1, 5, 1, 0, "", "gone");  // off screen: ignored
  SUCCEED();
}

}  // namespace
