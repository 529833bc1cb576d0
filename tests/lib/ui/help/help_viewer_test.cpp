// The help viewer on screen: paging with its limits and scroll marks, a
// one-page topic and the narrow header widened, the button ring, the
// search (found in another topic, found again past the last hit, not
// found), and headers that cannot be shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/lib/ui/help/help_fixture.h"

namespace {

using namespace help_test;
using ui_test::class_attr;
using ui_test::ext;
using ui_test::kDown;
using ui_test::kEnd;
using ui_test::kEnter;
using ui_test::kEsc;
using ui_test::kHome;
using ui_test::kLeft;
using ui_test::kRight;
using ui_test::kTab;
using ui_test::kUp;

const std::string kPgUp = ext(73), kPgDn = ext(81);

// 3 pages of 10 lines, 40 wide from column 20; its 25 lines end in the
// middle of the last page.
Topic pages_topic() {
  return {"PAGES", 0, {40, 10, 3, 20}, numbered("PAGES", 25)};
}

TEST_F(HelpTest, PagingStopsAtTheFirstLineOfTheLastPageAndMarksTheScrollColumn) {
  write_help(kProductHelp, {pages_topic()});
  show("PAGES", {kEnd, kDown, kPgUp, kHome, kUp, kPgDn, kDown, kDown, kDown, kDown, kPgDn, kEsc});
  std::vector<int16_t> tops;
  for (const Seen& s : seen) tops.push_back(s.top_line);
  EXPECT_EQ(tops, (std::vector<int16_t>{1, 21, 21, 11, 1, 1, 11, 12, 13, 14, 15, 21}));

  constexpr int kScrollCol = 62;  // left + width + 2
  const Seen& first = seen[0];
  EXPECT_EQ(cells(first, 3, 19, 1), "\xD6");  // the window's corner, from left - 1
  EXPECT_EQ(cells(first, 4, 20, 42), " PAGES line 1" + std::string(29, ' '));
  EXPECT_EQ(first.attr(4, 21), class_attr(8));
  EXPECT_EQ(cells(first, 13, 20, 15), " PAGES line 10 ");
  EXPECT_EQ(cells(first, 4, kScrollCol, 1), "\xB3") << "at the top";
  EXPECT_EQ(cells(first, 13, kScrollCol, 1), "\x1F") << "lines below";
  EXPECT_EQ(cells(first, 14, 20, 42), std::string(42, '\xC4'));
  EXPECT_EQ(cells(first, 15, 22, 8), "<Search>");
  EXPECT_EQ(cells(first, 15, 37, 7), "<Print>");
  EXPECT_EQ(cells(first, 15, 50, 8), "<Cancel>");
  // The arrows' labels (characters 24 to 27) lie below a blank, which the
  // key-help line never shows.
  EXPECT_EQ(cells(first, 25, 1, 31), " Esc=Cancel PgUp PgDn Home End ");

  const Seen& last_page = seen[1];
  EXPECT_EQ(cells(last_page, 4, 20, 15), " PAGES line 21 ");
  EXPECT_EQ(cells(last_page, 8, 20, 15), " PAGES line 25 ");
  EXPECT_EQ(cells(last_page, 9, 20, 42), std::string(42, ' ')) << "the text ran out";
  EXPECT_EQ(cells(last_page, 4, kScrollCol, 1), "\x1E") << "lines above";
  EXPECT_EQ(cells(last_page, 13, kScrollCol, 1), "\xB3") << "the page ran out";

  // Esc closed the window and gave the hot keys back.
  EXPECT_EQ(ui_test::row_text(3).substr(18, 1), " ");
  EXPECT_EQ(lib::ui::HotKeyTable[12].Value, 0);
  for (const auto& slot : lib::system::ChainCommon.BtrieveFileTable) EXPECT_EQ(slot.FileName, "");
}

TEST_F(HelpTest, AOnePageTopicHasNoScrollKeysAndANarrowHeaderIsWidened) {
  write_help(kProductHelp, {{"ONE", 0, {20, 5, 1, 30}, numbered("ONE", 3)}});
  show("ONE", {kDown, kPgDn, kEnd, kEsc});
  for (const Seen& s : seen) EXPECT_EQ(s.top_line, 1);
  const Seen& s = seen[0];
  // 31 wide from column 19: the window from column 18 to 19 + 31 + 3.
  EXPECT_EQ(cells(s, 3, 18, 1), "\xD6");
  EXPECT_EQ(cells(s, 3, 53, 1), "\xB7");
  EXPECT_EQ(cells(s, 4, 19, 33), " ONE line 1" + std::string(22, ' '));
  EXPECT_EQ(cells(s, 4, 52, 1), " ") << "no scroll column";
  EXPECT_EQ(cells(s, 25, 1, 12), " Esc=Cancel ");
  EXPECT_EQ(cells(s, 25, 12, 69), std::string(69, ' '));
}

TEST_F(HelpTest, TabAndTheArrowsRunTheButtonRingAndCancelLeaves) {
  write_help(kProductHelp, {pages_topic()});
  show("PAGES", {kTab, kRight, kRight, kRight, kLeft, kEnter});
  const int row = 15;
  struct Step {
    size_t wait;
    int selected_col;  // the button in class 7; 0 none
  };
  const Step steps[] = {{0, 0}, {1, 22}, {2, 37}, {3, 50}, {4, 22}, {5, 50}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.wait);
    const Seen& s = seen[st.wait];
    for (int col : {22, 37, 50}) {
      EXPECT_EQ(s.attr(row, col), class_attr(col == st.selected_col ? 7 : 4)) << col;
    }
    EXPECT_EQ(s.top_line, 1) << "the page is not moved";
  }
}

TEST_F(HelpTest, SearchFindsAWordInAnyCaseAcrossTopicsAndMovesOnPastTheLastHit) {
  std::vector<std::string> delw = numbered("DELW1", 25);
  delw[4] = "the amount of work files";
  delw[24] = "last amount here";
  write_help(kProductHelp, {{"DELW1", 0, {40, 10, 3, 20}, delw},
                            {"VERS", 0, {40, 10, 1, 20}, {"Versions of the modules", "nothing"}}});
  std::vector<std::string> keys = {kTab, kEnter};
  for (char c : std::string("amount")) keys.emplace_back(1, c);
  keys.insert(keys.end(), {kEnter, kTab, kEnter, kEnter, kTab, kEnter});
  for (char c : std::string("zzzz")) keys.emplace_back(1, c);
  keys.insert(keys.end(), {kEnter, kEnter, kEsc});
  show("VERS", keys);
  ASSERT_EQ(seen.size(), keys.size());

  const Seen& dialog = seen[2];
  EXPECT_EQ(cells(dialog, 3, 15, 1), "\xD6");
  EXPECT_NE(dialog.rows[2].find(" Help: Search "), std::string::npos);
  EXPECT_EQ(cells(dialog, 5, 17, 7), "Find:  ");
  EXPECT_EQ(dialog.attr(8, 27), class_attr(7)) << "Search selected";
  EXPECT_EQ(dialog.attr(8, 44), class_attr(4));

  // The hit, in the first topic of the file, from line 5 on, the word in
  // capitals over the hit.
  const Seen& hit = seen[9];
  EXPECT_EQ(hit.top_line, 5);
  EXPECT_EQ(cells(hit, 4, 20, 26), " the AMOUNT of work files ");
  for (int col = 25; col < 31; ++col) EXPECT_EQ(hit.attr(4, col), class_attr(7)) << col;
  EXPECT_EQ(hit.attr(4, 31), class_attr(8));

  // Again: the remembered text is offered and the search moves on past
  // the line on top. The hit on line 25 shows the last page, not a page
  // that starts at line 25.
  EXPECT_EQ(cells(seen[11], 5, 23, 6), "AMOUNT");
  const Seen& again = seen[12];
  EXPECT_EQ(again.top_line, 21);
  EXPECT_EQ(cells(again, 8, 20, 18), " last AMOUNT here ");
  EXPECT_EQ(again.attr(8, 26), class_attr(7));
  EXPECT_EQ(again.attr(4, 26), class_attr(8));

  // A word that is nowhere: the box, and the display stays where it was.
  bool box = false;
  for (const std::string& r : seen[19].rows)
    box = box || r.find("Match Not Found") != std::string::npos;
  EXPECT_TRUE(box);
  EXPECT_EQ(seen[20].top_line, 21);
  EXPECT_EQ(cells(seen[20], 4, 20, 15), " DELW1 line 21 ");
  EXPECT_EQ(lib::ui::HelpState.SearchText, "ZZZZ") << "kept for the next search";
}

// Hits that are shown from a top line above them (on the last page, or
// in a topic of one page): searching again must go on past the hit shown,
// not find it again from the top line.
TEST_F(HelpTest, SearchingAgainMovesOnPastAHitShownBelowTheTopLine) {
  struct Hit {
    int16_t top_line;
    int row;  // the row of the highlighted word
    int col;
  };
  struct Case {
    const char* name;
    HelpHeader header;
    std::vector<std::pair<size_t, std::string>> lines;  // index, text
    std::vector<Hit> hits;
  };
  const Case cases[] = {
      {"last page",
       {40, 10, 3, 20},
       {{4, "the amount of work files"}, {22, "an amount on the last page"}, {24, "last amount"}},
       {{5, 4, 25}, {21, 6, 24}, {21, 8, 26}}},
      {"one page",
       {40, 10, 1, 20},
       {{2, "an amount"}, {5, "more amount"}, {8, "amount again"}},
       {{1, 6, 24}, {1, 9, 26}, {1, 12, 21}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = numbered("DELW1", c.header.Pages == 1 ? 10 : 25);
    for (const auto& [i, text] : c.lines) lines[i] = text;
    std::filesystem::remove(std::string(root_ / "VELTAX/TXPG92/TXFSHL32"));
    write_help(kProductHelp, {{"DELW1", 0, c.header, lines}});
    lib::ui::HelpState.SearchText.clear();
    std::vector<std::string> keys = {kTab, kEnter};
    for (char ch : std::string("amount")) keys.emplace_back(1, ch);
    keys.insert(keys.end(), {kEnter, kTab, kEnter, kEnter, kTab, kEnter, kEnter, kEsc});
    show("DELW1", keys);
    ASSERT_EQ(seen.size(), keys.size());
    const size_t waits[] = {9, 12, 15};  // the key after each search
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const Hit& h = c.hits[k];
      const Seen& s = seen[waits[k]];
      EXPECT_EQ(s.top_line, h.top_line);
      EXPECT_EQ(cells(s, h.row, h.col, 6), "AMOUNT");
      EXPECT_EQ(s.attr(h.row, h.col), class_attr(7));
    }
  }
}

TEST_F(HelpTest, HeadersThatCannotBeShownAreFailures) {
  const std::string other = "C:\\VELTAX\\TXPG92\\TXFSEH32";
  write_help(other, {{"TALL", 0, {40, 30, 1, 20}, numbered("TALL", 3)},
                     {"WIDE", 0, {70, 5, 1, 20}, numbered("WIDE", 3)}});
  struct Case {
    const char* topic;
    int16_t field_after;
  };
  const Case cases[] = {
      {"TALL", -1},     // 30 lines do not fit 25 rows
      {"WIDE", -1},     // 70 columns from column 20 run off the screen
      {"NONE", 19004},  // no header record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    show(c.topic, {}, 0, other);
    EXPECT_EQ(field_after, c.field_after);
    EXPECT_TRUE(seen.empty());
  }
}

}  // namespace
