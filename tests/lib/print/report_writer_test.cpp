// Tests of the report writer and the page layout: whole reports against
// golden files in both header variants, the page break before an entry
// that does not fit, the end of a report whose last page is full, an
// empty report, and a page without a number.
#include <regex>

#include "tests/lib/print/print_fixture.h"

namespace {

using namespace print_test;
using lib::print::PageHeaderVariant;
using lib::print::ReportControl;
using lib::print::ReportHeading;
using lib::print::ReportLine;

// The footer's date and time, which change from run to run.
std::string masked(const std::string& report) {
  static const std::regex stamp("[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_replace(report, stamp, "MM-DD-YYYY HH:MM:SS");
}

std::string golden(const std::string& name) {
  std::ifstream in(std::string(std::getenv("TX_SOURCE_DIR")) + "/tests/lib/print/golden/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int count_pages(const std::string& report) {
  return static_cast<int>(std::count(report.begin(), report.end(), '\f'));
}

class ReportTest : public PrintTest {
 protected:
  void TearDown() override {
    lib::print::SetPageHeaderVariant(PageHeaderVariant::kLibrary);
    PrintTest::TearDown();
  }
  void start(ReportHeading heading, int16_t width, int16_t separator, std::string file = "") {
    int16_t mode = 0;
    int32_t count = 0;
    ReportControl(mode, separator, width, heading, file, count);
  }
  std::string finish(int32_t& count) {
    int16_t mode = 1, separator = 0, width = 10;
    ReportHeading heading;
    std::string file;
    ReportControl(mode, separator, width, heading, file, count);
    return file;
  }
  // Compares a report with its golden file; TX_UPDATE_GOLDEN=1 rewrites it.
  void expect_golden(const std::string& report, const std::string& name) {
    if (std::getenv("TX_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(std::string(std::getenv("TX_SOURCE_DIR")) + "/tests/lib/print/golden/" + name,
                    std::ios::binary)
          << masked(report);
    }
    EXPECT_EQ(masked(report), golden(name));
  }
};

TEST_F(ReportTest, LibraryHeaderAndEntriesAgainstTheGolden) {
  start(ReportHeading{}, 10, 1);
  ReportLine("First entry");
  ReportLine("three|lines|here");
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += (i > 1 ? "|part " : "part ") + std::to_string(i);
  ReportLine(twelve);  // the first 10 parts
  ReportLine("\xF9 a bullet in an entry stays");
  int32_t count = 0;
  const std::string file = finish(count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(file, "C:\\VELTAX\\PTWK92\\WKAUDT01.TMP");
  expect_golden(read("c/VELTAX/PTWK92/WKAUDT01.TMP"), "report_library.txt");
}

TEST_F(ReportTest, SetUpHeaderWithTextsAgainstTheGolden) {
  lib::print::SetPageHeaderVariant(PageHeaderVariant::kSetUp);
  ReportHeading h;
  h.Left1 = "Firm list";
  h.Right1 = "-";  // one character: no group text
  h.Centre2 = "   Billing codes";
  h.Left3 = "  Preparer";
  h.Centre4 = "Centre four";
  start(h, 15, 0, "C:\\VELTAX\\PTWK92\\BILLING.TMP");
  for (int i = 1; i <= 70; ++i)
    ReportLine("Code " + std::to_string(i) + std::string(120, '.') + "|");
  int32_t count = 0;
  EXPECT_EQ(finish(count), "C:\\VELTAX\\PTWK92\\BILLING.TMP");
  EXPECT_EQ(count, 70);
  expect_golden(read("c/VELTAX/PTWK92/BILLING.TMP"), "report_setup.txt");
}

TEST_F(ReportTest, AnEntryThatDoesNotFitStartsANewPage) {
  start(ReportHeading{}, 10, 0);
  // The heading takes 3 lines (1, 2 and the page line): pageLine 4.
  for (int i = 0; i < 57; ++i) ReportLine("line");  // pageLine 61
  ReportLine("one|two");                            // 61 + 2 > 62: a new page
  int32_t count = 0;
  finish(count);
  const std::string report = read("c/VELTAX/PTWK92/WKAUDT01.TMP");
  EXPECT_EQ(count_pages(report), 2);
  EXPECT_LT(report.find("Page:"), report.find("one\r\n"));
  EXPECT_NE(report.find("Page:", report.find('\f')), std::string::npos);
}

TEST_F(ReportTest, AFullLastPageGetsNoExtraPage) {
  start(ReportHeading{}, 10, 0);
  for (int i = 0; i < 58; ++i) ReportLine("line");  // pageLine 62: another line would not fit
  int32_t count = 0;
  finish(count);
  const std::string report = read("c/VELTAX/PTWK92/WKAUDT01.TMP");
  EXPECT_EQ(count_pages(report), 1);
  // 64 lines before the footer, then the footer with its form feed.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 64);
}

// 58 one-line entries fill a page: 58,000 make 1,000 pages, each ended by
// its footer and form feed, and the count comes back whole past 32,767.
TEST_F(ReportTest, ALongReportCountsEveryEntryAndEndsItsLastPage) {
  start(ReportHeading{}, 10, 0);
  for (int i = 0; i < 58000; ++i) ReportLine("line");
  int32_t count = 0;
  finish(count);
  EXPECT_EQ(count, 58000);
  const std::string report = read("c/VELTAX/PTWK92/WKAUDT01.TMP");
  EXPECT_EQ(count_pages(report), 1000);
  size_t footers = 0;
  for (size_t at = report.find(" WS01 "); at != std::string::npos;
       at = report.find(" WS01 ", at + 1))
    ++footers;
  EXPECT_EQ(footers, 1000u);
  ASSERT_GT(report.size(), 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\f\r");  // the last page's footer
  EXPECT_GT(report.rfind(" WS01 "), report.rfind("line"));
  EXPECT_NE(report.find("Page: 1000"), std::string::npos);
}

TEST_F(ReportTest, AnEmptyReportCreatesNoFile) {
  start(ReportHeading{}, 10, 0);
  int32_t count = 5;
  EXPECT_EQ(finish(count), "");
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(fs::exists(root_ / "c/VELTAX/PTWK92/WKAUDT01.TMP"));
}

TEST_F(ReportTest, PageHeaderWithoutANumber) {
  ASSERT_EQ(open("D", 10, 6, "C:\\VELTAX\\PAGE.TMP", 2), 0);
  int16_t page_line = 0, page_no = -2, width = 10;
  ASSERT_EQ(lib::print::PageHeader(page_line, page_no, width, ReportHeading{}), 0);
  EXPECT_EQ(page_no, -1);
  EXPECT_EQ(page_line, 3);  // two heading lines, no page line
  ASSERT_EQ(close_printer(), 0);
  const std::string page = read("c/VELTAX/PAGE.TMP");
  EXPECT_EQ(page.find("Page:"), std::string::npos);
  // Line 1: the title centred, the group ending at column 80.
  const std::string line1 = page.substr(0, page.find("\r\n"));
  EXPECT_EQ(line1.substr(64), "Tax Group: C:123");
  EXPECT_NE(line1.find("Individual Tax 1992"), std::string::npos);
  const std::string line2 =
      page.substr(line1.size() + 2, page.find("\r\n", line1.size() + 2) - line1.size() - 2);
  EXPECT_EQ(line2, std::string(64, ' ') + "Tax Year:  1992");
}

}  // namespace

namespace {

using namespace print_test;
using lib::print::ReportHeading;

// The heading lines PageHeader prints for one heading, at width code 10.
std::vector<std::string> heading_lines(const std::string& host_file, const ReportHeading& h) {
  std::string mode = "D", device = "C:\\VELTAX\\HEAD.TMP";
  int16_t width = 10, lpi = 6, action = 2;
  EXPECT_EQ(lib::print::SetPrinter(mode, width, lpi, device, action), 0);
  int16_t page_line = 0, page_no = 0;
  EXPECT_EQ(lib::print::PageHeader(page_line, page_no, width, h), 0);
  action = 1;
  (void)lib::print::SetPrinter(mode, width, lpi, device, action);
  std::ifstream in(host_file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
  return lines;
}

class HeadingTest : public PrintTest {
 protected:
  std::vector<std::string> lines_of(const ReportHeading& h) {
    return heading_lines(path("c/VELTAX/HEAD.TMP"), h);
  }
};

TEST_F(HeadingTest, DefaultsAndTheirSuppression) {
  ReportHeading h;
  h.Centre1 = "x";  // one character: no title
  h.Right2 = "y";   // one character: the year default all the same
  h.Right3 = "Right three";
  h.Centre3 = "Centre three";
  lib::system::PutSysField(6, "KQ", "");
  const std::vector<std::string> lines = lines_of(h);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(62, ' ') + "Tax Group: 123.1");  // the KQ form, from W - 17
  EXPECT_EQ(lines[1], std::string(64, ' ') + "Tax Year:  1992");
  // Right3 keeps its 20 characters (trailing blanks) against the last
  // column, so its text ends 9 columns before it (the blanks are trimmed
  // when the line is printed).
  EXPECT_EQ(lines[2].substr(60), "Right three");
  EXPECT_NE(lines[2].find("Centre three"), std::string::npos);
  EXPECT_EQ(lines[3], std::string(70, ' ') + "Page:    1");  // not placed on line 3
}

TEST_F(HeadingTest, TheDiagnosticPauseOfField104) {
  static int pauses = 0;
  pauses = 0;
  lib::print::PrintDialogs d = lib::print::print_dialogs();
  d.diagnostic_pause = [](std::string_view) noexcept { ++pauses; };
  lib::print::SetPrintDialogs(d);
  ReportHeading h;
  h.Left2 = "A\x04 mark";
  (void)lines_of(h);
  EXPECT_EQ(pauses, 0);  // field 104 is blank
  lib::system::PutSysField(104, "1", "");
  const std::vector<std::string> lines = lines_of(h);
  EXPECT_EQ(pauses, 11);  // then line 2 is printed as built
  EXPECT_EQ(lines[1].substr(0, 7), "A\x04 mark");
}

}  // namespace
