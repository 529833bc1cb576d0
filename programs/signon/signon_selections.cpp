// signon_selections.cpp: the sign-on selections window ("TXSYOPSN"): its
// layout, the loop over the operator, drive and group fields, the
// operator list with the creation of a missing operator, the drive field,
// and the program's selection-list hooks. The checks of drive and group
// and the building and painting of the two lists are signon_lists.cpp's.
#include "programs/signon/signon_selections.h"

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "programs/signon/cfg_file.h"
#include "programs/signon/code_list_btrieve.h"

namespace programs::signon {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

SelectionsDialog Selections;

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

void show_help(int16_t field) {
  std::string topic = "OPSN3";
  std::string file;
  ui::ShowHelp(topic, field, file);
}

int16_t drive_col() {
  return Selections.Entity ? 51 : 53;
}

// Step 4 of the window: both list descriptions, frames, labels, values.
void lay_out() {
  SelectionsDialog& d = Selections;
  ui::SelectListSpec spec;
  spec.Style = 11;
  spec.KeepKeys = 2;
  spec.TypeRow = 6;
  spec.Rows = 12;
  spec.Top = 8;
  d.OperatorSpec = spec;
  d.OperatorSpec.InputType = "G";
  d.OperatorSpec.TypeWidth = 3;
  d.OperatorSpec.TypeCol = 31;
  d.OperatorSpec.Left = 29;
  d.GroupSpec = spec;
  d.GroupSpec.InputType = "g";
  d.GroupSpec.TypeWidth = d.Entity ? 6 : 3;
  d.GroupSpec.TypeCol = drive_col();
  d.GroupSpec.Left = d.Entity ? 44 : 46;

  ui::set_colour_class(4);
  ui::DrawFrame(8, 21, 26, 38, 0, "Operators");
  ui::DrawFrame(8, 21, 43, 55, 0, d.Entity ? "Entity" : "Tax Group");
  ui::set_colour_class(4);
  ui::put_text(5, 26, d.Entity ? "Operator Code     Drive:" : "Operator Code        Drive:");
  // The last operator's code stands where the entry field is; a shorter
  // code is padded so the label keeps its column.
  ui::put_text(6, 31,
               sys::PadText(sys::GetSysField(21), " ", "R", 3) + std::string(9, ' ') +
                   (d.Entity ? "Entity:" : "Tax Group:"));
  ui::PrintField(5, drive_col(), 1, 2, 0, "", d.Drive);
  ui::PrintField(6, drive_col(), d.GroupSpec.TypeWidth, 2, 0, "", d.Group);
}

void set_window_keys() {
  ui::SetHotKey("\x1b", kEsc, "Esc=Cancel");
  ui::SetHotKey(extended_key(kShiftTab), kShiftTab, "");
  ui::SetHotKey("\t", kTab, "");
  ui::SetHotKey(extended_key(kF5), kF5, "Accept");
  ui::SetHotKey(extended_key(kF6), kF6, "List");
}

// Step 6.3: the drive field, and what a new drive does to the group list.
void drive_step() {
  SelectionsDialog& d = Selections;
  const std::string before = d.Drive;
  d.LastKey = EditDriveField();
  const bool bad = d.LastKey == kEsc || CheckDriveGroup() != 0;
  if (bad) d.Drive = before;
  if (d.Drive != before && d.LastKey != kF6 && !bad) {
    d.Group.clear();
    (void)LoadSignOnLists(d.OperatorCode);
    d.CurrentField = 2;
  }
  if (!bad) NextSignOnField(d.LastKey, d.OperatorCode);
}

// Step 6.4: the group list.
void group_step() {
  SelectionsDialog& d = Selections;
  const std::string before = d.Group;
  std::string code = d.Group;
  (void)ui::SelectList(code, d.GroupSpec, "", "", "");
  d.Group = sys::TrimRight(code);
  d.LastKey = d.GroupSpec.LastKey;
  if (d.LastKey == kEsc) d.Group = before;
  if (d.LastKey == kEnter) d.LastKey = kF5;
  if (d.LastKey != kEsc && d.LastKey != kF5) NextSignOnField(d.LastKey, d.OperatorCode);
}

// Step 6.5: F5 checks drive and group before the window may close.
void accept_step() {
  SelectionsDialog& d = Selections;
  if (CheckDriveGroup() != 0) {
    d.CurrentField = 2;
    d.LastKey = 0;
    return;
  }
  const std::string before = d.Group;
  if (CheckGroupEntity() != 0) {
    if (d.CurrentField == 3) d.CurrentField = 2;
    d.LastKey = 0;
    d.Group = before;
  }
}

void dialog_loop() {
  SelectionsDialog& d = Selections;
  while (d.LastKey != kF5 && d.LastKey != kEsc) {
    if (d.ListsShown) ui::SetHotKey(extended_key(kF6), 0, "");
    if (d.CurrentField == 1) {
      d.LastKey = EditOperatorField(d.OperatorCode);
      NextSignOnField(d.LastKey, d.OperatorCode);
    }
    if (d.CurrentField == 2 && d.LastKey != kEsc && d.LastKey != kF5) drive_step();
    if (d.CurrentField == 3 && d.LastKey != kEsc && d.LastKey != kF5) group_step();
    if (d.LastKey == kF5) accept_step();
  }
}

// Rebuilds the operator list with code as its only item (lists hidden).
void single_operator_list(const std::string& code) {
  std::string c = code;
  std::string mark;
  std::string desc;
  int16_t n = 100;
  int16_t& t = Selections.OperatorSpec.Table;
  (void)ui::SetCodeList(ui::kCLFree, c, mark, desc, n, t);
  n = 100;
  if (ui::SetCodeList(ui::kCLCreateSorted, c, mark, desc, n, t) != 0) return;
  (void)ui::SetCodeList(ui::kCLAppend, c, mark, desc, n, t);
  (void)ui::SetCodeList(ui::kCLEndBuild, c, mark, desc, n, t);
}

// Step 3 of the operator field: 0 the operator exists or was created
// (or its creation failed), 1 the operator refused it.
int16_t offer_operator(const std::string& code) {
  std::string name = CFGFileName(code);
  if (platform::dos::file_exists(name)) return 0;
  ui::MsgBoxStyle style;
  style.Colour = 5;
  int16_t top = 11;
  int16_t bottom = 16;
  int16_t left = 3;
  int16_t right = 25;
  const int16_t button = ui::MsgBox("Operator " + code + " does| not exist, create?", style, top,
                                    bottom, left, right, "OK", "Cancel", "");
  if (button != 1) return 1;
  ui::ShowMessage("Creating Operator Code");
  // The full name of the operator typed: an empty name would stand for
  // the workstation's last operator.
  if (CreateCFGFile(name) == 0 && Selections.ListsShown) {
    std::string c = code;
    std::string mark;
    std::string desc;
    int16_t n = 0;
    int16_t& t = Selections.OperatorSpec.Table;
    if (ui::SetCodeList(ui::kCLAppend, c, mark, desc, n, t) == 0)
      (void)ui::SetCodeList(ui::kCLEndBuild, c, mark, desc, n, t);
  }
  return 0;
}

}  // namespace

int16_t SignOnSelections(std::string& operator_code, bool lists_hidden) noexcept {
  try {
    InstallCodeListEngine();
    InstallSelectListHooks();
    SelectionsDialog& d = Selections;
    d = SelectionsDialog{};
    const std::string product = sys::GetSysField(18);
    d.Entity = product == "EW" || product == "FA";
    d.ListsShown = !lists_hidden;
    d.Group = sys::GetSysField(8);
    d.Drive = sys::GetSysField(55);
    d.OperatorCode = sys::GetSysField(21);
    int16_t window = 0;
    ui::WindowOp(
        window, 4, 3, 22, 23, 58,
        std::string("Sign On and ") + (d.Entity ? "Entity Selections" : "Tax Group Selections"));
    ui::HotKeySet saved;
    ui::SaveHotKeys(saved, 0);
    set_window_keys();
    lay_out();
    d.CurrentField = 1;
    (void)LoadSignOnLists(d.OperatorCode);
    dialog_loop();
    if (d.LastKey == kF5) sys::PutSysField(8, d.Group, "");
    for (int16_t* t : {&d.OperatorSpec.Table, &d.GroupSpec.Table}) {
      std::string c;
      std::string m;
      std::string s;
      int16_t n = 0;
      (void)ui::SetCodeList(ui::kCLFree, c, m, s, n, *t);
    }
    ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    ui::RestoreHotKeys(saved);
    operator_code = d.OperatorCode;
    return d.LastKey;
  } catch (...) {
    return kEsc;
  }
}

void NextSignOnField(int16_t& key, const std::string& operator_code) noexcept {
  SelectionsDialog& d = Selections;
  switch (key) {
    case kShiftTab:
      --d.CurrentField;
      break;
    case kF6:
      d.ListsShown = true;
      (void)LoadSignOnLists(operator_code);
      break;
    case kEnter:
    case kTab:
      ++d.CurrentField;
      break;
    default:
      break;
  }
  if (d.CurrentField < 1) d.CurrentField = 3;
  if (d.CurrentField > 3) d.CurrentField = 1;
}

int16_t EditOperatorField(std::string& operator_code) noexcept {
  try {
    SelectionsDialog& d = Selections;
    for (;;) {
      const std::string before = operator_code;
      std::string code = operator_code;
      (void)ui::SelectList(code, d.OperatorSpec, "", "", "");
      operator_code = sys::TrimRight(code);
      const int16_t key = d.OperatorSpec.LastKey;
      if (key == kEsc) {
        operator_code = before;
        return key;
      }
      if (key == kF6) return key;
      // No configuration file can be made for an empty code.
      if (operator_code.empty()) {
        ui::beep();
        operator_code = before;
        continue;
      }
      if (offer_operator(operator_code) != 0) {
        operator_code = before;
        continue;
      }
      if (!d.ListsShown && operator_code != before) single_operator_list(operator_code);
      return key;
    }
  } catch (...) {
    return kEsc;
  }
}

int16_t EditDriveField() noexcept {
  try {
    SelectionsDialog& d = Selections;
    ui::SetHotKey("\x1b", kEsc, "Esc=Cancel");
    ui::SetHotKey(extended_key(kShiftTab), kShiftTab, "");
    ui::SetHotKey("\t", kTab, "");
    ui::SetHotKey(extended_key(kF1), kF1, "Help");
    ui::SetHotKey(extended_key(kF5), kF5, "Accept");
    ui::SetHotKey(extended_key(kF6), d.ListsShown ? 0 : kF6, d.ListsShown ? "" : "List");
    ui::ShowKeyLine();
    const std::string before = d.Drive;
    const ui::FieldPos pos{5, drive_col(), 1, 0};
    for (;;) {
      int16_t key = 0;
      int16_t error = 0;
      ui::EditField(pos, d.Drive, "VU", kLetters, key, error);
      d.Drive = sys::TrimRight(d.Drive);
      if (key == 0) key = kEnter;
      if (key == kF1) {
        show_help(2);
        continue;
      }
      if (key == kEsc) {
        d.Drive = before;
        return key;
      }
      // Diskette drives are checked on every visit.
      if (d.Drive != before || d.Drive == "A" || d.Drive == "B") {
        if (CheckDriveGroup() != 0) {
          d.Drive = before;
          ui::PrintField(5, drive_col(), 1, 2, 0, "", d.Drive);
          continue;
        }
        d.GroupSpec.Current = 0;
        d.GroupSpec.CursorRow = 0;
      }
      sys::PutSysField(55, d.Drive, "");
      return key;
    }
  } catch (...) {
    return kEsc;
  }
}

void SignOnSelPreInput(std::string& text, ui::SelectListSpec& spec, int16_t& action) noexcept {
  try {
    const ui::FieldPos pos{spec.TypeRow, spec.TypeCol, spec.TypeWidth, 0};
    std::string value = text.substr(0, static_cast<size_t>(std::max<int16_t>(spec.TypeWidth, 0)));
    int16_t key = 0;
    int16_t error = 0;
    // Codes are kept in capitals, as the list's own entry keeps them.
    ui::EditField(pos, value, spec.InputType + "U", "", key, error);
    spec.LastKey = key;
    action = -1;
    // The list compares the text with its items' keys of the entry width.
    text = error != 0
               ? std::string()
               : sys::PadText(sys::UpperAscii(sys::TrimRight(value)), " ", "R", spec.TypeWidth);
  } catch (...) {
    action = -1;
  }
}

void SignOnSelPostInput(std::string&, ui::SelectListSpec& spec, int16_t&) noexcept {
  if (spec.LastKey != kF1) return;
  show_help(1);
  spec.LastKey = 0;
}

void InstallSelectListHooks() noexcept {
  ui::SelectListHooks hooks;
  hooks.SelPreInput = SignOnSelPreInput;
  hooks.SelPostInput = SignOnSelPostInput;
  ui::SetSelectListHooks(hooks);
}

}  // namespace programs::signon
