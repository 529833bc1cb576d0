// message_box.cpp: MsgBox and its button loop, ErrorBox, MsgLines and
// AskYN with the programs' rules for when a yes/no question is a box and
// when a prompt line over the last three rows. Windows, hot keys and the
// field editor are the other modules'; F1 help goes to ShowHelp.
#include "lib/system/control_record.h"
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

using lib::system::TrimRight;
using lib::system::UpperAscii;

// Shared state of the yes/no questions: set_ask_yn_rule replaces it and yn_as_box reads it at each
// AskYN call. It stays kLibrary until a program sets another rule.
AskYNRule yn_rule = AskYNRule::kLibrary;

// Cuts at each '|' and keeps empty pieces, so "A||B" gives three lines and an empty message gives
// one empty line. The result is never an empty vector.
std::vector<std::string> split_lines(std::string_view message) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t bar = message.find('|', start);
    if (bar == std::string_view::npos) {
      lines.emplace_back(message.substr(start));
      return lines;
    }
    lines.emplace_back(message.substr(start, bar - start));
    start = bar + 1;
  }
}

// Rows top and bottom belong to the frame, so lines beyond H - 2 are dropped. A centred line
// starts at left + W / 2 - len / 2: with left 10, W 20 and 6 characters, column 17. A line that
// fills the interior starts at left + 1 and is cut to W - 2.
void print_lines(const std::vector<std::string>& lines, const MsgBoxStyle& style, int top, int left,
                 int W, int H) {
  for (int i = 0; i < H - 2 && i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    int len = static_cast<int>(line.size());
    auto row = static_cast<int16_t>(top + 1 + i);
    if (style.Align == 1 || len >= W - 2) {
      PrintField(row, static_cast<int16_t>(left + 1),
                 static_cast<int16_t>(len < W - 2 ? len : W - 2), style.Colour, 0, "", line);
    } else {
      PrintField(row, static_cast<int16_t>(left + W / 2 - len / 2), static_cast<int16_t>(len),
                 style.Colour, 0, "", line);
    }
  }
}

// Each key's value is its own key constant, which is what PickButton and MsgBox compare exit keys
// with. Empty labels keep the movement keys out of the key-help line.
void set_box_keys(const MsgBoxStyle& style) {
  SetHotKey(extended_key(kUp), kUp, "");
  SetHotKey(extended_key(kLeft), kLeft, "");
  SetHotKey(extended_key(kDown), kDown, "");
  SetHotKey(extended_key(kRight), kRight, "");
  SetHotKey("\t", kTab, "");
  SetHotKey(extended_key(kShiftTab), kShiftTab, "");
  // Without this entry FieldInput would report Enter as 0, and the loop in MsgBox waits for
  // kEnter.
  SetHotKey("\r", kEnter, "Enter=Accept");
  if (!TrimRight(style.HelpTopic).empty()) SetHotKey(extended_key(kF1), kF1, "Help");
}

}  // namespace

void MsgLines(std::string_view message, int16_t& lines, int16_t& width) noexcept {
  std::vector<std::string> parts = split_lines(message);
  lines = static_cast<int16_t>(parts.size() > 32767 ? 32767 : parts.size());
  size_t longest = 0;
  for (const std::string& p : parts) longest = p.size() > longest ? p.size() : longest;
  width = static_cast<int16_t>(longest > 32767 ? 32767 : longest);
}

namespace {

// The first empty label ends the list: an empty b1 gives a lone OK whatever follows, and an empty
// b2 drops b3 too. At least one button therefore always exists.
std::vector<std::string> button_labels(std::string_view b1, std::string_view b2,
                                       std::string_view b3) {
  std::vector<std::string> labels;
  if (b1.empty()) {
    labels.emplace_back("OK");
    return labels;
  }
  labels.emplace_back(b1);
  if (b2.empty()) return labels;
  labels.emplace_back(b2);
  if (!b3.empty()) labels.emplace_back(b3);
  return labels;
}

// The automatic size: centred, as high as the lines need (at most 22
// rows), as wide as the longest line or the buttons.
void auto_geometry(std::string_view message, int B, int16_t& top, int16_t& bottom, int16_t& left,
                   int16_t& right) {
  int16_t lines = 0;
  int16_t longest = 0;
  MsgLines(message, lines, longest);
  int R = ScreenBlock.ScreenRows;
  // Used for centring only. With 25 screen rows and 2 lines, h is 5, top 9 and bottom 14: text on
  // rows 10 and 11, a blank row, buttons on row 13.
  int h = lines + 3 < 22 ? lines + 3 : 22;
  top = static_cast<int16_t>((R - h - 1) / 2);
  // The limit R - 2 keeps the box clear of the last two rows, which ShowKeyLine rewrites while the
  // box is open.
  bottom = static_cast<int16_t>(R - 2 < top + lines + 3 ? R - 2 : top + lines + 3);
  int W = longest + 4 > B ? longest + 4 : B;
  left = static_cast<int16_t>((78 - (W < 78 ? W : 78)) / 2 + 1);
  right = static_cast<int16_t>(left + W < 80 ? left + W : 80);
}

// Writes the buttons as <label> on the row above the bottom edge, gap
// blank columns apart; a "Cancel" button also makes Esc a hot key.
// Returns the number of the (last) Cancel button, 0 when there is none.
int place_buttons(const std::vector<std::string>& labels, const MsgBoxStyle& style, int B, int W,
                  int16_t bottom, int16_t left, std::vector<ButtonPos>& positions) {
  int n = static_cast<int>(labels.size());
  // B - 3 is the width of the buttons with two spare columns each. For OK and Cancel B is 19; in a
  // box 35 wide the gap is (35 - 16) / 3 + 1 = 7.
  int gap = (W - (B - 3)) / (n + 1) + 1;
  int x = left + n;
  int cancel = 0;
  for (int k = 0; k < n; ++k) {
    const std::string& label = labels[static_cast<size_t>(k)];
    ButtonPos pos{static_cast<int16_t>(bottom - 1), static_cast<int16_t>(x + gap),
                  static_cast<int16_t>(label.size())};
    positions.push_back(pos);
    PrintField(pos.Row, static_cast<int16_t>(pos.Col - 1), static_cast<int16_t>(label.size() + 2),
               style.Colour, 0, "", "<" + label + ">");
    x += static_cast<int>(label.size()) + gap + 2;
    if (UpperAscii(label) == "CANCEL") {
      // Takes effect only in a table already cleared for the box, and must precede ShowKeyLine for
      // the label to appear.
      SetHotKey("\x1b", kEsc, "Esc=Cancel");
      cancel = k + 1;
    }
  }
  return cancel;
}

}  // namespace

// A top of 0 asks for the automatic size, and the computed edges go back to the caller through the
// four references; any other top uses the caller's edges as given. Returns the chosen button's
// number from 1, or 0 when the buttons or the frame do not fit.
int16_t MsgBox(std::string_view message, const MsgBoxStyle& style, int16_t& top, int16_t& bottom,
               int16_t& left, int16_t& right, std::string_view button1, std::string_view button2,
               std::string_view button3) noexcept {
  std::vector<std::string> labels = button_labels(button1, button2, button3);
  int B = 3;
  for (const std::string& l : labels) B += static_cast<int>(l.size()) + 4;
  if (top == 0) auto_geometry(message, B, top, bottom, left, right);
  int16_t window = 0;
  WindowOp(window, style.Colour, top, bottom, left, right, "");
  int W = right - left + 1;
  int H = bottom - top + 1;
  print_lines(split_lines(message), style, top, left, W, H);
  // A box that could not open (no free slot, bad coordinates) is not
  // "closed": WindowOp on slot 0 would open another window.
  auto close_box = [&window]() {
    if (window != 0) WindowOp(window, 0, 0, 0, 0, 0, "");
  };
  // Tested before the hot keys are saved, so this exit has only the window to undo.
  if (B > W || H < 3) {
    close_box();
    return 0;
  }
  HotKeySet saved;
  // Clearing the table keeps the caller's hot keys from ending the button field. The box's own
  // keys must be defined after this; the local copy lets boxes nest.
  SaveHotKeys(saved, 1);
  set_box_keys(style);
  std::vector<ButtonPos> positions;
  int cancel = place_buttons(labels, style, B, W, bottom, left, positions);
  ShowKeyLine();
  int16_t selected = 1;
  int16_t result = 0;
  while (result == 0) {
    int16_t key = 0;
    PickButton(selected, positions, labels, style, style.HelpTopic, key);
    if (key == kEnter) result = selected;
    if (key == kEsc && cancel != 0) result = static_cast<int16_t>(cancel);
  }
  RestoreHotKeys(saved);
  close_box();
  return result;
}

// Runs each button as an input field and handles movement and F1 itself; any other exit key goes
// back in key with selected left on the current button. The caller must have defined the hot keys
// with their key constants as values. With no usable button, key is left unchanged.
void PickButton(int16_t& selected, const std::vector<ButtonPos>& positions,
                const std::vector<std::string>& labels, const MsgBoxStyle& style,
                std::string_view help_topic, int16_t& key) noexcept {
  // Only buttons that have both a position and a label can be chosen.
  int n = static_cast<int>(positions.size() < labels.size() ? positions.size() : labels.size());
  if (n == 0) return;
  if (selected < 1 || selected > n) selected = 1;
  for (;;) {
    const ButtonPos& pos = positions[static_cast<size_t>(selected - 1)];
    int16_t exit_key = 0;
    (void)FieldInput(pos.Row, pos.Col, pos.Len, 7, 0, "O", exit_key);
    int16_t previous = selected;
    if (exit_key == kUp || exit_key == kLeft || exit_key == kShiftTab) {
      // Movement wraps round: with three buttons, Left on 1 goes to 3 and Right on 3 goes to 1.
      selected = static_cast<int16_t>(selected == 1 ? n : selected - 1);
    } else if (exit_key == kDown || exit_key == kRight || exit_key == kTab) {
      selected = static_cast<int16_t>(selected == n ? 1 : selected + 1);
    } else if (exit_key == kF1) {
      std::string topic(help_topic);
      int16_t field = 0;
      std::string file;
      ShowHelp(topic, field, file);
    } else {
      key = exit_key;
      return;
    }
    const ButtonPos& old = positions[static_cast<size_t>(previous - 1)];
    // The field editor worked on this button in colour class 7, so its label is written again in
    // the box's colour before the next one is edited. After F1 this is the same button.
    PrintField(old.Row, old.Col, old.Len, style.Colour, 0, "",
               labels[static_cast<size_t>(previous - 1)]);
  }
}

// Zero edges select the automatic size and empty labels the single OK button. With no Cancel
// button Esc is not defined, so Enter is what ends the box.
void ErrorBox(std::string_view message) noexcept {
  beep();
  MsgBoxStyle style;
  style.Colour = 5;
  int16_t top = 0, bottom = 0, left = 0, right = 0;
  (void)MsgBox(message, style, top, bottom, left, right, "", "", "");
}

void set_ask_yn_rule(AskYNRule rule) noexcept {
  yn_rule = rule;
}

namespace {

// Only the exact text "YN" can become a box; "NY" or a longer set goes to the prompt line. System
// field 6 then decides, except under kSetUp, which always takes the box.
bool yn_as_box(std::string_view valid) {
  if (valid != "YN") return false;
  std::string site = lib::system::GetSysField(6);
  switch (yn_rule) {
    case AskYNRule::kSetUp:
      return true;
    case AskYNRule::kSignOn:
      return site != "KQ";
    case AskYNRule::kLibrary:
      break;
  }
  return site != "KQ" && site != "ZM";
}

// MsgBox starts on button 1, so the default answer decides the order: "N" puts Cancel first,
// anything else OK. Esc yields the Cancel button's number, which means "N" in either order.
std::string ask_in_box(std::string_view prompt, std::string_view default_answer) {
  MsgBoxStyle style;
  int16_t top = 0, bottom = 0, left = 0, right = 0;
  if (default_answer == "N") {
    int16_t b = MsgBox(prompt, style, top, bottom, left, right, "Cancel", "OK", "");
    return b == 1 ? "N" : "Y";
  }
  int16_t b = MsgBox(prompt, style, top, bottom, left, right, "OK", "Cancel", "");
  return b == 2 ? "N" : "Y";
}

std::string ask_on_prompt_line(std::string_view prompt, std::string_view valid,
                               std::string_view default_answer) {
  int16_t rows = ScreenBlock.ScreenRows;
  int16_t window = 0;
  WindowOp(window, 4, static_cast<int16_t>(rows - 2), rows, 1, 80, "");
  auto row = static_cast<int16_t>(rows - 1);
  PrintField(row, 2, static_cast<int16_t>(prompt.size()), 4, 0, "", prompt);
  // One blank separates prompt and answer: a prompt of 10 characters fills columns 2 to 11 and the
  // answer is at 13.
  auto col = static_cast<int16_t>(2 + prompt.size() + 1);
  // FieldInput reads its starting text from the screen, so printing the default here is what lets
  // Enter alone accept it.
  PrintField(row, col, static_cast<int16_t>(default_answer.size()), 2, 0, "", default_answer);
  std::string answer;
  // Enter may be one of the caller's hot keys: its value then means the
  // field was left by Enter, not by another key.
  int16_t enter_value = HotKeyValue("\r");
  for (;;) {
    int16_t exit_key = 0;
    answer = FieldInput(row, col, 1, 3, 0, "U", exit_key);
    if (exit_key != 0 && exit_key != enter_value) {
      beep();
      continue;
    }
    // An answer outside valid, or an empty one, is asked again without a beep. The comparison is
    // case-sensitive and the field types capitals, so valid must hold capitals.
    if (answer.size() == 1 && valid.find(answer[0]) != std::string_view::npos) break;
  }
  if (window != 0) WindowOp(window, 0, 0, 0, 0, 0, "");
  return UpperAscii(answer);
}

}  // namespace

// The box can answer only "Y" or "N"; the prompt line returns one character out of valid.
std::string AskYN(std::string_view prompt, std::string_view valid,
                  std::string_view default_answer) noexcept {
  if (yn_as_box(valid)) return ask_in_box(prompt, default_answer);
  return ask_on_prompt_line(prompt, valid, default_answer);
}

}  // namespace lib::ui
