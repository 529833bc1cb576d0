// help.h: the help viewer: context help from the record-manager help
// files, shown a page at a time in a framed window with the buttons
// "<Search>", "<Print>" and "<Cancel>"; the search over the whole file and
// the printing of one topic or a chosen set. The file's records, the name
// rules and the window and page drawing are shared with the sign-on
// program's smaller viewer, which has no search and no print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::ui {

using lib::system::ProcStatus;

// A help file record, 83 bytes; key 0 is bytes 1-7 (topic, field, line):
//   BYTES   CONTENT
//   1-5     Topic, left-justified, blank-padded
//   6       FieldNo, one binary byte (0 = the screen as a whole)
//   7       LineNo, one binary byte; 0 marks the header record
//   8-83    Text, one line, blank-padded; in the header record bytes 8-11
//           are binary: text width, lines per page, pages, left column
inline constexpr int16_t kHelpRecordBytes = 83;
inline constexpr int16_t kHelpKeyBytes = 7;
inline constexpr int16_t kHelpTextBytes = 76;
inline constexpr int16_t kHelpMinWidth = 31;  // the library viewer's narrowest window

struct HelpRecord {
  std::string Topic = std::string(5, ' ');
  uint8_t FieldNo = 0;
  uint8_t LineNo = 0;
  std::string Text = std::string(kHelpTextBytes, ' ');
};
// The 83 bytes of a record, and back (a shorter record reads as if padded
// with NULs).
std::string encode_help_record(const HelpRecord& record);
HelpRecord decode_help_record(std::string_view bytes);

// The four numbers of a header record, as the file holds them.
struct HelpHeader {
  int16_t Width = 0;    // text width in columns
  int16_t Lines = 0;    // lines per page: the window's text rows and the page step
  int16_t Pages = 0;    // number of pages
  int16_t LeftCol = 0;  // left column of the text on the screen
};
HelpHeader help_header_of(const HelpRecord& header);
// A width below 31 becomes 31, the left column moving left by the
// difference (the library viewer's rule; the sign-on's keeps the width).
HelpHeader widened_help_header(HelpHeader header);

// The key prefix of a topic and field: the topic padded with blanks (or
// cut) to 5 characters, then the field number as one byte.
std::string help_key_prefix(std::string_view topic, int16_t field);

// The help file a name stands for: given itself, or for "" the product
// help file: CommonDir + "TXFSHL" + field 7 when the common software has
// its own directory, else SystemDir + field 18 + "FSHL" + field 126 (for
// product "UT") or field 7.
std::string help_file_name(std::string_view given);

// The viewer's state, one set per program. The search text lives for the
// program's run; the rest belongs to the topic on screen.
struct HelpViewerState {
  int16_t FileNo = 0;  // the open help file's BtrieveFar slot; 0 none
  std::string FileName;
  HelpRecord Current;   // the record last read
  std::string Prefix;   // help_key_prefix of the topic on screen
  int16_t TopLine = 1;  // the text line in the first row
  HelpHeader Header;    // widened
  int16_t Window = 0;   // the help window's slot; 0 while closed
  std::string SearchText;
  int16_t HitColumn = 0;  // column in the text of a hit to highlight; 0 none
  int16_t HitLine = 0;    // the line of that hit
  // The line of the last hit and the top line it was shown from (a hit
  // on the last page shows that page from its first line): searching
  // again from that top line goes on after the hit, not before it.
  int16_t LastHitLine = 0;
  int16_t LastHitTop = 0;
};
extern HelpViewerState HelpState;

// ShowHelp (topic, field, help file): shows the help of topic and field
// from the help file ("" = the product help file) until the operator
// leaves it. No result: the arguments come back as they were, except that
// a file that cannot be opened or a topic without a header, in a file
// whose name lacks "FSHL", puts the status into field (the exception
// screen learns so that no help was shown). For a name with "FSHL" the
// error box "Help is not available (topic/ field/ status)" is shown
// instead. The help file is open only while ShowHelp runs.
void ShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept;

// A program with a help viewer of its own (the sign-on program's, without
// search and print) installs it here; from then on every ShowHelp of the
// program, from message boxes, lists and the exception screen alike,
// reaches it. nullptr puts the library's viewer back.
using HelpViewer = void (*)(std::string& topic, int16_t& field, std::string& help_file) noexcept;
void SetHelpViewer(HelpViewer viewer) noexcept;

// Reads the header of topic and field from the open help file and opens
// and frames the help window. 0; the read's status (19004 no header);
// -1 when the header's window does not fit the screen.
[[nodiscard]] ProcStatus DrawHelpWin(std::string& topic, int16_t& field) noexcept;
// The search dialog over the whole open help file. On a hit topic and
// field become the found record's, and the viewer's top line and hit are
// set. 0 after a hit, a cancel or "Match Not Found"; else the status of
// the read that failed.
[[nodiscard]] ProcStatus HelpSearch(std::string& topic, int16_t& field) noexcept;
// Prints topic and field on the selected printer (draft, 80 columns,
// 6 lines per inch), in pages of at most 60 lines after the heading.
// 0; the printer's or PrintLine's status (-1 the operator stopped); the
// status of the header's read.
[[nodiscard]] ProcStatus PrintHelpTopic(std::string& topic, int16_t& field) noexcept;
// Lets the operator mark topics of the open help file in a list and
// prints each marked one. 0; the list's result when the operator left it
// (-1 Esc); the first failing print's status.
[[nodiscard]] ProcStatus PrintHelpTopics(std::string& topic, int16_t& field) noexcept;

// ---- shared with the sign-on program's viewer ----

// Opens the help file read-only through BtrieveFar (the name followed by
// one blank, key number 0). 0 with file_no, or BtrieveFar's status.
[[nodiscard]] ProcStatus open_help_file(const std::string& name, int16_t& file_no) noexcept;
void close_help_file(int16_t& file_no) noexcept;
// One read by key 0 (op 5 get equal, 6 next, 8 greater, 12 first) into
// record; key is the 7-byte key buffer. A record longer than 83 bytes
// counts as a failure (19022).
[[nodiscard]] ProcStatus read_help_record(int16_t op, int16_t file_no, std::string& key,
                                          HelpRecord& record) noexcept;
// The header of prefix (get equal on line 0), unwidened.
[[nodiscard]] ProcStatus read_help_header(int16_t file_no, const std::string& prefix,
                                          HelpHeader& header) noexcept;
// Opens the help window in colour class 4, titled "HELP": rows 3 to
// lines + 6 with the rule and the three buttons (buttons true), or rows
// 3 to lines + 4 without them; the scroll column for a topic of more than
// one page. 0 with window, -1 (nothing opened) when it does not fit.
[[nodiscard]] ProcStatus open_help_window(const HelpHeader& header, bool buttons,
                                          int16_t& window) noexcept;
// A search hit to highlight on the page: the text at line, column.
struct HelpHit {
  int16_t Line = 0;
  int16_t Column = 0;  // 0 none
  std::string Text;
};
// Draws the page of prefix from top_line in the open window: the text
// rows in colour class 8 (blank from the first line of another topic or
// field, or the first failed read, on), the hit in class 7, and the
// scroll marks. The last record read goes into last.
void draw_help_page(int16_t file_no, const std::string& prefix, const HelpHeader& header,
                    int16_t top_line, const HelpHit& hit, HelpRecord& last) noexcept;
// The top line after a moving key (scan code: Up 72, Down 80, PgUp 73,
// PgDn 81, Home 71, End 79); any other key leaves it. It never passes the
// first line of the last page.
int16_t help_top_line_after(int16_t scan, int16_t top_line, const HelpHeader& header) noexcept;
// The failure report of ShowHelp: the error box for a name with "FSHL",
// else status into field.
void report_help_failure(const std::string& name, std::string_view topic, int16_t& field,
                         ProcStatus status) noexcept;

}  // namespace lib::ui
