// form_engine.cpp: FullScreen, the field loop of every form: the set-up
// (start field, viewport, scroll marks, hot keys), the calls of the
// program's form hooks in their fixed order, the moves of the navigation
// keys over hidden and protected fields, F5 and the field-number mode of
// F2 on the command row. Showing and scrolling the page is form_view.cpp's,
// editing one field form_fields.cpp's, the hooks form_hooks.cpp's.
//
// Invariant: every field number the loop indexes with lies in 1 to m, the
// current size of the types array, which a hook may change; positions
// and values are grown to m after every hook (cover_fields).
#include <cmath>

#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/form_internal.h"
#include "lib/ui/forms.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;
namespace {

using namespace form_detail;

const std::string kSeparator(78, '\xC4');

// One running form: the caller's arrays and what the set-up decided.
struct Form {
  const std::string& screen;
  const FormControl& control;
  const std::vector<std::string>& lines;
  std::vector<FieldPos>& positions;
  std::vector<std::string>& types;
  const std::vector<std::string>& lists;
  std::vector<std::string>& values;
  bool f2 = false;

  int16_t m() const { return field_count(types); }
  bool in_form(int16_t f) const { return f >= 1 && f <= m(); }
};

using HookProc = void (*)(const std::string&, std::vector<FieldPos>&, std::vector<std::string>&,
                          std::vector<std::string>&, int16_t&, int16_t&, int16_t&) noexcept;

void call_hook(HookProc hook, Form& f, int16_t& key, int16_t& field, int16_t& exit) {
  hook(f.screen, f.positions, f.values, f.types, key, field, exit);
  cover_fields(f.positions, f.values, f.types);
}

// F2 is offered when the key labels give it a label. A form that does not
// offer it cannot be left in the field-number mode, so it never starts in
// the mode an earlier form left on.
bool offers_f2(std::string_view labels) {
  size_t comma = labels.find(',');
  if (comma == std::string_view::npos) return false;
  size_t end = labels.find(',', comma + 1);
  if (end == std::string_view::npos) end = labels.size();
  return end > comma + 1;
}

// Moves field (step +1 or -1, with wrap-round) until it is neither hidden
// nor protected; false when every field is.
bool skip_unusable(const Form& f, int16_t& field, int step) {
  int16_t m = f.m();
  for (int16_t n = 0; n <= m; ++n) {
    if (!hidden_or_protected(text_at(f.types, field))) return true;
    field = static_cast<int16_t>(field + step);
    if (field > m) field = 1;
    if (field < 1) field = m;
  }
  return false;
}

void set_engine_keys(const FormControl& control, std::string_view labels, HotKeySet& saved) {
  if (control.KeyMode == 0) {
    SaveHotKeys(saved, 1);
  } else if (control.KeyMode != 3) {
    SaveHotKeys(saved, 0);
  }
  SetHotKey(extended_key(kUp), kUp, "");
  SetHotKey(extended_key(kDown), kDown, "");
  SetHotKey(extended_key(kShiftTab), kShiftTab, "");
  SetHotKey("\t", kTab, "");
  SetHotKey("\x1b", kEsc, "Esc=Cancel");
  SetHotKey(extended_key(kPgUp), kPgUp, "");
  SetHotKey(extended_key(kPgDn), kPgDn, "");
  SetHotKey(extended_key(kCtrlHome), kCtrlHome, "");
  SetHotKey(extended_key(kCtrlEnd), kCtrlEnd, "");
  SetFKeyLabels(labels);
  ShowKeyLine();
}

// The scroll-mark column, and the two characters the marks will cover.
void set_scroll_marks(const FormControl& control, size_t page_rows) {
  FormEngineState& s = FormEngine;
  s.ScrollBarCol = 0;
  if (static_cast<long>(page_rows) <= s.ViewHeight) return;
  if (control.ScrollCol == 0) {
    long col = static_cast<long>(s.ViewLeft) + s.ViewWidth;
    s.ScrollBarCol = col > 80 ? int16_t{0} : clamp16(col);
  } else if (control.ScrollCol > 0) {
    s.ScrollBarCol = clamp16(std::min(80L, static_cast<long>(control.ScrollCol) + s.ViewLeft));
  }
  if (s.ScrollBarCol == 0) return;
  std::string top = read_cells(s.ViewTop, s.ScrollBarCol, 1);
  std::string bottom =
      read_cells(clamp16(static_cast<long>(s.ViewTop) + s.ViewHeight - 1), s.ScrollBarCol, 1);
  s.TopMark = top.empty() ? ' ' : top[0];
  s.BottomMark = bottom.empty() ? ' ' : bottom[0];
}

// The edit of the current field on the page.
void edit_current(Form& f, int16_t& field, int16_t& key) {
  FieldPos page = pos_at(f.positions, field);
  std::string type = text_at(f.types, field);
  if (type == "B") {
    EditRadioRun(field, f.positions, f.types, f.values, key, f.lines);
    return;
  }
  std::string list = edit_list_of(f.lists, page, field);
  int16_t error = 0;
  EditField(on_screen(page), f.values[static_cast<size_t>(field - 1)], type, list, key, error);
}

void page_up_down(const Form& f, int16_t key, int16_t& field) {
  int16_t m = f.m();
  long row = pos_at(f.positions, field).Row;
  if (key == kPgUp) {
    long target = row - FormEngine.ViewHeight;
    while (field > 1 && (hidden_or_protected(text_at(f.types, field)) ||
                         pos_at(f.positions, field).Row > target)) {
      --field;
    }
  } else {
    long target = row + FormEngine.ViewHeight;
    while (field < m && (hidden_or_protected(text_at(f.types, field)) ||
                         pos_at(f.positions, field).Row < target)) {
      ++field;
    }
  }
}

// What the key that ended a field does.
void act_on_key(Form& f, int16_t& key, int16_t& field, int16_t& exit) {
  int16_t m = f.m();
  bool wrap = f.control.NoWrap == 0;
  switch (key) {
    case 0:
    case kTab:
    case kDown:
      field = field == m ? (wrap ? int16_t{1} : m) : static_cast<int16_t>(field + 1);
      break;
    case kShiftTab:
    case kUp:
      field = field == 1 ? (wrap ? m : int16_t{1}) : static_cast<int16_t>(field - 1);
      break;
    case kCtrlHome:
      field = 1;
      break;
    case kCtrlEnd:
      field = m;
      break;
    case kPgUp:
    case kPgDn:
      page_up_down(f, key, field);
      break;
    case kF2:
      FormEngine.FieldNumberOn = FormEngine.FieldNumberOn != 0 ? int16_t{0} : int16_t{1};
      if (FormEngine.FieldNumberOn == 0) {
        PrintField(command_row(), 2, 78, FormEngine.FormColour, 0, "", kSeparator);
      }
      break;
    case kF5:
      if (f.control.KeyMode == 2 || f.control.KeyMode == 3) {
        exit = -1;
        break;
      }
      field = ValidateAllFields(f.positions, f.lists, f.types, f.values);
      if (field != 0) {
        beep();
      } else {
        call_hook(ScreenAccept, f, key, field, exit);
      }
      break;
    default:
      break;
  }
}

// Passes over hidden and protected fields in the direction the key went;
// with NoWrap a pass that wrapped round goes back beside where it began.
bool pass_over_unusable(const Form& f, int16_t key, int16_t& field) {
  int16_t t = field;
  if (key == kShiftTab || key == kPgDn || key == kUp || key == kCtrlEnd) {
    if (!skip_unusable(f, field, -1)) return false;
    if (field > t && f.control.NoWrap != 0) field = static_cast<int16_t>(t + 1);
  } else {
    if (!skip_unusable(f, field, +1)) return false;
    if (field < t && f.control.NoWrap != 0) field = static_cast<int16_t>(t - 1);
  }
  return true;
}

// The field loop; returns the key that ended the form.
int16_t field_loop(Form& f, int16_t& field) {
  int16_t key = 0;
  int16_t exit = 0;
  call_hook(ScreenBegin, f, key, field, exit);
  for (;;) {
    if (key == kEsc || !f.in_form(field) || exit != 0) break;
    call_hook(FieldBegin, f, key, field, exit);
    if (exit != 0) continue;
    if (!f.in_form(field)) break;
    key = 0;
    if (!has(text_at(f.types, field), 'X')) {
      ScrollToField(f.lines, f.positions, f.values, f.types, field);
      if (FormEngine.FieldNumberOn != 0 && f.f2) {
        FieldNumberMode(f.screen, f.positions, f.values, f.types, f.lists, key, field, exit,
                        f.lines);
        if (exit != 0) continue;
        if (!f.in_form(field)) break;
      } else {
        edit_current(f, field, key);
      }
    }
    if (key != kEsc && exit == 0) call_hook(FieldEnd, f, key, field, exit);
    if (exit != 0) continue;
    // Field 0 is left to the key: a hook that keeps the cursor on a field
    // with field - 1 and Enter does so on the first field too.
    if (field != 0 && !f.in_form(field)) break;
    act_on_key(f, key, field, exit);
    if (field == 0 || key == kF5 || !f.in_form(field)) continue;
    if (!pass_over_unusable(f, key, field)) break;
  }
  return key;
}

// A typed field number; anything that is no whole field number of the
// form gives 0 (VAL of the text, so 65537 is not field 1).
int16_t typed_field_number(const std::string& text) {
  double n = std::trunc(lib::system::NumericValue(text));
  return n >= 1 && n <= 32767 ? static_cast<int16_t>(n) : int16_t{0};
}

// Asks for a field number on the command row until one of the form is
// given (Esc takes field 1 for a number of no field); a protected or
// hidden field's number moves on to the next usable field.
void choose_field_number(const std::vector<std::string>& types, int16_t& key, int16_t& field) {
  int16_t row = command_row();
  int16_t m = field_count(types);
  do {
    int16_t n = typed_field_number(FieldInput(row, 8, 3, 3, 0, "N", key));
    if (key == kEsc) {
      if (n < 1 || n > m) n = 1;
    } else if (n >= 1 && n <= m) {
      for (int16_t tries = 0; tries < m && hidden_or_protected(text_at(types, n)); ++tries) {
        n = n == m ? int16_t{1} : static_cast<int16_t>(n + 1);
      }
    } else {
      ErrorBox("No such field number on this screen.");
    }
    field = n;
    PrintField(row, 8, 3, 2, 0, "N", std::to_string(field));
  } while (field < 1 || field > m);
}

// The chosen field edited on the command row, then shown again on the
// page when it is in view there.
void edit_on_command_row(std::vector<FieldPos>& positions, std::vector<std::string>& values,
                         std::vector<std::string>& types, const std::vector<std::string>& lists,
                         int16_t& key, int16_t field) {
  int16_t row = command_row();
  std::string type = text_at(types, field);
  FieldPos page = pos_at(positions, field);
  FieldPos p = page;
  p.Row = row;
  p.Col = 12;
  std::string& value = values[static_cast<size_t>(field - 1)];
  PrintField(row, 12, p.Len, 3, 0, type, value);
  if (has(type, '\x10')) PrintField(row, static_cast<int16_t>(12 + p.Len), 1, 16, 0, "", "\x10");
  int16_t error = 0;
  EditField(p, value, type, edit_list_of(lists, page, field), key, error);
  if (field_visible(page, type)) {
    FieldPos s = on_screen(page);
    PrintField(s.Row, s.Col, s.Len, has(type, 'O') ? 13 : 2, 0, type, value);
  }
}

}  // namespace

void FieldNumberMode(const std::string& screen, std::vector<FieldPos>& positions,
                     std::vector<std::string>& values, std::vector<std::string>& types,
                     const std::vector<std::string>& edit_lists, int16_t& key, int16_t& field,
                     int16_t& exit, const std::vector<std::string>& page_lines) noexcept {
  int16_t row = command_row();
  PrintField(row, 2, 78, 4, 0, "", "Field:");
  PrintField(row, 8, 3, 2, 0, "N", std::to_string(field));
  choose_field_number(types, key, field);
  int16_t chosen_by = key;
  FieldBegin(screen, positions, values, types, key, field, exit);
  cover_fields(positions, values, types);
  key = chosen_by;  // FieldBegin does not change the key
  if (exit != 0 || field < 1 || field > field_count(types)) return;
  if (key == 0) {
    if (text_at(types, field) == "B") {
      // A radio run is edited where it stands, with its brackets and marker.
      EditRadioRun(field, positions, types, values, key, page_lines);
    } else {
      edit_on_command_row(positions, values, types, edit_lists, key, field);
    }
  }
  if (key == kF2) PrintField(row, 2, 78, FormEngine.FormColour, 0, "", kSeparator);
}

int16_t FullScreen(const std::string& screen, const FormControl& control,
                   const std::vector<std::string>& page_lines, int16_t& field,
                   std::vector<FieldPos>& positions, std::vector<std::string>& types,
                   const std::vector<std::string>& edit_lists, std::vector<std::string>& values,
                   std::string_view key_labels) noexcept {
  FormEngineState& s = FormEngine;
  Form f{screen, control, page_lines, positions, types, edit_lists, values};
  cover_fields(positions, values, types);
  if (!f.in_form(field)) field = 1;
  if (f.m() == 0 || !skip_unusable(f, field, +1)) return 27;  // nothing to edit
  s.FormColour = control.Colour != 0 ? control.Colour : int16_t{1};
  s.ShowType = control.ShowType;
  s.Strict = control.Strict;
  s.NoEditLists = control.NoEditLists;
  f.f2 = offers_f2(key_labels);
  SetViewport(control.Top, control.Height, control.Left, control.Width);
  set_scroll_marks(control, page_lines.size());
  s.PaintedRow = 0;
  s.PaintedCol = 0;
  ScrollToField(page_lines, positions, values, types, field);
  HotKeySet saved;
  set_engine_keys(control, key_labels, saved);
  int16_t key = field_loop(f, field);
  if (s.ScrollBarCol != 0) {
    PrintField(s.ViewTop, s.ScrollBarCol, 1, s.FormColour, 0, "", std::string(1, s.TopMark));
    PrintField(clamp16(static_cast<long>(s.ViewTop) + s.ViewHeight - 1), s.ScrollBarCol, 1,
               s.FormColour, 0, "", std::string(1, s.BottomMark));
  }
  if (control.KeyMode != 3) RestoreHotKeys(saved);
  return key;
}

}  // namespace lib::ui
