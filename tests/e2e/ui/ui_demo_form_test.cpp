// ui_demo's client form, headless: a key script fills the whole form
// (every field type, refusals, a warning, toggles, the radio run, the
// action field, F5 with the cross-check), and the dumps show the scroll
// marks, the message line, the error box and the field-number mode, on
// 25 and 50 rows.
#include <gtest/gtest.h>

#include "tests/e2e/ui/demo_install.h"
#include "tests/e2e/ui/screen_dumps.h"

namespace {

using namespace demo_install;
using namespace screen_dumps;

Result run_form(const std::string& name, const std::string& field2, const std::string& video,
                const std::string& script) {
  return run_headless({UI_DEMO_PATH, "form"}, name, field2, video, script);
}

// The character at a screen column (from 1) of a UTF-8 row.
std::string cell(const std::string& row, int col) {
  int c = 1;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    auto b = static_cast<unsigned char>(row[i]);
    if (b >= 0xF0) {
      n = 4;
    } else if (b >= 0xE0) {
      n = 3;
    } else if (b >= 0xC0) {
      n = 2;
    }
    if (c == col) return row.substr(i, n);
    i += n;
    ++c;
  }
  return "";
}

const std::string kDown = "\u25bc", kUpMark = "\u25b2", kBar = "\u2502";

const char* kFill = R"(
  "smith" {Tab} "ab" {Tab} "x1" {Tab} "jones" {Tab}   # text, codes, letters
  " " " " {Tab} " " " " {Tab}                          # two choices by Space
  "q" {Enter} "n" {Tab}                                # Q refused, N taken
  "e" {Tab} "b" {Tab}                                  # E is no grade
  "1234" {Tab} "50.00" {Tab} {Tab}                     # 12.34, 50 %, no refund
  "0" {Tab} "3" {Tab} {Tab}                            # dependants must be positive
  "02301993" {Tab} "12311990" {Tab}                    # 30 February refused
  {Tab} {Tab} "9999" {Tab} "pw" {Tab} {Tab}            # the warning lets go
  " " {Tab} {Tab} {Tab}                                # Print return
  {Down} {Tab}                                         # the radio run: Both
  " " " " {Tab} "0" {Tab}                              # Office SOUTH, no copies
  "far" {Tab} {Tab} {Enter}                            # the far note, Calculate
  {F5} "100" {F5} {Enter} "2" {F5}                     # warning, copies, accepted
)";

TEST(UiDemoForm, TheWholeFormOnTwentyFiveRows) {
  Result r = run_form("form25", "   3", "colour", kFill);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "KEY=63|ROWS=25|1=SMITH|2=____AB|3=_X1|4=jones|5=P|6=02|7=N|8=B|9=     12.34"
            "|10= 50.00|11=     .00|12=  3|13=       0|14=12311990|15=-1|16=0000000|17=   100"
            "|18=pw|19=                    |20=DEMO|21=secret|22=X|23=X|24= |25=|26=|27=*"
            "|28=SOUTH|29=2|30=far|31=R1|32=Calculate|33=6.17|34=\n");
  ASSERT_FALSE(r.dumps.empty());

  // The viewport is rows 3 to 21, columns 2 to 71; the marks stand in
  // column 72 on the frame's line: more below at the start.
  const Dump& first = r.dumps.front();
  ASSERT_EQ(first.text.size(), 25u);
  EXPECT_EQ(cell(first.text[2], 72), kBar);
  EXPECT_EQ(cell(first.text[20], 72), kDown);
  EXPECT_NE(first.text[2].find("Client name . . . . .: "), std::string::npos) << first.text[2];
  EXPECT_EQ(first.text[24].rfind(" Esc=Cancel F1=Help F2=Field F5=Accept F10=Quit", 0), 0u);
  EXPECT_EQ(first.text[23].rfind(" Type:String", 0), 0u);  // ShowType

  // Q in the yes/no field: beep, the type text in the error class.
  int refused = find_dump(r.dumps, " Type:Y/Blk=N");
  ASSERT_GT(refused, 0);
  int error_shown = -1;
  for (int i = refused; i < static_cast<int>(r.dumps.size()) && error_shown < 0; ++i) {
    if (r.dumps[static_cast<size_t>(i)].attrs[23].substr(2, 2) == "4E") error_shown = i;
  }
  ASSERT_GT(error_shown, 0);
  EXPECT_NE(r.dumps[static_cast<size_t>(error_shown)].header.find("beeps 1"), std::string::npos);

  // Further down the page has scrolled: the up mark; the far note moves
  // the page sideways.
  int far = find_dump(r.dumps, "Note (far right). : far");
  ASSERT_GT(far, 0);
  EXPECT_EQ(cell(r.dumps[static_cast<size_t>(far)].text[2], 72), kUpMark);
  EXPECT_EQ(find_dump(r.dumps, "Client name"), 0);

  // Calculate shows its result; F5 then stops on the warning field, and
  // after it the cross-check's box.
  int result = find_dump(r.dumps, "Result. . . . . . . .: 6.17", far);
  ASSERT_GT(result, far);
  int box = find_dump(r.dumps, "Printing needs at least one copy.", result);
  ASSERT_GT(box, result);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(box)], "Estimate (warning). .:    100"));

  // At the end the frame is whole again where the marks stood.
  const Dump& last = r.dumps.back();
  EXPECT_EQ(cell(last.text[2], 72), kBar);
  EXPECT_EQ(cell(last.text[20], 72), kBar);
  EXPECT_NE(last.header.find("beeps 6"), std::string::npos) << last.header;
}

// On 50 rows the viewport has 44 rows: the page still does not fit.
// F2 asks for a field number on the command row and edits the field there.
TEST(UiDemoForm, FieldNumberModeOnFiftyRows) {
  Result r = run_form("form50", "   3X", "colour rows=50",
                      R"({F2} "30" {Enter} "hello" {Enter} "99" {Enter} {Enter} {Esc})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("KEY=27|ROWS=50|"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("|30=hello|"), std::string::npos) << r.out;
  ASSERT_FALSE(r.dumps.empty());
  const Dump& first = r.dumps.front();
  ASSERT_EQ(first.text.size(), 50u);
  EXPECT_EQ(cell(first.text[45], 72), kDown);
  EXPECT_TRUE(shows(first, "Required code"));  // page row 40 is in view
  int mode = find_dump(r.dumps, " Field:");
  ASSERT_GT(mode, 0);
  EXPECT_EQ(r.dumps[static_cast<size_t>(mode)].text[46].rfind(" Field: ", 0), 0u);
  int on_row = find_dump(r.dumps, " Field: 30 hello", mode);
  EXPECT_GT(on_row, mode);
  EXPECT_GT(find_dump(r.dumps, "No such field number on this screen.", mode), mode);
}

}  // namespace
