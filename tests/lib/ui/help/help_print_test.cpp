// The viewer's Print button into a print file: one topic with its
// heading and the continuation pages of a long one, and the chosen set of
// a help file named with "PH" + field 7.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/print/print.h"
#include "lib/system/text_helpers.h"
#include "tests/lib/ui/help/help_fixture.h"

namespace {

using namespace help_test;
using ui_test::ext;
using ui_test::kDown;
using ui_test::kEnter;
using ui_test::kEsc;
using ui_test::kF5;
using ui_test::kRight;
using ui_test::kTab;

class HelpPrintTest : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    ui_test::set_field(36, "  40   *00");  // slot 1, selected, LPT1, no initialisation
    ui_test::set_field(151, "Individual");
    ui_test::set_field(152, " Tax 1992");
    print_file_ = (root_ / "LPT1.PRN").string();
    setenv("TXLPT1", ("append:" + print_file_).c_str(), 1);
    lib::print::PrinterState = lib::print::PrinterStateRecord{};
    // No key waits while printing (the headless keyboard's empty script
    // would count the polls).
    lib::print::PrintDialogs dialogs = lib::print::print_dialogs();
    dialogs.poll_key = []() noexcept { return std::string(); };
    lib::print::SetPrintDialogs(dialogs);
  }
  void TearDown() override {
    unsetenv("TXLPT1");
    HelpTest::TearDown();
  }
  std::string printed() const {
    std::ifstream in(print_file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The printed pages, each split into its lines (CR LF taken off).
  std::vector<std::vector<std::string>> pages() const {
    std::vector<std::vector<std::string>> out(1);
    const std::string all = printed();
    size_t at = 0;
    while (at < all.size()) {
      if (all[at] == '\f') {
        out.emplace_back();
        ++at;
        continue;
      }
      const size_t end = all.find("\r\n", at);
      if (end == std::string::npos) break;
      out.back().push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }

  std::string print_file_;
};

const std::vector<std::string> kPrintKeys = {kTab, kRight, kEnter};  // Print selected and pressed

std::vector<std::string> heading(const std::string& topic, int field, bool continued) {
  std::vector<std::string> h = {
      lib::system::CenterText("Individual Tax 1992 Help", 40), std::string(40, '='),
      // PrintLine ends each line after its last character.
      lib::system::TrimRight("Help Screen:  " + topic + (continued ? "   --- Continued ---" : ""))};
  if (field != 0) h.push_back("Help Field:    " + std::to_string(field));
  h.push_back("");
  return h;
}

TEST_F(HelpPrintTest, ALongTopicPrintsContinuationPagesOfSixtyLines) {
  write_help(kProductHelp, {{"LONG", 2, {40, 10, 12, 20}, numbered("LONG", 120)}});
  std::vector<std::string> keys = kPrintKeys;
  keys.push_back(kEsc);
  show("LONG", keys, 2);
  const auto p = pages();
  ASSERT_EQ(p.size(), 4u) << printed();  // three pages and the form feed after the last
  std::vector<std::string> page1 = heading("LONG ", 2, false);
  for (int i = 1; i <= 56; ++i) page1.push_back("LONG line " + std::to_string(i));
  EXPECT_EQ(p[0], page1);
  ASSERT_EQ(p[1].size(), 61u);
  EXPECT_EQ(std::vector<std::string>(p[1].begin(), p[1].begin() + 5), heading("LONG ", 2, true));
  EXPECT_EQ(p[1][5], "LONG line 57");
  EXPECT_EQ(p[1][60], "LONG line 112");
  ASSERT_EQ(p[2].size(), 13u);
  EXPECT_EQ(p[2][2], "Help Screen:  LONG    --- Continued ---");
  EXPECT_EQ(p[2][12], "LONG line 120");
  EXPECT_TRUE(p[3].empty());
  EXPECT_EQ(lib::print::PrinterState.channel, 0) << "the printer is closed";
  EXPECT_EQ(seen.back().top_line, 1);
}

TEST_F(HelpPrintTest, AShortTopicWithoutAFieldOnOnePage) {
  write_help(kProductHelp, {{"VERS", 0, {40, 10, 1, 20}, {"First line", "  Second line   "}}});
  std::vector<std::string> keys = kPrintKeys;
  keys.push_back(kEsc);
  show("VERS", keys);
  std::vector<std::string> page = heading("VERS ", 0, false);
  page.push_back("First line");
  page.push_back("  Second line");  // ended after its last character
  EXPECT_EQ(pages(), (std::vector<std::vector<std::string>>{page, {}}));
}

TEST_F(HelpPrintTest, AHelpFileNamedPHPrintsTheTopicsMarkedInAList) {
  const std::string file = "C:\\VELTAX\\TXPG92\\TXPH32";
  write_help(file, {{"AAA", 0, {40, 10, 1, 20}, {"aaa zero"}},
                    {"AAA", 1, {40, 10, 1, 20}, {"aaa one"}},
                    {"BBB", 0, {40, 10, 1, 20}, {"bbb zero"}},
                    {"CCC", 0, {40, 10, 1, 20}, {"ccc zero"}}});
  std::vector<std::string> keys = kPrintKeys;
  keys.insert(keys.end(), {kEnter, kDown, kEnter, kF5, kEsc});  // mark AAA and BBB
  show("AAA", keys, 0, file);
  bool listed = false;
  for (const Seen& s : seen) {
    for (const std::string& row : s.rows) {
      listed = listed || row.find("Help for Screen: AAA   Field:  1") != std::string::npos;
    }
  }
  EXPECT_TRUE(listed);
  std::vector<std::string> aaa = heading("AAA  ", 0, false);
  aaa.push_back("aaa zero");
  std::vector<std::string> bbb = heading("BBB  ", 0, false);
  bbb.push_back("bbb zero");
  EXPECT_EQ(pages(), (std::vector<std::vector<std::string>>{aaa, bbb, {}}));
  EXPECT_EQ(field_after, 0);
}

}  // namespace
