// ui_demo headless: a key script in, the screen dumps out. Checks what the
// operator would see at each wait: the form, the message and error boxes,
// nested windows put back exactly, the prompt line, and the values the
// program ends with, on 25 and 50 rows.
#include <gtest/gtest.h>

#include "tests/e2e/ui/demo_install.h"
#include "tests/e2e/ui/screen_dumps.h"

namespace {

using namespace demo_install;
using namespace screen_dumps;

Result run_demo(const std::string& name, const std::string& field2, const std::string& video,
                const std::string& script) {
  return run_headless({UI_DEMO_PATH}, name, field2, video, script);
}

const char* kSession = R"(
  "smith" {Enter} "12345" {Enter} "123190" {Enter}   # the three fields
  {F5} {Enter}                                       # the values box, OK
  {F2} {Enter}                                       # nested windows and an error box
  {F3} "x" {Enter} "q" {Enter}                       # the prompt line: X is no answer
  {F10} {Tab} {Enter}                                # quit: Cancel, then OK
)";

TEST(UiDemoHeadless, ASessionOnTwentyFiveRows) {
  Result r = run_demo("rows25", "   3", "colour", kSession);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "NAME=SMITH|AMOUNT=    123.45|DATE=123190|ROWS=25|TYPE=3\n");
  ASSERT_FALSE(r.dumps.empty());
  const Dump& first = r.dumps.front();
  ASSERT_EQ(first.text.size(), 25u);
  EXPECT_EQ(first.header.rfind("rows 25 ", 0), 0u) << first.header;
  EXPECT_NE(first.text[0].find(" DEMO SUITE \u2500\u2500 Screen Demo "), std::string::npos);
  EXPECT_EQ(first.text[24].rfind(" F1=Help F2=Windows F3=Prompt F5=Accept F10=Quit", 0), 0u);
  EXPECT_EQ(first.attrs[0].substr(0, 2), "30");  // title bar: class 4, black on cyan

  int values = find_dump(r.dumps, "Name: SMITH");
  ASSERT_GE(values, 0);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(values)], "Amount:     123.45"));
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(values)], "<OK>"));
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(values)], "<Cancel>"));
  EXPECT_NE(r.dumps[static_cast<size_t>(values)].text[24].find("Enter=Accept Esc=Cancel F1=Help"),
            std::string::npos);

  // The error box over two nested windows; afterwards the form is back
  // cell for cell, attributes too.
  int error = find_dump(r.dumps, "This is an error box", values);
  ASSERT_GT(error, 0);
  const Dump& box = r.dumps[static_cast<size_t>(error)];
  EXPECT_TRUE(shows(box, " Outer "));
  EXPECT_TRUE(shows(box, " Inner "));
  EXPECT_NE(box.header.find("beeps 1"), std::string::npos) << box.header;
  const size_t at = static_cast<size_t>(error);
  const Dump& before = r.dumps[at - 1];
  const Dump& after = r.dumps[at + 1];
  for (int row = 1; row < 22; ++row) {
    EXPECT_EQ(after.text[static_cast<size_t>(row)], before.text[static_cast<size_t>(row)]) << row;
    EXPECT_EQ(after.attrs[static_cast<size_t>(row)], before.attrs[static_cast<size_t>(row)]) << row;
  }

  int prompt = find_dump(r.dumps, "Keep the values (Y/N/Q)? Y", error);
  ASSERT_GT(prompt, 0);
  EXPECT_EQ(r.dumps[static_cast<size_t>(prompt)].text[23].rfind("\u2551Keep the values", 0), 0u);
  int answered = find_dump(r.dumps, "Answer Q", prompt);
  ASSERT_GT(answered, 0);
  EXPECT_NE(r.dumps[static_cast<size_t>(answered)].header.find("beeps 1"), std::string::npos);

  int quit = find_dump(r.dumps, "Quit the demo?", answered);
  ASSERT_GT(quit, 0);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(quit)], "<Cancel>"));
}

TEST(UiDemoHeadless, FiftyRowsWhenTheRecordAsksForTheRowCount) {
  Result r = run_demo("rows50", "   3X", "colour rows=50", "{F10} {Tab} {Enter}");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "NAME=|AMOUNT=0|DATE=|ROWS=50|TYPE=7\n");
  ASSERT_FALSE(r.dumps.empty());
  const Dump& first = r.dumps.front();
  ASSERT_EQ(first.text.size(), 50u);
  EXPECT_NE(first.header.find("border 1"), std::string::npos) << first.header;  // VGA
  EXPECT_NE(first.text[47].find("Rows:50"), std::string::npos) << first.text[47];
  EXPECT_EQ(first.text[49].rfind(" F1=Help", 0), 0u);
  int quit = find_dump(r.dumps, "Quit the demo?");
  ASSERT_GE(quit, 0);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(quit)], "<OK>"));
}

// The display kind and row count the screen starts with, from field 2 and
// the adapter's answers.
TEST(UiDemoHeadless, DisplayKindAndRowsByFieldTwoAndAdapter) {
  struct Case {
    const char* field2;
    const char* video;
    const char* tail;  // the end of the program's result line
  };
  const Case cases[] = {
      {"", "colour", "ROWS=25|TYPE=3"},  // detected VGA, capped at colour
      {"", "mono", "ROWS=25|TYPE=1"},
      {"   3X", "ega rows=43", "ROWS=43|TYPE=5"},             // EGA asked for its rows
      {"   3X", "cga rows=50", "ROWS=25|TYPE=3"},             // neither EGA nor VGA
      {"   3X", "colour mode=2", "ROWS=25|TYPE=2"},           // black-and-white mode
      {"   3X", "colour rows=50 ioctl=0", "ROWS=25|TYPE=7"},  // DOS does not answer
      {"   7", "colour rows=50", "ROWS=25|TYPE=3"},           // no X: 25 rows
      {"   2", "colour", "ROWS=25|TYPE=2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field2) + " / " + c.video);
    Result r = run_demo("kind" + std::to_string(n++), c.field2, c.video, "{F10} {Tab} {Enter}");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(std::string(c.tail) + "\n"), std::string::npos) << r.out;
  }
}

}  // namespace
