// report_viewer.cpp: the report viewer: the view file built from a report
// (BuildViewFile), the pager with its horizontal window (ViewFile), the
// F7 print through the print layer, and the beep at the report's ends
// (FlushKeysBeep).
//
// View file record n (from 1), width + 2 bytes:
//   OFFSET  SIZE   CONTENT
//   0       2      length of the text, 16-bit unsigned, low byte first
//   2       width  the text: report line n padded with blanks or cut
// Record N + 1 holds "* * End of Report * *" (length 21).
#include "lib/ui/report_viewer.h"

#include <algorithm>

#include "lib/data/dos_file_registry.h"
#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/memory/byte_layout.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;
namespace {

namespace sys = lib::system;
namespace dos = platform::dos;
using lib::data::OpenCloseDOSFile;

constexpr const char* kBuildTrace = "TXUIVIEW";
constexpr const char* kViewTrace = "TXUIVIEW(ViewFile)";
constexpr const char* kEndMarker = "* * End of Report * *";
constexpr int16_t kMaxWidth = 160;
constexpr int16_t kReportBuffer = 2048;
constexpr int16_t kViewMode = 0x4304;  // random, read and write, deny none
constexpr int kFlushedKeys = 18;

std::string record_bytes(std::string_view text, int16_t width, uint16_t length) {
  std::string rec(static_cast<size_t>(width) + 2, ' ');
  platform::memory::put_u16_le(rec, 0, length);
  rec.replace(2, std::min(text.size(), static_cast<size_t>(width)),
              text.substr(0, static_cast<size_t>(width)));
  return rec;
}

int open_registered(std::string name, int16_t mode, int16_t rec_len, int16_t flags,
                    int16_t& file_no) {
  return OpenCloseDOSFile(lib::data::kDOSOpen, file_no, name, mode, rec_len, flags);
}
void close_registered(int16_t& file_no, bool delete_it) {
  std::string name;
  int16_t mode = 0;
  int16_t rec_len = 0;
  (void)OpenCloseDOSFile(delete_it ? lib::data::kDOSCloseDelete : lib::data::kDOSClose, file_no,
                         name, mode, rec_len, 0);
}

// The view state of one ViewFile call.
struct Viewer {
  int16_t view_no = 0;
  int16_t width = 80;
  int32_t count = 0;   // N + 2: the record after the end marker
  int32_t first = 1;   // first record on the screen
  int16_t column = 1;  // first column of the horizontal window
  int page = 22;       // ScreenRows - 3
  int32_t end_marker() const { return count - 1; }
  int32_t last_shown() const { return std::min<int32_t>(first + page - 1, end_marker()); }
};

// The text of a record; its length word is kept within the record.
int read_record(const Viewer& v, int32_t n, std::string& text) {
  std::string rec;
  const int rc = dos::read_at(v.view_no, n, static_cast<size_t>(v.width) + 2, rec);
  if (rc != 0) return rc;
  const size_t length =
      std::min<size_t>(platform::memory::get_u16_le(rec, 0), static_cast<size_t>(v.width));
  text = rec.substr(2, length);
  return 0;
}

int show_page(const Viewer& v) {
  const int16_t rows = ScreenBlock.ScreenRows;
  for (int i = 0; i < v.page && i + 2 <= rows - 2; ++i) {
    const int32_t n = v.first + i;
    std::string line;
    if (n <= v.end_marker()) {
      std::string text;
      const int rc = read_record(v, n, text);
      if (rc != 0) return rc;
      if (!text.empty() && text[0] == '\f') {
        line = std::string(36, '-') + " (Page) " + std::string(36, '-');
      } else if (static_cast<size_t>(v.column) <= text.size()) {
        line = text.substr(static_cast<size_t>(v.column - 1), 80);
      }
    }
    PrintField(static_cast<int16_t>(i + 2), 1, 80, 1, 0, "", line);
  }
  return 0;
}

void set_viewer_keys(int16_t width) {
  SetHotKey("\x1b", kEsc, "Esc=Cancel");
  SetHotKey(extended_key(kHome), kHome, "Home");
  SetHotKey(extended_key(kEnd), kEnd, "End");
  SetHotKey(extended_key(kPgUp), kPgUp, "PgUp");
  SetHotKey(extended_key(kPgDn), kPgDn, "PgDn");
  SetHotKey(extended_key(kUp), kUp, "\x18\x19");
  SetHotKey(extended_key(kDown), kDown, "");
  if (width > 80) {
    SetHotKey(extended_key(kLeft), kLeft, "\x1b\x1a");
    SetHotKey(extended_key(kRight), kRight, "");
  }
  SetHotKey(extended_key(kF7), kF7, "Print");
}

// F7: the records up to the end marker to the selected printer.
void print_report(const Viewer& v) {
  int16_t window = 0;
  WindowOp(window, 4, 9, 11, 25, 55, "");
  PrintField(10, 26, 29, 7, 1, "", " PRINTING REPORT");
  std::string mode = "D";
  int16_t width_code = 15;
  if (v.width <= 80) width_code = 10;
  if (v.width == 96 && sys::GetSysField(108) == "W") width_code = 12;
  int16_t lpi = 6;
  std::string device;
  int16_t action = 0;
  int rc = lib::print::SetPrinter(mode, width_code, lpi, device, action);
  for (int32_t n = 1; rc == 0 && n < v.end_marker(); ++n) {
    std::string text;
    rc = read_record(v, n, text);
    if (rc == 0) rc = lib::print::PrintLine(text, 0);
  }
  action = 1;
  (void)lib::print::SetPrinter(mode, width_code, lpi, device, action);
  WindowOp(window, 4, 9, 11, 25, 55, "");
}

// One key of the pager; false when the viewer ends.
bool act(Viewer& v, int16_t key, int& rc) {
  const int32_t before = v.first;
  const int16_t column = v.column;
  switch (key) {
    case kEsc:
      return false;
    case kHome:
      v.first = 1;
      break;
    case kEnd:
      v.first = std::max<int32_t>(1, v.end_marker() - v.page + 1);
      break;
    case kUp:
      if (v.first == 1)
        FlushKeysBeep();
      else
        --v.first;
      break;
    case kDown:
      if (v.last_shown() == v.end_marker())
        FlushKeysBeep();
      else
        ++v.first;
      break;
    case kPgUp:
      if (v.first == 1)
        FlushKeysBeep();
      else
        v.first = std::max<int32_t>(1, v.first - v.page);
      break;
    case kPgDn:
      if (v.last_shown() == v.end_marker())
        FlushKeysBeep();
      else
        v.first += v.page;
      break;
    case kRight:
      if (v.column == v.width - 79)
        FlushKeysBeep();
      else
        v.column = static_cast<int16_t>(v.width - 79);
      break;
    case kLeft:
      if (v.column == 1)
        FlushKeysBeep();
      else
        v.column = 1;
      break;
    case kF7:
      print_report(v);
      break;
    default:
      return true;
  }
  if (key == kHome || key == kEnd || v.first != before || v.column != column) rc = show_page(v);
  return rc == 0;
}

}  // namespace

void FlushKeysBeep() noexcept {
  for (int i = 0; i < kFlushedKeys && !platform::keyboard::read_key().empty(); ++i) {
  }
  beep();
}

ProcStatus BuildViewFile(const std::string& report, const std::string& viewFile, int16_t width,
                         int16_t& reportFileNo, int16_t& viewFileNo,
                         int32_t& recordCount) noexcept {
  int rc = 0;
  try {
    width = std::clamp<int16_t>(width, 1, kMaxWidth);
    recordCount = 0;
    rc = open_registered(report, dos::kModeInput, kReportBuffer, lib::data::kDOSMustExist,
                         reportFileNo);
    if (rc != 0) {
      ErrorBox("Cannot Open View File, ERR = " + sys::NumText(rc));
      return sys::TraceError(rc, __LINE__, kBuildTrace);
    }
    // A view file left by an earlier call is started afresh.
    if (dos::file_exists(viewFile)) (void)dos::delete_file(viewFile);
    rc = open_registered(viewFile, kViewMode, static_cast<int16_t>(width + 2), 0, viewFileNo);
    recordCount = 1;
    while (rc == 0 && !dos::at_end(reportFileNo)) {
      std::string line;
      rc = dos::line_input(reportFileNo, line);
      // A carriage return ends a line as LINE INPUT ended it: the report
      // writer's footer ends in a form feed and a carriage return alone, and
      // the next page's first heading line follows it.
      for (size_t start = 0; rc == 0;) {
        const size_t cr = line.find('\r', start);
        const std::string_view part = std::string_view(line).substr(
            start, cr == std::string::npos ? std::string::npos : cr - start);
        rc = dos::write_at(viewFileNo, recordCount,
                           record_bytes(part, width, static_cast<uint16_t>(width)));
        if (rc == 0) ++recordCount;
        if (cr == std::string::npos) break;
        start = cr + 1;
      }
    }
    if (rc == 0) rc = dos::write_at(viewFileNo, recordCount, record_bytes(kEndMarker, width, 21));
    if (rc == 0) ++recordCount;
    if (rc == sys::kDiskFull) {
      ErrorBox("Insufficient disk space to view complete file.");
    } else if (rc != 0) {
      ErrorBox(std::string(kBuildTrace) + ": Error creating viewfile:|" + viewFile +
               ", ERR = " + sys::NumText(rc));
    }
  } catch (...) {
    rc = sys::kOutOfMemory;
  }
  return rc == 0 ? 0 : sys::TraceError(rc, __LINE__, kBuildTrace);
}

void ViewFile(const std::string& report, const std::string& viewFile, int16_t width, int16_t mode,
              const std::string& title) noexcept {
  try {
    HotKeySet saved;
    SaveHotKeys(saved, 1);
    set_viewer_keys(width);
    if (width > kMaxWidth) width = kMaxWidth;
    if (mode == 2) mode = 1;
    if (mode != 1) mode = 0;
    Viewer v;
    v.width = std::clamp<int16_t>(width, 1, kMaxWidth);
    v.page = ScreenBlock.ScreenRows - 3;
    ShowMessage("Loading View File");
    int16_t report_no = 0;
    int rc = BuildViewFile(report, viewFile, v.width, report_no, v.view_no, v.count);
    int16_t window = 0;
    WindowOp(window, 1, 1, ScreenBlock.ScreenRows, 1, 80, "");
    ClearScreenTitle(title);
    const bool built = rc == 0;
    if (built) {
      ShowKeyLine();
      rc = show_page(v);
    }
    while (rc == 0) {
      int16_t key = 0;
      (void)FieldInput(ScreenBlock.ScreenRows, 79, 1, 4, 2, "", key);
      if (!act(v, key, rc)) break;
    }
    if (built && rc != 0) (void)sys::TraceError(rc, __LINE__, kViewTrace);  // a read while paging
    if (report_no != 0) close_registered(report_no, false);
    WindowOp(window, 1, 1, ScreenBlock.ScreenRows, 1, 80, "");
    RestoreHotKeys(saved);
    if (v.view_no != 0) close_registered(v.view_no, mode == 0);
  } catch (...) {
  }
}

}  // namespace lib::ui
