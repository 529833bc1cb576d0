// report_writer.cpp: the page layout every report shares (PageHeader,
// PageFooter, in the library's and the set-up program's variants) and the
// report writer that builds a paged report file one entry at a time
// (ReportControl, ReportLine). Lines reach the file through PrintLine.
//
// Page geometry by width code:
//   WIDTH CODE   LINE WIDTH   FOOTER INDENT
//   15           132          54
//   above 15     132          28
//   12           96           36
//   other        80           28
// 64 lines before the footer at 6 lines per inch, else 86.
#include <ctime>
#include <string>
#include <vector>

#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"

namespace lib::print {
namespace {

namespace sys = lib::system;

// Decides the layout of the tax group and tax year texts, and whether page numbers below 1 are
// printed. It holds for every report until SetPageHeaderVariant changes it.
PageHeaderVariant g_variant = PageHeaderVariant::kLibrary;

constexpr int kLinesPerEntry = 10;
constexpr int kPageBodyLines = 62;
constexpr int kDiagnosticPauses = 11;

int line_width(int16_t widthCode) {
  return widthCode >= 15 ? 132 : widthCode == 12 ? 96 : 80;
}
int footer_indent(int16_t widthCode) {
  return widthCode == 15 ? 54 : widthCode > 15 ? 28 : widthCode == 12 ? 36 : 28;
}
// SetPrinter stores lpi when it opens the channel, so the page length follows the latest open.
int last_page_line() {
  return PrinterState.lpi == 6 ? 64 : 86;
}

// A heading field as its fixed width holds it (cut or blank-padded), then
// trimmed on its side: one trimmed from the left keeps its trailing blanks.
std::string field(const std::string& text, size_t width, bool from_left) {
  // With from_left, "ABC" in width 20 stays 20 characters long, so place_right starts it 20
  // columns before the line's end instead of setting the C on the last column.
  std::string fixed = text.substr(0, width);
  fixed.resize(width, ' ');
  return from_left ? sys::TrimLeft(fixed) : sys::TrimRight(fixed);
}

// Writes text from column col (1-based) on, never beyond the line's end.
void place_from(std::string& line, int col, const std::string& text) {
  if (col < 1) col = 1;
  const size_t at = static_cast<size_t>(col - 1);
  if (at >= line.size()) return;
  // Both the replaced part and the text are cut to the room left, so the line keeps its length,
  // which the other place functions read as the page width.
  line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
}
// Writes text so that its last character falls on the last column.
void place_right(std::string& line, const std::string& text) {
  const int w = static_cast<int>(line.size());
  const int len = static_cast<int>(text.size());
  // A text longer than the line keeps its end and loses its beginning.
  if (len > w) {
    line = text.substr(text.size() - line.size());
    return;
  }
  place_from(line, w - len + 1, text);
}
// Must run before the left and right parts are placed: it writes from column 1, and its leading
// blanks would wipe out a left part already there.
void place_centre(std::string& line, const std::string& text) {
  const int w = static_cast<int>(line.size());
  place_from(line, 1, sys::CenterText(text, static_cast<int16_t>(w + 2)).substr(0, line.size()));
}
void place_page(std::string& line, int16_t page_no) {
  const int w = static_cast<int>(line.size());
  // At width 80 the label takes columns 71 to 75, which leaves 76 to 80 for a number of up to five
  // digits.
  place_from(line, w - 9, "Page:");
  place_right(line, std::to_string(page_no));
}

// A single character counts as unused but not as empty, so in Centre1 or Right1 it suppresses the
// default text without being printed. A field trimmed from the left keeps its padding, so there
// one leading letter is enough to count as used.
bool used(const std::string& trimmed) {
  return trimmed.size() > 1;
}

std::string line1(const ReportHeading& h, int w) {
  std::string line(static_cast<size_t>(w), ' ');
  const std::string centre = field(h.Centre1, 40, false);
  if (used(centre)) place_centre(line, centre);
  if (centre.empty()) place_centre(line, sys::ProductTitle());
  const std::string right = field(h.Right1, 28, false);
  if (used(right)) {
    place_right(line, right);
  } else if (right.empty()) {
    const std::string group = sys::TrimBoth(sys::GetSysField(8));
    // The start column sets the room after the 11 characters of "Tax Group: ". At width 80, column
    // 63 leaves 7 characters, 67 leaves 3 and 65 leaves 5; anything longer is cut.
    if (sys::GetSysField(6) == "KQ") {
      place_from(line, w - 17, "Tax Group: " + group + "." + sys::TrimBoth(sys::GetSysField(4)));
    } else if (g_variant == PageHeaderVariant::kSetUp) {
      place_from(line, w - 13, "Tax Group: " + group);
    } else {
      place_from(line, w - 15, "Tax Group: " + sys::GroupDataDir().substr(0, 2) + group);
    }
  }
  const std::string left = field(h.Left1, 20, false);
  if (used(left)) place_from(line, 1, left);
  return line;
}

std::string line2(const ReportHeading& h, int w) {
  std::string line(static_cast<size_t>(w), ' ');
  const std::string centre = field(h.Centre2, 40, true);
  if (used(centre)) place_centre(line, centre);
  const std::string right = field(h.Right2, 20, false);
  const std::string year = sys::TrimBoth(sys::GetSysField(9));
  if (used(right)) {
    place_right(line, right);
  } else if (g_variant == PageHeaderVariant::kSetUp) {
    place_from(line, w - 13, "Tax Year: 19" + year);
  } else {
    place_from(line, w - 15, "Tax Year:  19" + year);
  }
  const std::string left = field(h.Left2, 20, true);
  if (used(left)) place_from(line, 1, left);
  return line;
}

// The pause of field 104 on a line 2 that holds character 4.
std::string line2_with_pause(const ReportHeading& h, int w) {
  std::string line = line2(h, w);
  if (sys::NumericValue(sys::GetSysField(104)) == 0) return line;
  // The limit ends the loop when the pause returns at once, as the default dialog does; the line
  // is then used with character 4 still in it.
  for (int pause = 0; pause < kDiagnosticPauses && line.find('\x04') != std::string::npos;
       ++pause) {
    print_dialogs().diagnostic_pause(
        "Page heading line 2 holds character 4 -- press Enter to build it again");
    line = line2(h, w);
  }
  return line;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

// Prints a built heading line unless it is blank or a print failed.
void print_heading_line(std::string line, int16_t& pageLine, ProcStatus& rc) {
  // The first failure stays in rc and stops the later heading lines. A blank line is neither
  // printed nor counted, so the lines below move up.
  if (rc != 0 || blank(line)) return;
  // Done after the blank test, so a line holding only character 249 is still printed as an empty
  // line and counted.
  for (char& c : line) c = static_cast<unsigned char>(c) == 249 ? ' ' : c;
  rc = PrintLine(line, 0);
  if (rc == 0) ++pageLine;
}

std::string footer_date_time() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &tm);
  return text;
}

// ------------------------------------------------------ report writer
struct ReportState {
  ReportHeading heading;
  std::string file_name;
  int16_t widthCode = 10;
  int16_t separator = 0;
  int32_t entries = 0;  // a long report has more than 32,767
  // 0 until the first page is begun, then the number of the next line to be written.
  int16_t pageLine = 0;
  int16_t pageNo = 0;
  // The first failure of the report. Once set, nothing more is printed, though lines and entries
  // are still counted.
  ProcStatus status = 0;
  bool opened = false;
};
ReportState g_report;

std::vector<std::string> entry_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty text gives one empty line, and "a|" gives "a" and an empty line. Whatever follows the
  // tenth piece is dropped.
  while (static_cast<int>(lines.size()) < kLinesPerEntry) {
    const size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return lines;
}

void open_report_file() {
  // Set before the attempt, so a failed open is not repeated by each following ReportLine.
  g_report.opened = true;
  if (g_report.file_name.empty()) {
    g_report.file_name = sys::WorkDir() + "WKAUDT" + sys::WorkstationId() + ".TMP";
  }
  if (g_report.status != 0) return;
  std::string mode = "D";
  int16_t width = g_report.widthCode;
  int16_t lpi = 6;
  // Action 2 opens the file without sending the printer's initialisation strings, so the report
  // file holds no control codes from them.
  int16_t action = 2;
  std::string device = g_report.file_name;
  g_report.status = SetPrinter(mode, width, lpi, device, action);
}

}  // namespace

void SetPageHeaderVariant(PageHeaderVariant variant) noexcept {
  g_variant = variant;
}

ProcStatus PageHeader(int16_t& pageLine, int16_t& pageNo, int16_t& widthCode,
                      const ReportHeading& heading) noexcept {
  try {
    ProcStatus rc = 0;
    if (pageLine > 1) {
      rc = PageFooter(pageLine, widthCode);
    } else {
      pageLine = 1;
    }
    pageNo = static_cast<int16_t>(static_cast<uint16_t>(pageNo) + 1u);
    bool want_page = pageNo >= 1 || g_variant == PageHeaderVariant::kSetUp;
    const int w = line_width(widthCode);
    print_heading_line(line1(heading, w), pageLine, rc);
    print_heading_line(line2_with_pause(heading, w), pageLine, rc);
    std::string line(static_cast<size_t>(w), ' ');
    const std::string centre3 = field(heading.Centre3, 40, true);
    const std::string right3 = field(heading.Right3, 20, true);
    const std::string left3 = field(heading.Left3, 20, true);
    if (used(centre3)) place_centre(line, centre3);
    if (used(right3)) {
      place_right(line, right3);
    } else if (want_page && (!blank(centre3) || !blank(left3))) {
      place_page(line, pageNo);
      want_page = false;
    }
    if (used(left3)) place_from(line, 1, left3);
    print_heading_line(line, pageLine, rc);
    line.assign(static_cast<size_t>(w), ' ');
    const std::string centre4 = field(heading.Centre4, 40, true);
    if (used(centre4)) {
      place_centre(line, centre4);
      if (want_page) place_page(line, pageNo);
      want_page = false;
    }
    print_heading_line(line, pageLine, rc);
    if (want_page) {
      line.assign(static_cast<size_t>(w), ' ');
      place_page(line, pageNo);
      print_heading_line(line, pageLine, rc);
    }
    return rc;
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

ProcStatus PageFooter(int16_t& pageLine, int16_t& widthCode) noexcept {
  try {
    ProcStatus rc = 0;
    const int last = last_page_line();
    while (pageLine <= last) {
      if (rc == 0) rc = PrintLine("", 0);
      ++pageLine;
    }
    std::string footer(static_cast<size_t>(footer_indent(widthCode)), ' ');
    footer += sys::GetSysField(21) + " WS" + sys::WorkstationId() + " " + footer_date_time();
    for (char& c : footer) c = static_cast<unsigned char>(c) == 249 ? ' ' : c;
    if (rc == 0) rc = PrintLine(footer + "\f", 3);
    pageLine = 1;
    return rc;
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

void ReportControl(int16_t& mode, int16_t& separator, int16_t& widthCode, ReportHeading& heading,
                   std::string& fileName, int32_t& entryCount) noexcept {
  try {
    if (mode == 0) {
      // A new report starts clean, even after a failed one.
      g_report = ReportState();
      g_report.heading = heading;
      g_report.file_name = fileName;
      g_report.widthCode = widthCode;
      g_report.separator = separator;
      return;
    }
    if (g_report.entries > 0) ReportLine("\f");
    fileName = g_report.file_name;
    entryCount = g_report.entries;
    if (g_report.opened) {
      std::string print_mode = "D";
      int16_t lpi = 6;
      int16_t action = 1;
      std::string device;
      (void)SetPrinter(print_mode, g_report.widthCode, lpi, device, action);
    }
    const ProcStatus status = g_report.status;
    g_report = ReportState();
    g_report.status = status;
  } catch (...) {
  }
}

void ReportLine(const std::string& text) noexcept {
  try {
    ReportState& r = g_report;
    if (!r.opened) open_report_file();
    const std::vector<std::string> lines = entry_lines(text);
    const int n = static_cast<int>(lines.size());
    const bool form_feed = !text.empty() && text[0] == '\f';
    // A form feed ends the page it is on; only when no page is begun does
    // it start one, so a report whose last page is full gets no extra page
    // of a heading alone.
    const bool new_page =
        form_feed ? r.pageLine == 0 : r.pageLine == 0 || r.pageLine + n > kPageBodyLines;
    // Decided once for the whole entry, before its first line, so that an entry is not split
    // across two pages.
    if (new_page && r.status == 0)
      r.status = PageHeader(r.pageLine, r.pageNo, r.widthCode, r.heading);
    if (form_feed) {
      if (r.status == 0) r.status = PageFooter(r.pageLine, r.widthCode);
      return;
    }
    for (const std::string& line : lines) {
      if (r.status == 0) r.status = PrintLine(line, 0);
      ++r.pageLine;
    }
    if (r.separator != 0 && r.status == 0) {
      // Eight dashes per unit of width code: 10 gives 80, 12 gives 96 and 15 gives 120.
      r.status = PrintLine(std::string(static_cast<size_t>(r.widthCode) * 8, '-'), 0);
      ++r.pageLine;
    }
    ++r.entries;
  } catch (...) {
  }
}

}  // namespace lib::print
