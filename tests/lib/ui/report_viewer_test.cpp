// Tests of the report viewer: the view file's bytes, paging a report of
// one page and of two, the horizontal window of a 132-column report with
// its page rules, the view file kept or deleted, a missing report, and F7.
#include "lib/ui/report_viewer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/data/dos_file_registry.h"
#include "lib/print/print.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"
#include "tests/lib/ui/ui_fixture.h"

namespace {

using namespace ui_test;
namespace fs = std::filesystem;
using lib::ui::ViewFile;

const std::string kPgUp = ext(73), kPgDn = ext(81), kF7 = ext(65);
const std::string kMarker = "* * End of Report * *";

// Every file closed and the registry of open files emptied.
void close_everything() {
  int16_t file_no = 0, mode = 0, rec_len = 0;
  std::string name;
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSCloseAll, file_no, name, mode, rec_len, 0);
}

class ViewerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    close_everything();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(std::getenv("TX_TEST_TMP")) / (std::string("viewer.") + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_EQ(platform::dos::set_drive_map("C=" + root_.string()), 0);
    pages.clear();
    on_wait = [this] {
      std::vector<std::string> rows;
      for (int r = 1; r <= 25; ++r) rows.push_back(row_text(r));
      pages.push_back(rows);
    };
  }
  void TearDown() override {
    close_everything();
    unsetenv("TXLPT1");
    fs::remove_all(root_);
    UiTest::TearDown();
  }
  // A report of n lines "Line 1", ... (CR LF), each padded to width.
  void report(int n, int width = 80) {
    std::ofstream out(root_ / "REPORT.TXT", std::ios::binary);
    for (int i = 1; i <= n; ++i) {
      std::string line = "Line " + std::to_string(i);
      line.resize(static_cast<size_t>(width), ' ');
      if (width > 80)
        line.replace(static_cast<size_t>(width - 5), 5, "END" + std::to_string(i % 10) + ".");
      out << line << "\r\n";
    }
  }
  void view(int16_t width, int16_t mode, std::vector<std::string> typed) {
    keys.assign(typed.begin(), typed.end());
    keys.push_back(kEsc);
    ViewFile("C:\\REPORT.TXT", "C:\\VIEW.TMP", width, mode, "Report");
  }
  static std::string row(const std::vector<std::string>& page, int r) {
    return page[static_cast<size_t>(r - 1)];
  }
  static std::string text(const std::string& shown) {
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
  }
  std::string bytes_of(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path root_;
  std::vector<std::vector<std::string>> pages;  // the screen at every wait for a key
};

TEST_F(ViewerTest, TheViewFileHoldsOneRecordPerLineAndTheEndMarker) {
  {
    std::ofstream out(root_ / "REPORT.TXT", std::ios::binary);
    out << "short\r\n" << std::string(30, 'x') << "\r\n\fPage two\r\n";
  }
  int16_t report_no = 0, view_no = 0;
  int32_t count = 0;
  ASSERT_EQ(lib::ui::BuildViewFile("C:\\REPORT.TXT", "C:\\VIEW.TMP", 24, report_no, view_no, count),
            0);
  EXPECT_EQ(count, 5);  // N + 2
  close_everything();
  const std::string v = bytes_of("VIEW.TMP");
  ASSERT_EQ(v.size(), 4u * 26u);
  auto record = [&](int n) { return v.substr(static_cast<size_t>(n - 1) * 26, 26); };
  EXPECT_EQ(platform::memory::get_u16_le(record(1), 0), 24);
  EXPECT_EQ(record(1).substr(2), "short" + std::string(19, ' '));  // padded
  EXPECT_EQ(record(2).substr(2), std::string(24, 'x'));            // cut
  EXPECT_EQ(record(3).substr(2), "\fPage two" + std::string(15, ' '));
  EXPECT_EQ(platform::memory::get_u16_le(record(4), 0), 21);
  EXPECT_EQ(record(4).substr(2), kMarker + "   ");
}

// The report writer ends a page's footer with a form feed and a carriage
// return alone, as the printer wants it: the next page's first heading
// line is a line of its own, not the tail of the footer's.
TEST_F(ViewerTest, AReportWritersFooterEndsItsLine) {
  lib::print::ReportHeading heading;
  heading.Centre1 = "Heading one";
  int16_t mode = 0, separator = 0, width_code = 10;
  int32_t count = 0;
  std::string name = "C:\\RPT.TXT";
  lib::print::ReportControl(mode, separator, width_code, heading, name, count);
  for (int i = 1; i <= 70; ++i) lib::print::ReportLine("Entry " + std::to_string(i));
  mode = 1;
  lib::print::ReportControl(mode, separator, width_code, heading, name, count);
  int16_t report_no = 0, view_no = 0;
  int32_t records = 0;
  ASSERT_EQ(lib::ui::BuildViewFile("C:\\RPT.TXT", "C:\\VIEW.TMP", 80, report_no, view_no, records),
            0);
  close_everything();
  const std::string v = bytes_of("VIEW.TMP");
  ASSERT_EQ(v.size(), static_cast<size_t>(records - 1) * 82);
  std::vector<std::string> texts;
  for (size_t at = 0; at < v.size(); at += 82) texts.push_back(text(v.substr(at + 2, 80)));
  // Two pages of 65 lines each (64 and the footer), then the end marker.
  ASSERT_EQ(texts.size(), 131u);
  EXPECT_NE(texts[0].find("Heading one"), std::string::npos);
  EXPECT_EQ(texts[64].find('\r'), std::string::npos);
  EXPECT_EQ(texts[64].back(), '\f');  // the footer, its form feed last
  EXPECT_EQ(texts[65], texts[0]);     // page 2's first heading line
  EXPECT_EQ(texts[129].back(), '\f');
  EXPECT_EQ(texts[130], kMarker);
}

TEST_F(ViewerTest, OnePageReport) {
  report(3);
  view(80, 0, {kPgDn, kDown, kUp, kPgUp, kEnd});
  ASSERT_EQ(pages.size(), 6u);
  const auto& first = pages[0];
  EXPECT_EQ(text(row(first, 2)), "Line 1");
  EXPECT_EQ(text(row(first, 4)), "Line 3");
  EXPECT_EQ(text(row(first, 5)), kMarker);
  for (int r = 6; r <= 23; ++r) EXPECT_EQ(text(row(first, r)), "") << r;
  EXPECT_EQ(beeps, 4);                           // PgDn, Down, Up and PgUp at the ends
  EXPECT_EQ(pages.back(), first);                // End: the same page
  EXPECT_FALSE(fs::exists(root_ / "VIEW.TMP"));  // mode 0 deletes it
}

TEST_F(ViewerTest, TwoPagesAndAPageOfExactlyTheScreen) {
  report(30);
  view(80, 1, {kPgDn, kPgDn, kPgUp, kDown});
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(text(row(pages[1], 2)), "Line 23");
  EXPECT_EQ(text(row(pages[1], 9)), "Line 30");
  EXPECT_EQ(text(row(pages[1], 10)), kMarker);
  EXPECT_EQ(text(row(pages[1], 11)), "");
  EXPECT_EQ(beeps, 1);  // the second PgDn
  EXPECT_EQ(text(row(pages[3], 2)), "Line 1");
  EXPECT_EQ(text(row(pages[4], 2)), "Line 2");
  EXPECT_EQ(text(row(pages[4], 23)), "Line 23");
  // Mode 1 keeps the view file: N + 1 records of width + 2 bytes.
  EXPECT_EQ(fs::file_size(root_ / "VIEW.TMP"), 31u * 82u);

  report(22);
  pages.clear();
  beeps = 0;
  view(80, 0, {kDown, kDown});
  EXPECT_EQ(text(row(pages[0], 23)), "Line 22");
  EXPECT_EQ(text(row(pages[1], 2)), "Line 2");
  EXPECT_EQ(text(row(pages[1], 23)), kMarker);
  EXPECT_EQ(beeps, 1);
}

TEST_F(ViewerTest, WideReportWindowAndPageRules) {
  {
    std::ofstream out(root_ / "REPORT.TXT", std::ios::binary);
    std::string wide(132, '.');
    wide.replace(0, 5, "BEGIN");
    wide.replace(52, 4, "C53>");
    wide.replace(128, 4, "LAST");
    out << wide << "\r\n"
        << "\fPage text is not shown\r\n";
  }
  view(132, 0, {kRight, kRight, kLeft, kLeft});
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(row(pages[0], 2).substr(0, 5), "BEGIN");
  EXPECT_EQ(row(pages[0], 3), std::string(36, '-') + " (Page) " + std::string(36, '-'));
  EXPECT_EQ(row(pages[1], 2).substr(0, 4), "C53>");  // columns 53 to 132
  EXPECT_EQ(row(pages[1], 2).substr(76, 4), "LAST");
  EXPECT_EQ(row(pages[1], 3), row(pages[0], 3));
  EXPECT_EQ(row(pages[3], 2).substr(0, 5), "BEGIN");
  EXPECT_EQ(beeps, 2);  // a second Right and a second Left
}

TEST_F(ViewerTest, AMissingReportShowsItsErrorAndNothingElse) {
  keys = {kEnter};  // the error box
  ViewFile("C:\\NONE.TXT", "C:\\VIEW.TMP", 80, 0, "Report");
  ASSERT_FALSE(pages.empty());
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown |= row(pages[0], r).find("Cannot Open View File, ERR =  53") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(fs::exists(root_ / "VIEW.TMP"));
}

TEST_F(ViewerTest, F7PrintsTheReportWithItsWidthCode) {
  setenv("TXLPT1", ("file:" + (root_ / "printed").string()).c_str(), 1);
  set_field(36, "  40   *00");
  {
    std::ofstream out(root_ / "REPORT.TXT", std::ios::binary);
    out << "first   \r\n\f\r\nsecond\r\n";
  }
  struct Case {
    int16_t width;
    const char* field108;
    int16_t code;
  };
  for (const Case& c :
       {Case{80, "", 10}, Case{96, "W", 12}, Case{96, "", 15}, Case{132, "W", 15}}) {
    SCOPED_TRACE(c.width);
    set_field(108, c.field108);
    view(c.width, 0, {kF7});
    EXPECT_EQ(lib::print::PrinterState.widthCode, c.code);
    EXPECT_EQ(bytes_of("printed"), "first\r\n\f\r\nsecond\r\n");
  }
}

TEST_F(ViewerTest, F7WithNoPrinterSelectedSaysSo) {
  report(3);
  view(80, 0, {kF7});
  ASSERT_EQ(pages.size(), 2u);  // the first page, then the wait after F7
  EXPECT_EQ(text(row(pages[1], 24)), " NO PRINTER SELECTED");  // the message line
  EXPECT_EQ(text(row(pages[1], 2)), "Line 1");                 // no exception screen
  EXPECT_EQ(lib::print::PrinterState.channel, 0);
}

}  // namespace
