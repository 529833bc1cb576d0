// screen_kernel.cpp: the screen start (display kind, rows, colour tables),
// the drawing primitives every module uses, the title bar, the message
// line and its status area, and saving a screen region. The field printer
// is in print_field.cpp, the context line in context_line.cpp; the cells
// themselves belong to platform/video.
#include <cstdlib>

#include "lib/system/control_record.h"
#include "lib/system/make_dir.h"
#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/print_dialogs.h"
#include "lib/ui/screen.h"
#include "lib/ui/test_trace.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"

namespace lib::ui {

// Holds the current colours, the colour table and the row count, and writes text as pairs of a
// character byte and an attribute byte into the cell array of platform/video. InitScreen comes
// first: it fills the colour table and ScreenRows, which the colour classes and the message line
// depend on. A colour pair once set stays in kernel and is turned into an attribute when put_text
// draws. ShowMessage and ShowStatus share the row above the bottom one and the width in
// status_width, and both flush so that their text shows at once.
ScreenBlockRecord ScreenBlock;

namespace {
std::string keyboard_wait_key() noexcept {
  return platform::keyboard::wait_key();
}
void video_beep() noexcept {
  platform::video::beep();
}
void video_suspend() noexcept {
  platform::video::suspend();
}
void video_resume() noexcept {
  platform::video::resume();
}
}  // namespace

// wait_key and beep below go through this table, so replacing an entry redirects the callers of
// those two functions without changing them.
UiHost ui_host = {keyboard_wait_key, video_beep};

namespace {

namespace video = platform::video;
using lib::system::GetSysField;
using lib::system::TrimRight;

struct KernelState {
  int16_t screen_type = 0;
  // Width of the status area last drawn. ShowStatus does not go below it, so a short text covers a
  // longer one before it; a new message sets it back to 0.
  int16_t status_width = 0;
  int16_t foreground = 7;
  int16_t background = 0;
};
KernelState kernel;

using Table = std::array<ColourEntry, kColourClasses>;

// Colour displays (ScreenType 3 and above), classes 0 to 17.
constexpr Table kColourTable = {{{0, 3},
                                 {0, 7},
                                 {11, 1},
                                 {15, 4},
                                 {0, 3},
                                 {14, 4},
                                 {0, 0},
                                 {1, 7},
                                 {11, 1},
                                 {7, 1},
                                 {14, 1},
                                 {8, 1},
                                 {1, 7},
                                 {14, 7},
                                 {8, 7},
                                 {8, 3},
                                 {14, 3},
                                 {14, 3}}};
// Monochrome displays; black-and-white differs in classes 2, 13 and 17.
constexpr Table kMonoTable = {{{0, 7},
                               {7, 0},
                               {1, 0},
                               {0, 7},
                               {10, 0},
                               {0, 7},
                               {0, 0},
                               {10, 0},
                               {10, 0},
                               {0, 7},
                               {15, 7},
                               {8, 7},
                               {7, 0},
                               {15, 7},
                               {8, 7},
                               {7, 0},
                               {15, 0},
                               {9, 0}}};

void fill_colour_table(int16_t type) noexcept {
  if (type >= 3) {
    ScreenBlock.ColourTable = kColourTable;
    return;
  }
  ScreenBlock.ColourTable = kMonoTable;
  if (type == 2) {
    ScreenBlock.ColourTable[2] = {7, 1};
    ScreenBlock.ColourTable[13] = {15, 0};
    ScreenBlock.ColourTable[17] = {7, 0};
  }
}

// The digit in character 4 of field 2, 0 when there is none.
int16_t field2_type(const std::string& field2) noexcept {
  // Character 4 is index 3: "ABC2" gives 2 and "ABC" gives 0. The digits 0, 8 and 9 are returned
  // too, but InitScreen takes them as no choice and detects the display.
  if (field2.size() < 4) return 0;
  char c = field2[3];
  return (c >= '0' && c <= '9') ? static_cast<int16_t>(c - '0') : int16_t{0};
}

// The test trace takes messages at levels that are neither 0 nor 1 nor a
// multiple of 10, when they contain the filter.
bool traced(std::string_view message) noexcept {
  // Level 2045 can pass, 2040 cannot. An empty filter is found in any text, so it lets each
  // message through at such a level.
  int16_t level = lib::system::TraceBlock.TraceLevel;
  if (level == 0 || level == 1 || level % 10 == 0) return false;
  return message.find(test_filter()) != std::string_view::npos;
}

// Passes a view, which picks the ShowMessage overload that works on a copy; the Esc mark is then
// stripped from the copy and not from the sender's text.
void message_hook(std::string_view text) {
  ShowMessage(text);
}

}  // namespace

int16_t ScreenType() noexcept {
  return kernel.screen_type;
}

// Settles the display type first, since the colour table and the row count follow from it. When
// the video screen cannot start, the process ends with exit code 1, so callers have no failure
// value to test.
int16_t InitScreen() noexcept {
  if (video::start() != 0) std::exit(1);
  std::string field2 = GetSysField(2);
  int16_t t = field2_type(field2);
  if (t < 1 || t > 7) t = lib::system::DetectScreenType();
  // Types above 3 count as 3 unless character 5 of the field is "X", which brings the detected
  // type back. "ABC5" gives type 3 and 25 rows; "ABC5X" on a display detected as 5 gives type 5
  // and the rows that ScreenRowsIoctl reports, within the limits below.
  if (t > 3) t = 3;
  int16_t rows = 25;
  if (t == 3) {
    if (field2.size() >= 5 && field2[4] == 'X') {
      t = lib::system::DetectScreenType();
      if (t == 5 || t == 7) rows = lib::system::ScreenRowsIoctl();
    }
    // The argument is 3 and not t, because the second detection may have changed t; the colour
    // table stays in use whatever it returned.
    fill_colour_table(3);
  } else {
    fill_colour_table(t);
  }
  // ScreenRows stays within the rows the video screen can have, so the
  // message and key-help lines are always on it.
  if (rows < 25) rows = 25;
  if (rows > video::kMaxRows) rows = video::kMaxRows;
  ScreenBlock.ScreenRows = rows;
  if (video::rows() != rows) video::set_rows(rows);
  test_filter().clear();
  // TESTFILT is looked up only if the trace level is already set at this point; otherwise the
  // filter is left empty.
  if (lib::system::TraceBlock.TraceLevel != 0) {
    const char* filter = std::getenv("TESTFILT");
    if (filter != nullptr) test_filter() = filter;
  }
  kernel.status_width = 0;
  kernel.screen_type = t;
  // Installed after ScreenRows is set, because message_hook leads to ShowMessage, which finds its
  // row from it.
  lib::system::SetMessageHook(message_hook);
  lib::system::SetDialogHooks(ErrorBox, AskYN);
  InstallPrintDialogs();
  // A program run from here gets the terminal and gives it back repainted.
  platform::dos::set_terminal_hand_over(video_suspend, video_resume);
  return t;
}

// ------------------------------------------------------------ drawing

void set_colour(int16_t foreground, int16_t background) noexcept {
  kernel.foreground = foreground;
  kernel.background = background;
}

void set_colour_class(int16_t colour_class) noexcept {
  // A class outside the table falls back to class 0, so the index below stays in range.
  if (colour_class < 0 || colour_class >= kColourClasses) colour_class = 0;
  const ColourEntry& e = ScreenBlock.ColourTable[static_cast<size_t>(colour_class)];
  set_colour(e.Foreground, e.Background);
}

// Packs the pair into a text-mode attribute: foreground in bits 0 to 3, background in bits 4 to 6,
// and bit 7 from the 16 in the foreground. 15 on 4 gives 0x4F, 31 on 4 gives 0xCF. Higher bits are
// dropped.
uint8_t current_attribute() noexcept {
  unsigned fg = static_cast<uint16_t>(kernel.foreground);
  unsigned bg = static_cast<uint16_t>(kernel.background);
  unsigned attr = (fg & 15u) | ((bg & 7u) << 4) | ((fg & 16u) != 0 ? 0x80u : 0u);
  return static_cast<uint8_t>(attr);
}

// Rows and columns count from 1, and a start off the screen draws nothing. Text longer than the
// rest of its row runs on into the next one, as the cells are one array; only the end of that
// array stops it. Neither the cursor nor the display is updated here.
void put_text(int row, int column, std::string_view text) noexcept {
  int rows = video::rows();
  if (row < 1 || row > rows || column < 1 || column > video::kCols) return;
  uint8_t* cells = video::cells();
  size_t end = video::cells_size();
  // Two bytes a cell: with 80 columns, row 2 column 3 starts at 160 + 4 = 164.
  size_t off =
      static_cast<size_t>(row - 1) * video::kCols * 2 + static_cast<size_t>(column - 1) * 2;
  uint8_t attr = current_attribute();
  for (char ch : text) {
    if (off + 2 > end) break;
    cells[off] = static_cast<uint8_t>(ch);
    cells[off + 1] = attr;
    off += 2;
  }
}

// Returns the characters without their attributes. The result is shorter than length when the cell
// array ends first, and empty for a bad start or a length of 0 or less.
std::string read_cells(int row, int column, int length) noexcept {
  std::string out;
  if (row < 1 || row > video::rows() || column < 1) return out;
  const uint8_t* cells = video::cells();
  size_t end = video::cells_size();
  size_t off =
      static_cast<size_t>(row - 1) * video::kCols * 2 + static_cast<size_t>(column - 1) * 2;
  for (int i = 0; i < length && off + 2 <= end; ++i, off += 2) {
    out.push_back(static_cast<char>(cells[off]));
  }
  return out;
}

void place_cursor(int row, int column, bool visible) noexcept {
  video::set_cursor(row, column);
  video::set_cursor_visible(visible);
}

void beep() noexcept {
  ui_host.beep();
}

std::string wait_key() noexcept {
  return ui_host.wait_key();
}

// ------------------------------------------------------- title bar

std::string TitleBarText(std::string& title) noexcept {
  // The trimmed title goes back to the caller as well.
  title = TrimRight(title);
  std::string product = TrimRight(lib::system::ProductTitle());
  std::string separator;
  if (!title.empty() && !product.empty()) separator = std::string(" \xC4\xC4 ");
  std::string text = " " + product + separator + title + " ";
  // At most 78 characters leave at least one shade character at each end. A text of 20 starts at
  // offset 30; one of 21 starts at 29 and has the spare shade on its right.
  if (text.size() > 78) text.resize(78);
  std::string bar(80, '\xB1');
  bar.replace((80 - text.size()) / 2, text.size(), text);
  return bar;
}

void ClearScreenTitle(std::string& title) noexcept {
  set_colour_class(1);
  uint8_t* cells = video::cells();
  uint8_t attr = current_attribute();
  for (size_t i = 0; i + 1 < video::cells_size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = attr;
  }
  video::set_cursor(1, 1);
  // Only the "X" path of InitScreen can leave type 7 here, since a 7 from the control field is
  // folded to 3.
  if (kernel.screen_type == 7) lib::system::SetBorderColour(1);
  std::string bar = TitleBarText(title);
  PrintField(1, 1, 80, 4, 0, "", bar);
}

void ClearScreenTitle(std::string_view title) noexcept {
  std::string copy(title);
  ClearScreenTitle(copy);
}

// ----------------------------------------------------- message line

void ShowMessage(std::string& message) noexcept {
  kernel.status_width = 0;
  std::string key_text;
  // A leading Esc character is a mark and not text: it is removed from the caller's string and
  // puts the cancel hint on the bottom row.
  if (!message.empty() && message[0] == '\x1b') {
    key_text = " Esc=Cancel";
    message.erase(0, 1);
  }
  int16_t rows = ScreenBlock.ScreenRows;
  PrintField(rows - 1, 2, 78, 7, 0, "", lib::system::UpperAscii(message));
  PrintField(rows, 1, 80, 0, 6, "", key_text);
  place_cursor(1, 2, false);
  video::flush();  // a long step may follow: the message shows before it
  if (traced(message)) TestTrace("DM", message);
}

void ShowMessage(std::string_view message) noexcept {
  std::string copy(message);
  ShowMessage(copy);
}

void ShowStatus(std::string_view text) noexcept {
  // One more than the text, for the space put in front: "ABC" gives width 4 and starts at column
  // 76, so the area ends at column 79. Cutting at 200 first keeps a very long text from
  // overflowing int16_t; the limit of 78 then applies.
  int16_t w = static_cast<int16_t>(text.size() > 200 ? 200 : text.size() + 1);
  if (w < kernel.status_width) w = kernel.status_width;
  if (w > 78) w = 78;
  std::string shown = " " + std::string(text);
  PrintField(ScreenBlock.ScreenRows - 1, static_cast<int16_t>(80 - w), w, 1, 0, "", shown);
  place_cursor(1, 2, false);
  kernel.status_width = w;
  video::flush();
  if (traced(text)) TestTrace("DS", text);
}

void SaveScreenRegion(int16_t top, int16_t left, int16_t bottom, int16_t right,
                      std::string& buffer) noexcept {
  long cells = static_cast<long>(right - left + 1) * (bottom - top + 1);
  // Two bytes a cell and 4 more: 10 columns by 3 rows give 64 bytes. The buffer has its full size
  // before SaveScreenRect gets it, and its old contents are lost.
  buffer.assign(cells > 0 ? static_cast<size_t>(cells) * 2 + 4 : 4, '\0');
  lib::system::SaveScreenRect(top, left, bottom, right, buffer);
}

}  // namespace lib::ui
