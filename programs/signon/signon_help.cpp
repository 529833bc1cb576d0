// signon_help.cpp: the sign-on program's own help viewer (module
// TXUIHELP) and its patterned background (module TXUIFLNL). The viewer
// reads the same help files as the library's, pages through a topic with
// the movement keys and leaves on Esc; it has no search and no print, and
// uses the header's width as it stands. The program installs it as its
// help viewer, so every F1 of the sign-on reaches it.
//
// Help file, one record a line of text (83 bytes; key 0 = bytes 1-7):
//   BYTES   CONTENT
//   1-5     topic, blank-padded
//   6       field number, binary
//   7       line number, binary; 0 = the header record
//   8-83    text; in the header: width, lines per page, pages, left column
#include <algorithm>
#include <cstdint>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"
#include "programs/signon/signon.h"

namespace programs::signon {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;
using lib::data::BtrieveFar;
using lib::data::Op;

constexpr int16_t kHelpRecordBytes = 83;
constexpr size_t kTextAt = 7;
constexpr char kBar = '\xB3';       // "│"
constexpr char kUpMark = '\x1E';    // upward triangle
constexpr char kDownMark = '\x1F';  // downward triangle
constexpr char kShade = '\xB0';     // "░"

enum Scan : int16_t { kHome = 71, kUp = 72, kPgUp = 73, kEnd = 79, kDown = 80, kPgDn = 81 };

// "" names the product's help file: the common software's own when it
// has its own directory, else the product's, whose suffix for "UT" is
// the operator's field 126.
std::string help_file_name(const std::string& given) {
  if (!given.empty()) return given;
  if (sys::CommonInOwnDir() != 0) return sys::CommonDir() + "TXFSHL" + sys::GetSysField(7);
  const std::string product = sys::GetSysField(18);
  return sys::SystemDir() + product + "FSHL" + sys::GetSysField(product == "UT" ? 126 : 7);
}

struct HelpView {
  int16_t file = 0;
  std::string prefix;  // topic padded to 5 + the field number as one byte
  int16_t width = 0;
  int16_t lines = 0;
  int16_t pages = 0;
  int16_t left = 0;
  bool paged() const { return pages > 1; }
  int16_t last_top() const { return static_cast<int16_t>(std::max(1, (pages - 1) * lines + 1)); }
};

sys::ProcStatus read_line(HelpView& v, int16_t op, int16_t line, std::string& record) {
  std::string key = v.prefix + static_cast<char>(line & 0xFF);
  char buffer[kHelpRecordBytes] = {};
  int16_t len = kHelpRecordBytes;
  const sys::ProcStatus rc = BtrieveFar(op, v.file, buffer, len, key, 0);
  record.assign(buffer, kHelpRecordBytes);
  return rc;
}

// The header's values, kept on the screen: a page never runs past the
// rows above the key line or past column 80.
sys::ProcStatus read_header(HelpView& v) {
  std::string header;
  const sys::ProcStatus rc = read_line(v, Op::kGetEqual, 0, header);
  if (rc != 0) return rc;
  auto byte = [&](size_t i) {
    return static_cast<int16_t>(static_cast<uint8_t>(header[kTextAt + i]));
  };
  v.width = std::clamp<int16_t>(byte(0), 1, 74);
  v.lines = std::clamp<int16_t>(byte(1), 1, static_cast<int16_t>(ui::ScreenBlock.ScreenRows - 5));
  v.pages = std::max<int16_t>(byte(2), 1);
  v.left = std::clamp<int16_t>(byte(3), 2, static_cast<int16_t>(77 - v.width));
  return 0;
}

void put_mark(int16_t row, int16_t column, char mark) {
  ui::set_colour_class(4);
  ui::put_text(row, column, std::string(1, mark));
}

// One page from top line: rows after the topic's last line stay blank.
void draw_page(HelpView& v, int16_t top) {
  std::string record;
  sys::ProcStatus rc = read_line(v, Op::kGetEqual, top, record);
  const int16_t mark_col = static_cast<int16_t>(v.left + v.width + 2);
  if (v.paged()) put_mark(4, mark_col, top == 1 ? kBar : kUpMark);
  bool ran_out = false;
  for (int16_t i = 1; i <= v.lines; ++i) {
    if (rc != 0 || record.compare(0, v.prefix.size(), v.prefix) != 0) ran_out = true;
    std::string text = ran_out ? std::string() : " " + record.substr(kTextAt, v.width);
    ui::PrintField(static_cast<int16_t>(i + 3), v.left, static_cast<int16_t>(v.width + 2), 8, 0, "",
                   text);
    if (!ran_out && i < v.lines) rc = read_line(v, Op::kGetNext, 0, record);
  }
  if (v.paged()) put_mark(static_cast<int16_t>(v.lines + 3), mark_col, ran_out ? kBar : kDownMark);
}

void define_keys(const HelpView& v) {
  if (v.paged()) {
    ui::SetHotKey(extended_key(kUp), kUp, "\x18");
    ui::SetHotKey(extended_key(kDown), kDown, "\x19");
    ui::SetHotKey(extended_key(kPgUp), kPgUp, "PgUp");
    ui::SetHotKey(extended_key(kPgDn), kPgDn, "PgDn");
    ui::SetHotKey(extended_key(kHome), kHome, "Home");
    ui::SetHotKey(extended_key(kEnd), kEnd, "End");
  }
  ui::SetHotKey("\x1B", kEsc, "Esc=Cancel");
  ui::ShowKeyLine();
}

// The new top line for a movement key; top itself for any other key.
int16_t moved_top(const HelpView& v, int16_t top, int16_t scan) {
  const int last = v.last_top();
  switch (scan) {
    case kUp:
      return static_cast<int16_t>(std::max(top - 1, 1));
    case kDown:
      return static_cast<int16_t>(std::max(1, std::min(top + 1, last)));
    case kPgDn:
      return static_cast<int16_t>(std::max(1, std::min(top + v.lines, last)));
    case kPgUp:
      return static_cast<int16_t>(std::max(top - v.lines, 1));
    case kHome:
      return 1;
    case kEnd:
      return static_cast<int16_t>(last);
    default:
      return top;
  }
}

void browse(HelpView& v) {
  int16_t window = 0;
  ui::WindowOp(window, 4, 3, static_cast<int16_t>(v.lines + 4), static_cast<int16_t>(v.left - 1),
               static_cast<int16_t>(v.left + v.width + 3), "HELP");
  if (v.paged()) {
    for (int16_t row = 4; row <= v.lines + 3; ++row)
      put_mark(row, static_cast<int16_t>(v.left + v.width + 2), kBar);
  }
  ui::HotKeySet saved;
  ui::SaveHotKeys(saved, 1);
  define_keys(v);
  int16_t top = 1;
  for (;;) {
    draw_page(v, top);
    const std::string key = ui::wait_key();
    if (key == "\x1B") break;
    if (key.size() == 2 && key[0] == '\0')
      top = moved_top(v, top, static_cast<int16_t>(static_cast<uint8_t>(key[1])));
  }
  ui::WindowOp(window, 0, 0, 0, 0, 0, "");
  ui::RestoreHotKeys(saved);
}

}  // namespace

void SignOnShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept {
  try {
    const std::string name = help_file_name(help_file);
    HelpView v;
    std::string open_key = name + " ";
    int16_t len = 0;
    sys::ProcStatus rc = BtrieveFar(Op::kOpen, v.file, nullptr, len, open_key, 0);
    if (rc == 0) {
      std::string padded = topic.substr(0, 5);
      padded.resize(5, ' ');
      v.prefix = padded + static_cast<char>(static_cast<uint16_t>(field) & 0xFF);
      rc = read_header(v);
    }
    if (rc == 0) {
      browse(v);
    } else if (name.find("FSHL") != std::string::npos) {
      ui::ErrorBox("Help is not available (" + topic + "/" +
                   sys::NumText(static_cast<long>(field)) + "/" +
                   sys::NumText(static_cast<long>(rc)) + ")");
    } else {
      field = rc;
    }
    if (v.file != 0) {
      std::string no_key;
      len = 0;
      (void)BtrieveFar(Op::kClose, v.file, nullptr, len, no_key, 0);
    }
  } catch (...) {
  }
}

void FillBackground() noexcept {
  ui::set_colour_class(12);
  const int16_t rows = ui::ScreenBlock.ScreenRows;
  const int16_t last = static_cast<int16_t>(sys::GetSysField(18) == "UT" ? rows - 2 : rows - 3);
  const std::string shade(80, kShade);
  for (int16_t row = last; row >= 3; --row) {
    ui::place_cursor(row, 1, false);
    ui::put_text(row, 1, shade);
  }
}

}  // namespace programs::signon
