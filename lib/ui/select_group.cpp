// select_group.cpp: "Select Group" (trace names "SelectGroup" and
// "TXBESELG(SGFieldBegin)"): SelectGroup with its form and the checks of
// F5, and the handlers the program's hooks call: SGScreenBegin,
// SGFieldBegin, SGFieldEnd, SGListFieldBegin. The scan and the sort file
// are select_group_list.cpp's.
#include "lib/ui/select_group.h"

#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

// Runs a form with a drive field and a group field and turns the operator's choice into a code
// list of marked groups or a typed code. SelectGroup resets SelGroup, opens the window and repeats
// FullScreen until F5 passes check_accept or another key ends the form. Meanwhile SGFieldBegin
// builds and shows the pick list, SGListFieldBegin edits its entry field and SGFieldEnd deals with
// F1 and F6. They work together through the one global SelGroup, so two such screens cannot run at
// once.
SelectGroupState SelGroup;

namespace {

namespace sys = lib::system;

constexpr const char* kScreen = "Select Group";
constexpr int16_t kDriveField = 1;
constexpr int16_t kGroupField = 2;
// Must agree with the form set up in SelectGroup: top 7 plus form row 7 less 1 is 13, and left 22
// plus form column 18 less 1 is 39.
constexpr int16_t kGroupRow = 13;  // the group field on the screen
constexpr int16_t kGroupCol = 39;

bool entity_product() {
  const std::string product = sys::GetSysField(18);
  // The size test keeps index 1 inside the string. "PW" and "FA" count, "PT" does not.
  return (product.size() >= 2 && product[1] == 'W') || product == "FA";
}

// The mode's probe of the chosen drive: the run-time number of a failing
// search, 0 also when nothing matches.
int16_t probe_drive(const std::string& drive_letter, const std::string& group) {
  std::string drive = drive_letter;
  const bool saved = SelGroup.Mode == kSGSavedReturns;
  const std::string pattern =
      sys::DirFromFields(drive, saved ? 72 : 59) + (saved ? "SV" : "PL") + group + "*.*";
  // The statuses for "no file" become 0 here, so a drive without matching files still passes the
  // probe; only a real search failure stops F5.
  return group_search_error(sys::FindFirst(pattern, 0));
}

void report_probe(int16_t err, const std::string& drive) {
  (void)sys::TraceError(err, __LINE__, "SelectGroup");
  // drive_error_box shows its own box for a bad drive or a missing diskette and returns true;
  // other errors get the general wording.
  if (!drive_error_box(err, drive)) {
    ErrorBox("Error " + sys::NumText(err) + " occurred while entering Drive/Group");
  }
}

// With lists hidden: the typed group as a one-item list, marked.
int16_t typed_group_list(const std::string& group) {
  // Makes the typed code look like a picked one, so the caller of SelectGroup reads marked items
  // in both cases. Returns 0 on failure, after freeing a list that was already opened.
  std::string code, mark, desc;
  int16_t n = 1;
  int16_t table = 0;
  if (SetCodeList(kCLCreateFile, code, mark, desc, n, table) != 0) return 0;
  code = group;
  mark = std::string(1, kMarkOn);
  ProcStatus rc = SetCodeList(kCLAppend, code, mark, desc, n, table);
  if (rc == 0) rc = SetCodeList(kCLEndBuild, code, mark, desc, n, table);
  if (rc != 0) {
    (void)SetCodeList(kCLFree, code, mark, desc, n, table);
    return 0;
  }
  return table;
}

// The checks of F5: 0 accepted, else the field to show the form at. A
// typed group is checked as a code before it becomes part of a search
// pattern or the result.
int16_t check_accept(std::vector<FieldPos>& positions, std::vector<std::string>& types,
                     const std::vector<std::string>& edit_lists, std::vector<std::string>& values) {
  const int16_t bad = ValidateAllFields(positions, edit_lists, types, values);
  if (bad != 0) return bad;
  const bool valid = valid_group_code(values[1], SelGroup.CodeLen);
  // With a code that is not valid the drive is still probed, using the prefix alone.
  const int16_t err = probe_drive(values[0], valid ? values[1] : "");
  if (err != 0) {
    report_probe(err, values[0]);
    return kDriveField;
  }
  // No list yet. If lists are allowed, the operator goes to the group field, where SGFieldBegin
  // builds one; if they are hidden, the typed code has to do.
  if (SelGroup.ListTable == 0) {
    if (SelGroup.ListsAllowed) return kGroupField;
    if (!valid) {
      beep();
      return kGroupField;
    }
    SelGroup.ListTable = typed_group_list(values[1]);
    return SelGroup.ListTable != 0 ? 0 : kGroupField;
  }
  if (SelGroup.Typed && !valid) {
    beep();
    return kGroupField;
  }
  std::string code, mark, desc;
  int16_t n = 0;
  int16_t table = SelGroup.ListTable;
  // n comes back as the number of marked items, so F5 with nothing marked returns to the group
  // field.
  if (SetCodeList(kCLMarkedCount, code, mark, desc, n, table) != 0 || n == 0) return kGroupField;
  return 0;
}

}  // namespace

int16_t SelectGroup(std::string_view title, std::string& drive, std::string& group,
                    int16_t mode) noexcept {
  try {
    if (mode != kSGWorkFiles && mode != kSGSavedReturns && mode != kSGBoth) return kSGLeft;
    // Clears the list position, drive and typed flag of an earlier call. A list handed back then
    // belongs to that caller, so its number is dropped here without freeing it.
    SelGroup = SelectGroupState{};
    SelGroup.Mode = mode;
    const bool entity = entity_product();
    SelGroup.CodeLen = entity ? 6 : 3;
    SelGroup.Label = entity || sys::GetSysField(6) == "KQ" ? "Entity" : "Tax Group";
    const std::string f27 = sys::GetSysField(27);
    // "X" in character 7 of the field hides the lists until F6 is pressed.
    SelGroup.ListsAllowed = !(f27.size() >= 7 && f27[6] == 'X');
    // Starts as the caller's drive, so build_group_list has a drive to put back even when the
    // first scan finds nothing.
    SelGroup.ScanDrive = drive;

    int16_t window = 0;
    WindowOp(window, 4, 6, 19, 21, 61, title);
    FormControl control;
    control.Top = 7;
    control.Height = 12;
    control.Left = 22;
    control.Width = 26;
    control.Colour = 4;
    std::vector<std::string> page(12);
    // page[4] is form row 5, the row of the drive field in positions; page[6] goes with row 7 in
    // the same way.
    page[4] = "   Drive";
    page[6] = "   " + SelGroup.Label;
    std::vector<FieldPos> positions = {{5, 18, 1, 0}, {7, 18, SelGroup.CodeLen, 0}};
    std::vector<std::string> types = {"VU", "G"};
    const std::vector<std::string> edit_lists = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", ""};
    std::vector<std::string> values = {drive, group};
    int16_t field = kDriveField;
    bool accepted = false;
    for (;;) {
      const int16_t key = FullScreen(kScreen, control, page, field, positions, types, edit_lists,
                                     values, "Help,,,,Accept");
      if (key != kF5) break;
      field = check_accept(positions, types, edit_lists, values);
      if (field == 0) {
        accepted = true;
        break;
      }
    }
    int16_t result = kSGLeft;
    if (accepted) {
      drive = values[0];
      group = values[1];
      // A typed group gives -3 even when a pick list exists. That differs from the list's number,
      // so the list is freed below and the caller uses group.
      result = SelGroup.Typed ? kSGTyped : SelGroup.ListTable;
    }
    // Only the list handed back stays: any other would keep one of the
    // nine code lists taken for the rest of the program.
    if (result != SelGroup.ListTable) free_group_list();
    ShowMessage("One Moment Please");
    if (window != 0) WindowOp(window, 0, 0, 0, 0, 0, "");
    SelGroup.Typed = false;
    return result;
  } catch (...) {
    return kSGLeft;
  }
}

void SGScreenBegin() noexcept {
  SetHotKey(extended_key(kF1), kF1, "Help");
  set_colour_class(4);
  DrawFrame(7, 18, 48, 60, 1, SelGroup.Label);
}

void SGFieldBegin(std::vector<std::string>& values, int16_t& key, int16_t& field, int16_t& exit,
                  std::vector<FieldPos>& positions, std::vector<std::string>& types) noexcept {
  try {
    // The handler acts on the group field only; the size tests cover the index 1 used below.
    if (field != kGroupField || values.size() < 2 || types.size() < 2) return;
    if (!SelGroup.ListsAllowed) {
      SetHotKey(extended_key(kF6), kF6, "List");
      ShowKeyLine();
      return;
    }
    if (types[1] == "G") types[1] = "FG";
    std::string drive = values[0];
    // Diskettes in A and B can be changed, so their list is built again at each entry. Other
    // drives keep theirs while ListDrive matches; a build clears ListDrive first, so a failed one
    // is tried again. On failure build_group_list has already reported it and normally set field
    // to the drive.
    const bool rebuild = drive != SelGroup.ListDrive || drive == "A" || drive == "B";
    if (rebuild && build_group_list(drive, positions, values, types, field) != 0) return;
    SelectListSpec spec;
    spec.Table = SelGroup.ListTable;
    spec.Style = 12;
    spec.KeepKeys = 2;
    spec.TypeWidth = SelGroup.CodeLen;
    spec.TypeRow = kGroupRow;
    spec.TypeCol = kGroupCol;
    spec.Top = 7;
    spec.Left = SelGroup.CodeLen == 6 ? 49 : 51;
    spec.Rows = 10;
    spec.HelpTopic = "SELG2";
    spec.ListKind = "S";
    // Position and cursor row go in here and are stored again after SelectList, so the list
    // reopens where the operator left it. A new build sets both to 0.
    spec.Current = SelGroup.Current;
    spec.CursorRow = SelGroup.CursorRow;
    if (SelGroup.Current != 0) values[1].clear();
    std::string code = values[1];
    const ProcStatus rc = SelectList(code, spec, "", "", "");
    values[1] = code;
    SelGroup.Current = spec.Current;
    SelGroup.CursorRow = spec.CursorRow;
    SelGroup.Typed = rc == kSGTyped;
    if (SelGroup.Typed) {
      FieldPos at{kGroupRow, kGroupCol, SelGroup.CodeLen, 0};
      int16_t edit_key = 0;
      int16_t error = 0;
      EditField(at, values[1], "FG", "", edit_key, error);
      // An error here only beeps; check_accept is what refuses a bad typed code at F5.
      if (error != 0) beep();
      ShowFields(positions, values, types);
    }
    // The key that ended the list becomes the form's key, which is how F5 reaches the loop in
    // SelectGroup.
    key = spec.LastKey;
    if (key == kEsc || key == kF5) exit = -1;
    // From the group field this gives 2 - 1 = 1, the drive field.
    if (key == kShiftTab) field = static_cast<int16_t>(field - 1);
  } catch (...) {
    (void)sys::TraceError(sys::kOutOfStringSpace, __LINE__, "TXBESELG(SGFieldBegin)");
  }
}

void SGFieldEnd(const std::string& screen, int16_t& key, int16_t& field, int16_t& exit) noexcept {
  (void)screen;
  (void)exit;
  try {
    // Tested before the field number, so F1 shows the same help topic on both fields.
    if (key == kF1) {
      std::string topic = "SELG2";
      int16_t help_field = 0;
      std::string file;
      ShowHelp(topic, help_field, file);
      return;
    }
    if (field != kGroupField || SelGroup.ListsAllowed) return;
    // From now on SGFieldBegin builds the list when the group field is entered, for the rest of
    // this SelectGroup call.
    if (key == kF6) SelGroup.ListsAllowed = true;
    // The F6 key is withdrawn whichever key ended the field; SGFieldBegin offers it again while
    // lists are still hidden.
    SetHotKey(extended_key(kF6), 0, "");
    ShowKeyLine();
  } catch (...) {
  }
}

void SGListFieldBegin(std::string& text, SelectListSpec& spec, int16_t& action) noexcept {
  FieldPos at{spec.TypeRow, spec.TypeCol, spec.TypeWidth, 0};
  int16_t key = 0;
  int16_t error = 0;
  EditField(at, text, "g", "", key, error);
  // SGFieldBegin reads this back after SelectList to decide between leaving the form and moving to
  // another field.
  spec.LastKey = key;
  action = -1;
}

}  // namespace lib::ui
