// help_search.cpp: HelpSearch, the viewer's search dialog: the search
// text (kept for the program's run), the two buttons, and the search over
// every topic and field of the open help file, from the line on screen to
// the end and once more from the start.
#include <algorithm>

#include "lib/data/btrieve_far.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

namespace {

namespace sys = lib::system;
using lib::data::kBtrEndOfFile;
using lib::data::kBtrKeyNotFound;

constexpr int16_t kFieldRow = 5;
constexpr int16_t kFieldCol = 23;
constexpr int16_t kFieldLen = 40;
constexpr int16_t kButtonRow = 8;
constexpr int16_t kSearchCol = 27;
constexpr int16_t kCancelCol = 44;

// The keys the field editor needs for itself while the text is typed.
struct EditKey {
  int scan;
  const char* label;
};
constexpr EditKey kEditKeys[] = {{75, "\x1B"}, {77, "\x1A"}, {73, "PgUp"},
                                 {81, "PgDn"}, {71, "Home"}, {79, "End"}};

void show_buttons(bool search_selected) {
  PrintField(kButtonRow, kSearchCol, 8, search_selected ? 7 : 4, 0, "", "<Search>");
  PrintField(kButtonRow, kCancelCol, 8, search_selected ? 4 : 7, 0, "", "<Cancel>");
}

// Edits the search text; the key that ended the edit comes back.
int16_t edit_text() {
  PrintField(kFieldRow, kFieldCol, kFieldLen, 3, 0, "", HelpState.SearchText);
  for (const EditKey& k : kEditKeys) SetHotKey(extended_key(k.scan), 0, "");
  int16_t exit_key = 0;
  std::string text = FieldInput(kFieldRow, kFieldCol, kFieldLen, 3, 0, "U", exit_key);
  for (const EditKey& k : kEditKeys)
    SetHotKey(extended_key(k.scan), static_cast<int16_t>(k.scan), k.label);
  HelpState.SearchText = sys::TrimRight(sys::UpperAscii(text));
  return exit_key;
}

// Makes record the hit: the viewer moves to its topic and field, at most
// to the first line of the last page (its header tells how many), and
// remembers where the text stands for the highlight.
void take_hit(const HelpRecord& record, size_t at, std::string& topic, int16_t& field) {
  topic = record.Topic;
  field = record.FieldNo;
  HelpState.Prefix = help_key_prefix(topic, field);
  HelpHeader header;
  int16_t top = record.LineNo;
  if (read_help_header(HelpState.FileNo, HelpState.Prefix, header) == 0) {
    header = widened_help_header(header);
    top = std::min<int16_t>(top, std::max<int16_t>(1, (header.Pages - 1) * header.Lines + 1));
  }
  HelpState.TopLine = top;
  HelpState.LastHitTop = top;
  HelpState.LastHitLine = record.LineNo;
  HelpState.HitLine = record.LineNo;
  HelpState.HitColumn = static_cast<int16_t>(at + 1);
  ShowMessage("");
}

// The search from the current place (first_op on the top line's key):
// a hit, or "Match Not Found" after the end of the file has been met
// twice. 0, or the status of the read that failed.
ProcStatus search(int16_t first_op, std::string& topic, int16_t& field) {
  const std::string& text = HelpState.SearchText;
  int16_t from = HelpState.TopLine;
  if (HelpState.LastHitTop == from && HelpState.LastHitLine > from) from = HelpState.LastHitLine;
  std::string key = HelpState.Prefix + static_cast<char>(std::clamp<int16_t>(from, 0, 255));
  HelpRecord record;
  ProcStatus rc = read_help_record(first_op, HelpState.FileNo, key, record);
  // A top line without its record (a topic of a header alone) starts
  // the search at the record after it rather than failing it.
  if (rc == kBtrKeyNotFound) rc = read_help_record(8, HelpState.FileNo, key, record);
  bool wrapped = false;
  for (;;) {
    if (rc == kBtrEndOfFile) {
      if (wrapped) {
        ErrorBox("Match Not Found");
        return 0;
      }
      wrapped = true;
      rc = read_help_record(12, HelpState.FileNo, key, record);
      continue;
    }
    if (rc != 0) return rc;
    const size_t at = sys::UpperAscii(record.Text).find(text);
    if (record.LineNo != 0 && at != std::string::npos) {
      take_hit(record, at, topic, field);
      return 0;
    }
    ShowMessage("Searching... ");
    rc = read_help_record(6, HelpState.FileNo, key, record);
  }
}

}  // namespace

ProcStatus HelpSearch(std::string& topic, int16_t& field) noexcept {
  try {
    int16_t window = 0;
    WindowOp(window, 4, 3, 9, 15, 65, "Help: Search");
    set_colour_class(4);
    put_text(kFieldRow, 17, "Find:  ");
    put_text(7, 16, std::string(49, '\xC4'));
    // Searching again moves on past the last hit: from the line after
    // the top line when a text is remembered, from the top line itself
    // the first time.
    const int16_t first_op = HelpState.SearchText.empty() ? 5 : 8;
    bool search_selected = true;
    ProcStatus rc = 0;
    for (;;) {
      show_buttons(search_selected);
      const int16_t key = edit_text();
      if (key == 0 || key == kEnter || key == kF5) {
        if (!search_selected) break;
        if (HelpState.SearchText.empty()) continue;
        rc = search(first_op, topic, field);
        break;
      }
      if (key == kUp || key == kShiftTab || key == kDown || key == kTab)
        search_selected = !search_selected;
      if (key == kEsc) break;
    }
    if (window != 0) WindowOp(window, 0, 0, 0, 0, 0, "");
    return rc;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

}  // namespace lib::ui
