// help_print.cpp: the viewer's Print button: PrintHelpTopic prints one
// topic and field of the open help file on the selected printer, in pages
// of at most 60 lines with the heading repeated; PrintHelpTopics lets the
// operator mark topics in a list and prints each. The printer is
// lib/print's, the list code_list.h's and select_list.h's.
#include "lib/data/btrieve_far.h"
#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/code_list.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/select_list.h"

namespace lib::ui {

namespace {

namespace sys = lib::system;
using lib::data::kBtrEndOfFile;
using lib::data::kBtrKeyNotFound;
using lib::print::PrintLine;

constexpr int kPageLines = 60;  // a page takes this many lines before the next form feed
constexpr int16_t kPrintLineMode = 0;
constexpr int16_t kPrintAsIs = 1;

// The heading of a page; the third line tells a page that carries on.
ProcStatus print_heading(const std::string& topic, int16_t field, int16_t width, bool continued,
                         int& lines) {
  std::string screen = topic.substr(0, 5);
  screen.resize(5, ' ');
  std::string third = "Help Screen:  " + screen;
  if (continued) third += "   --- Continued ---";
  const std::string heading[] = {sys::CenterText(sys::ProductTitle() + " Help", width),
                                 std::string(static_cast<size_t>(width), '='), third};
  ProcStatus rc = 0;
  for (const std::string& line : heading) {
    if (rc == 0) rc = PrintLine(line, kPrintLineMode);
  }
  if (rc == 0 && field != 0) rc = PrintLine("Help Field:   " + sys::NumText(field), kPrintLineMode);
  if (rc == 0) rc = PrintLine("", kPrintLineMode);
  lines = field != 0 ? 5 : 4;
  return rc;
}

// The text lines of the topic after its header, until another topic or
// field, the end of the file or a failure; 0 at a normal end.
ProcStatus print_lines(const std::string& topic, int16_t field, int16_t width) {
  const std::string prefix = help_key_prefix(topic, field);
  std::string key = prefix + '\0';
  HelpRecord record;
  ProcStatus rc = read_help_record(5, HelpState.FileNo, key, record);
  int lines = 0;
  if (rc == 0) rc = print_heading(topic, field, width, false, lines);
  while (rc == 0) {
    rc = read_help_record(6, HelpState.FileNo, key, record);
    if (rc != 0 || record.Topic + static_cast<char>(record.FieldNo) != prefix) break;
    if (lines > kPageLines) {
      rc = PrintLine("\f", kPrintAsIs);
      if (rc == 0) rc = print_heading(topic, field, width, true, lines);
      if (rc != 0) break;
    }
    rc = PrintLine(record.Text, kPrintLineMode);
    ++lines;
  }
  return rc == kBtrEndOfFile || rc == kBtrKeyNotFound ? 0 : rc;
}

ProcStatus close_printer() {
  std::string mode = "D", device;
  int16_t width_code = 10, lpi = 6, action = 1;
  return lib::print::SetPrinter(mode, width_code, lpi, device, action);
}

// The item of a header record: " " + its key, and the topic, with the
// field for a further header of the same topic.
ProcStatus add_topic_item(const HelpRecord& r, const std::string& last_topic, int16_t table) {
  std::string code = " " + encode_help_record(r).substr(0, kHelpKeyBytes);
  std::string mark = " ";
  std::string desc = "Help for Screen: " + r.Topic;
  if (r.Topic == last_topic) desc += " Field: " + sys::NumText(static_cast<int>(r.FieldNo));
  int16_t n = 0;
  int16_t t = table;
  return SetCodeList(kCLAppend, code, mark, desc, n, t);
}

// Every header of the file into the list: from each header the read
// jumps past the lines of its topic and field (line byte 255).
ProcStatus build_topic_list(int16_t table) {
  std::string key(kHelpKeyBytes, '\0');
  HelpRecord record;
  std::string last_topic;
  ProcStatus rc = read_help_record(12, HelpState.FileNo, key, record);
  while (rc == 0) {
    if (record.LineNo == 0) {
      rc = add_topic_item(record, last_topic, table);
      if (rc != 0) return rc;
      last_topic = record.Topic;
    }
    key = encode_help_record(record).substr(0, kHelpKeyBytes);
    key[6] = '\xFF';
    rc = read_help_record(8, HelpState.FileNo, key, record);
  }
  return rc == kBtrEndOfFile ? 0 : rc;
}

// Prints every marked item of the list in order; the first failure ends it.
ProcStatus print_marked(int16_t table) {
  std::string code, mark, desc;
  int16_t n = 0, t = table;
  if (SetCodeList(kCLMarkedCount, code, mark, desc, n, t) != 0) return 0;
  const int16_t marked = n;
  ProcStatus rc = 0;
  int16_t printed = 0;
  for (int16_t i = 1; printed < marked && rc == 0; ++i) {
    n = i;
    if (SetCodeList(kCLGet, code, mark, desc, n, t) != 0) break;
    if (mark != std::string(1, kMarkOn)) continue;
    std::string topic = code.substr(1, 5);
    int16_t field = static_cast<uint8_t>(code[6]);
    rc = PrintHelpTopic(topic, field);
    ++printed;
  }
  return rc;
}

}  // namespace

ProcStatus PrintHelpTopic(std::string& topic, int16_t& field) noexcept {
  try {
    ShowMessage("\x1bPrinting");
    std::string mode = "D", device;
    int16_t width_code = 10, lpi = 6, action = 0;
    ProcStatus rc = lib::print::SetPrinter(mode, width_code, lpi, device, action);
    // A printer that did not open, or a job the close could not deliver,
    // has said so on the message line, which the key line's redraw would
    // wipe before the operator could read it.
    bool told = rc != 0;
    if (rc == 0) {
      HelpHeader header;
      rc = read_help_header(HelpState.FileNo, help_key_prefix(topic, field), header);
      if (rc == 0) rc = print_lines(topic, field, widened_help_header(header).Width);
      if (rc == 0) rc = PrintLine("\f", kPrintAsIs);
      const ProcStatus closed = close_printer();
      told = closed != 0;
      if (rc == 0) rc = closed;
    }
    if (!told) ShowKeyLine();
    return rc;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

ProcStatus PrintHelpTopics(std::string& topic, int16_t& field) noexcept {
  (void)topic;
  (void)field;
  try {
    ShowMessage("Please Wait...");
    std::string code, mark, desc;
    int16_t n = 10, table = 0;
    ProcStatus rc = SetCodeList(kCLCreateMemory, code, mark, desc, n, table);
    if (rc != 0) return rc;
    rc = build_topic_list(table);
    if (rc == 0) rc = SetCodeList(kCLEndBuild, code, mark, desc, n, table);
    if (rc == 0) {
      const HelpHeader& h = HelpState.Header;
      SelectListSpec spec;
      spec.Table = table;
      spec.Style = 2;
      spec.AcceptEmpty = -1;
      spec.HelpTopic = "NOHLP";
      spec.Top = 3;
      spec.Left = static_cast<int16_t>(h.LeftCol - 1);
      spec.Rows = h.Lines;
      spec.DescWidth = static_cast<int16_t>(h.Width - 2);
      std::string chosen;
      rc = SelectList(chosen, spec, "Select Topic(s) to Print", "", "");
      if (rc == 0) rc = print_marked(table);
    }
    (void)SetCodeList(kCLFree, code, mark, desc, n, table);
    return rc;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

}  // namespace lib::ui
