// help_view.cpp: the help viewer on screen (trace name "TXUIPHLP"):
// ShowHelp with its keys and buttons, DrawHelpWin, and the window and
// page drawing that the sign-on program's viewer shares. The search is
// help_search.cpp's, the printing help_print.cpp's, the file help_file.cpp's.
#include <algorithm>
#include <array>

#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

HelpViewerState HelpState;

namespace {

namespace sys = lib::system;

// The viewer a program installed in place of this one (SetHelpViewer).
HelpViewer program_viewer = nullptr;

constexpr char kBar = '\xB3';        // "│"
constexpr char kUpMark = '\x1E';     // upward triangle: lines above
constexpr char kDownMark = '\x1F';   // downward triangle: lines below
constexpr char kRule = '\xC4';       // "─"
constexpr int16_t kTopRow = 3;       // the window's frame
constexpr int16_t kMaxLineNo = 255;  // line numbers are one byte

struct Button {
  const char* label;
  int16_t column;
};

// The buttons on row lines + 5, in the ring Search, Print, Cancel.
std::array<Button, 3> buttons_of(const HelpHeader& h) {
  return {Button{"<Search>", static_cast<int16_t>(h.LeftCol + 2)},
          Button{"<Print>", static_cast<int16_t>(h.LeftCol + h.Width / 2 - 3)},
          Button{"<Cancel>", static_cast<int16_t>(h.LeftCol + h.Width - 10)}};
}

void show_button(const HelpHeader& h, int index, int16_t colour_class) {
  if (index < 1 || index > 3) return;
  const Button b = buttons_of(h)[static_cast<size_t>(index - 1)];
  const std::string label = b.label;
  PrintField(static_cast<int16_t>(h.Lines + 5), b.column, static_cast<int16_t>(label.size()),
             colour_class, 0, "", label);
}

void put_cell(int16_t row, int16_t column, char c) {
  PrintField(row, column, 1, 4, 0, "", std::string(1, c));
}

// The hot keys of the viewer: the moving keys unless the topic has one
// page, Tab and Esc always.
void define_viewer_keys(const HelpHeader& h) {
  HotKeySet none;
  SaveHotKeys(none, 1);
  if (h.Pages != 1) {
    SetHotKey(extended_key(kUp), kUp, "\x18");
    SetHotKey(extended_key(kDown), kDown, "\x19");
    SetHotKey(extended_key(kLeft), kLeft, "\x1B");
    SetHotKey(extended_key(kRight), kRight, "\x1A");
    SetHotKey(extended_key(kPgUp), kPgUp, "PgUp");
    SetHotKey(extended_key(kPgDn), kPgDn, "PgDn");
    SetHotKey(extended_key(kHome), kHome, "Home");
    SetHotKey(extended_key(kEnd), kEnd, "End");
  }
  SetHotKey("\t", kTab, "");
  SetHotKey("\x1b", kEsc, "Esc=Cancel");
  ShowKeyLine();
}

HelpHit pending_hit() {
  HelpHit hit;
  if (HelpState.HitColumn > 0) {
    hit.Line = HelpState.HitLine;
    hit.Column = HelpState.HitColumn;
    hit.Text = HelpState.SearchText;
  }
  return hit;
}

void draw_page() {
  draw_help_page(HelpState.FileNo, HelpState.Prefix, HelpState.Header, HelpState.TopLine,
                 pending_hit(), HelpState.Current);
  HelpState.HitColumn = 0;
  HelpState.HitLine = 0;
}

void close_window() {
  if (HelpState.Window != 0) WindowOp(HelpState.Window, 0, 0, 0, 0, 0, "");
}

// Print: the chosen set for a help file named with "PH" + field 7, else
// the topic on screen.
void print_button(std::string& topic, int16_t& field) {
  if (HelpState.FileName.find("PH" + sys::GetSysField(7)) != std::string::npos) {
    (void)PrintHelpTopics(topic, field);
  } else {
    (void)PrintHelpTopic(topic, field);
  }
}

enum class Leave { kNo, kOk, kFailed };

// Search: the window closes for the dialog and opens again on the topic
// the search left. A topic found without a header of its own cannot be
// shown: the viewer then leaves with that status.
Leave search_button(std::string& topic, int16_t& field, ProcStatus& failure) {
  close_window();
  (void)HelpSearch(topic, field);
  const ProcStatus rc = DrawHelpWin(topic, field);
  if (rc != 0) {
    failure = rc;
    return Leave::kFailed;
  }
  define_viewer_keys(HelpState.Header);
  draw_page();
  return Leave::kNo;
}

// The keys, until Esc, Cancel or a failure. Moving keys redraw the page;
// the button keys only move the selection.
Leave key_loop(std::string& topic, int16_t& field, ProcStatus& failure) {
  int selected = 0;
  draw_page();
  for (;;) {
    const std::string key = wait_key();
    if (key == "\x1b") return Leave::kOk;
    int next = selected;
    if (key == "\t" || key == extended_key(kRight)) next = selected == 3 ? 1 : selected + 1;
    if (key == extended_key(kLeft)) next = selected <= 1 ? 3 : selected - 1;
    if (next != selected) {
      show_button(HelpState.Header, selected, 4);
      show_button(HelpState.Header, next, 7);
      selected = next;
      continue;
    }
    if (key == "\r") {
      if (selected == 3) return Leave::kOk;
      if (selected == 2) print_button(topic, field);
      if (selected == 1) {
        if (search_button(topic, field, failure) != Leave::kNo) return Leave::kFailed;
        selected = 0;
      }
      continue;
    }
    if (key.size() == 2 && key[0] == '\0') {
      const int16_t top =
          help_top_line_after(static_cast<uint8_t>(key[1]), HelpState.TopLine, HelpState.Header);
      const bool moving = std::string("\x48\x50\x49\x51\x47\x4F").find(key[1]) != std::string::npos;
      if (moving) {
        HelpState.TopLine = top;
        draw_page();
      }
    }
  }
}

}  // namespace

ProcStatus open_help_window(const HelpHeader& h, bool buttons, int16_t& window) noexcept {
  try {
    window = 0;
    const auto bottom = static_cast<int16_t>(h.Lines + (buttons ? 6 : 4));
    WindowOp(window, 4, kTopRow, bottom, static_cast<int16_t>(h.LeftCol - 1),
             static_cast<int16_t>(h.LeftCol + h.Width + 3), "HELP");
    if (window == 0) return -1;
    set_colour_class(4);
    if (buttons) {
      put_text(h.Lines + 4, h.LeftCol, std::string(static_cast<size_t>(h.Width + 2), kRule));
      for (int i = 1; i <= 3; ++i) show_button(h, i, 4);
    }
    if (h.Pages > 1) {
      for (int16_t row = 4; row <= h.Lines + 3; ++row) {
        put_cell(row, static_cast<int16_t>(h.LeftCol + h.Width + 2), kBar);
      }
    }
    return 0;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

void draw_help_page(int16_t file_no, const std::string& prefix, const HelpHeader& h,
                    int16_t top_line, const HelpHit& hit, HelpRecord& last) noexcept {
  try {
    const auto scroll_col = static_cast<int16_t>(h.LeftCol + h.Width + 2);
    std::string key = prefix + static_cast<char>(std::clamp<int16_t>(top_line, 0, kMaxLineNo));
    ProcStatus rc = top_line <= kMaxLineNo ? read_help_record(5, file_no, key, last) : 19004;
    if (h.Pages > 1) put_cell(4, scroll_col, top_line == 1 ? kBar : kUpMark);
    bool ended = false;
    for (int16_t i = 1; i <= h.Lines; ++i) {
      const auto row = static_cast<int16_t>(i + 3);
      if (rc != 0 || last.Topic + static_cast<char>(last.FieldNo) != prefix) ended = true;
      std::string text = ended ? "" : " " + last.Text.substr(0, static_cast<size_t>(h.Width));
      PrintField(row, h.LeftCol, static_cast<int16_t>(h.Width + 2), 8, 0, "", text);
      const int line = top_line + i - 1;
      if (!ended && hit.Column > 0 && hit.Line == line && hit.Column <= h.Width) {
        const int room_cols = h.Width - hit.Column + 1;
        const auto room = static_cast<size_t>(room_cols);
        const std::string shown = hit.Text.substr(0, room);
        PrintField(row, static_cast<int16_t>(h.LeftCol + hit.Column),
                   static_cast<int16_t>(shown.size()), 7, 0, "", shown);
      }
      if (!ended && i < h.Lines) rc = read_help_record(6, file_no, key, last);
    }
    if (h.Pages > 1)
      put_cell(static_cast<int16_t>(h.Lines + 3), scroll_col, ended ? kBar : kDownMark);
  } catch (...) {
  }
}

int16_t help_top_line_after(int16_t scan, int16_t top_line, const HelpHeader& h) noexcept {
  const int last_page = std::max(1, (h.Pages - 1) * h.Lines + 1);
  int top = top_line;
  switch (scan) {
    case kUp:
      top = top - 1;
      break;
    case kDown:
      top = top + 1;
      break;
    case kPgDn:
      top = top + h.Lines;
      break;
    case kPgUp:
      top = top - h.Lines;
      break;
    case kHome:
      top = 1;
      break;
    case kEnd:
      top = last_page;
      break;
    default:
      return top_line;
  }
  return static_cast<int16_t>(std::clamp(top, 1, last_page));
}

ProcStatus DrawHelpWin(std::string& topic, int16_t& field) noexcept {
  try {
    HelpState.Prefix = help_key_prefix(topic, field);
    HelpHeader raw;
    const ProcStatus rc = read_help_header(HelpState.FileNo, HelpState.Prefix, raw);
    if (rc != 0) return rc;
    HelpState.Header = widened_help_header(raw);
    return open_help_window(HelpState.Header, true, HelpState.Window);
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

void SetHelpViewer(HelpViewer viewer) noexcept {
  program_viewer = viewer;
}

void ShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept {
  if (program_viewer != nullptr) {
    program_viewer(topic, field, help_file);
    return;
  }
  try {
    const std::string name = help_file_name(help_file);
    std::string t = topic;
    int16_t f = field;
    HelpState.FileName = name;
    HelpState.TopLine = 1;
    HelpState.HitColumn = 0;
    HelpState.LastHitLine = 0;
    HelpState.LastHitTop = 0;
    ProcStatus rc = open_help_file(name, HelpState.FileNo);
    if (rc == 0) rc = DrawHelpWin(t, f);
    if (rc == 0) {
      HotKeySet saved;
      SaveHotKeys(saved, 0);
      define_viewer_keys(HelpState.Header);
      ProcStatus failure = 0;
      const Leave how = key_loop(t, f, failure);
      close_window();
      RestoreHotKeys(saved);
      if (how == Leave::kFailed) rc = failure;
    }
    close_help_file(HelpState.FileNo);
    // The report names the topic that could not be shown: the caller's,
    // or the one a search moved to. Only the status goes back to the
    // caller, in field.
    if (rc != 0) {
      report_help_failure(name, t, f, rc);
      if (name.find("FSHL") == std::string::npos) field = rc;
    }
  } catch (...) {
    close_help_file(HelpState.FileNo);
  }
}

}  // namespace lib::ui
