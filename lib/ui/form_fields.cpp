// form_fields.cpp: one form field by its type letters: EditField (the
// interactive edit and the validate-only check), the validation chain
// with its normalisations, the type description of the message line
// (FieldTypeText) and ValidateAllFields. Toggles are edited here too; the
// radio runs (EditRadioRun) and the display of a whole form are
// form_view.cpp's. Numbers are read with NumericValue, the system's VAL.
#include "lib/system/text_helpers.h"
#include "lib/ui/form_internal.h"
#include "lib/ui/forms.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;

namespace form_detail {
// The required rule of a type of exactly "r" (form_hooks.cpp sets it).
extern bool exact_r_required;
}  // namespace form_detail

namespace {

using namespace form_detail;
using lib::system::NumericValue;
using lib::system::PadText;
using lib::system::TrimLeft;
using lib::system::TrimRight;
using lib::system::UpperAscii;

constexpr std::string_view kNumericLetters = "0123456789ND+'";
constexpr std::string_view kCodeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
const std::string kSpace = " ";

int16_t numeric_kind_of(std::string_view type) {
  for (char c : type) {
    size_t at = kNumericLetters.find(c);
    if (at != std::string_view::npos) return static_cast<int16_t>(at + 1);
  }
  return 0;
}

bool blank(std::string_view value) {
  return TrimRight(value).empty();
}

// The keys that validate the field they leave (0 is Enter when Enter is
// no hot key).
bool validating_key(int16_t key) {
  switch (key) {
    case kUp:
    case kDown:
    case kShiftTab:
    case kTab:
    case kEnter:
    case 0:
    case kF2:  // clang-format off
    case kF5: case kPgUp: case kPgDn: case kCtrlHome: case kCtrlEnd:
      return true;  // clang-format on
    default:
      return false;
  }
}

// "V" and "Y": the value must be one item of the edit list; a blank one
// takes the list's last character when it stands just before it, so a
// blank "Y" field becomes "N".
bool choice_ok(std::string& value, const std::string& list, int16_t length) {
  if (static_cast<long>(value.size()) < length) value.resize(static_cast<size_t>(length), ' ');
  size_t at = list.find(value);
  long p = at == std::string::npos ? 0 : static_cast<long>(at) + 1;
  if (p == 0 || value.find(',') != std::string::npos) return false;
  if (blank(value) && static_cast<long>(list.size()) == p + 1) value = list.substr(list.size() - 1);
  return true;
}

// A date: -1 ("none") and 1 to 9999 ("various") need no date check when
// the picture has 6 characters or more.
bool date_ok(const std::string& value, const std::string& picture) {
  double n = NumericValue(value);
  if (n == 0 || n < -1) return false;
  if (picture.size() < 6 || n >= 10000) return lib::system::CheckDate(value, picture) == 0;
  return true;
}

bool range_ok(const std::string& value, const std::string& list) {
  size_t comma = list.find(',');
  double n = NumericValue(value);
  double low = NumericValue(list.substr(0, comma));
  double high = comma == std::string::npos ? 0 : NumericValue(list.substr(comma + 1));
  return n >= low && n <= high;
}

// "G" and "g": left-filled with "_" to the width, then codes only.
bool code_ok(std::string& value, std::string_view type, int16_t length) {
  if (blank(value)) return !has(type, 'G');
  value = PadText(TrimLeft(value), "_", "L", length);
  for (size_t i = 0; i < value.size() && static_cast<long>(i) < length; ++i) {
    if (kCodeCharacters.find(value[i]) == std::string_view::npos) return false;
  }
  return true;
}

bool letters_ok(const std::string& value) {
  for (char c : UpperAscii(value)) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// The validation chain, in its order; true when the value passes. The
// value comes back normalised.
bool valid(std::string& value, std::string_view type, std::string list, int16_t length,
           int16_t kind) {
  bool ok = true;
  if (type.find_first_of("YVEGg") != std::string_view::npos) value = UpperAscii(value);
  if (has(type, 'Y')) list = "Y N";
  if (has(type, 'V') || has(type, 'Y')) {
    ok = choice_ok(value, list, length);
  } else if (has(type, 'D')) {
    ok = date_ok(value, list);
  } else if (has(type, 'H')) {
    ok = NumericValue(value) >= -1;
  } else if (has(type, 'E')) {
    ok = value.find_first_not_of(list) == std::string::npos;
  } else if (has(type, 'R')) {
    ok = range_ok(value, list);
  } else if (!has(type, 'B') && has(type, 'r')) {
    // Only a type of exactly "r" gets here with a blank value.
    ok = !(blank(value) || (kind != 0 && NumericValue(value) == 0));
  }
  if (has(type, 'G') || has(type, 'g')) ok = code_ok(value, type, length) && ok;
  if (has(type, 'a')) ok = letters_ok(value) && ok;
  if (has(type, '+')) ok = NumericValue(value) > 0 && ok;
  return ok;
}

// A blank (or, numeric, zero) value of an "r" type skips every check,
// unless the type is exactly "r" and the program requires those.
bool checked(const std::string& value, std::string_view type, int16_t kind) {
  if (!has(type, 'r')) return true;
  if (!(blank(value) || (kind != 0 && NumericValue(value) == 0))) return true;
  return (type == "r" || type == "Fr") && exact_r_required;
}

void show_type_text(const std::string& message, int16_t colour_class) {
  PrintField(message_row(), 1, 80, colour_class, 0, "", message);
}

// The toggle: Space flips, "X", "x" and Up select, Down clears; any other
// key leaves with the value read back from the screen ("X" or "").
void edit_toggle(const FieldPos& p, std::string& value, const std::string& message, int16_t& key) {
  SetHotKey(" ", 1, "");
  SetHotKey("X", 2, "");
  SetHotKey("x", 2, "");
  if (FormEngine.ShowType != 0) show_type_text(message, 7);
  for (;;) {
    value = FieldInput(p.Row, p.Col, p.Len, FormEngine.FormColour, 0, "O", key);
    std::string mark;
    if (key == kUp || key == 2) {
      mark = "X";
    } else if (key == kDown) {
      mark = " ";
    } else if (key == 1) {
      mark = value == "X" ? " " : "X";
    } else {
      break;
    }
    PrintField(p.Row, static_cast<int16_t>(p.Col - 1), static_cast<int16_t>(p.Len + 2),
               FormEngine.FormColour, 0, "", "[" + mark + "]");
  }
  SetHotKey(" ", 0, "");
  SetHotKey("X", 0, "");
  SetHotKey("x", 0, "");
}

// The next item of a "V" list for Space: step 0 is the value the field
// was entered with; after the last item the first comes again.
void step_choice(std::string& value, const std::string& list, bool comma_list, int16_t length,
                 long& step) {
  long w = static_cast<long>(length) + (comma_list ? 1 : 0);
  step = static_cast<long>(list.size()) <= w * step ? 1 : step + 1;
  size_t from = static_cast<size_t>((step - 1) * w);
  value = from < list.size() ? list.substr(from, static_cast<size_t>(length > 0 ? length : 0))
                             : std::string();
}

struct Edit {
  FieldPos p;
  std::string_view type;
  std::string list;
  std::string message;
  int16_t display = 2;
  bool comma_list = false;
  long step = 0;
};

// One interactive round: the editor (and Space through a "V" list) until
// a key other than Space ends it.
void edit_once(Edit& e, std::string& value, int16_t& key, int16_t& error) {
  if (error != 0 || FormEngine.ShowType != 0) show_type_text(e.message, error != 0 ? 5 : 7);
  for (;;) {
    if (has(e.type, 'I')) PrintField(e.p.Row, e.p.Col, e.p.Len, 3, 4, "", value);
    value = FieldInput(e.p.Row, e.p.Col, e.p.Len, 3, 0, e.type, key);
    if (key != 1 || !has(e.type, 'V')) break;
    step_choice(value, e.list, e.comma_list, e.p.Len, e.step);
    PrintField(e.p.Row, e.p.Col, e.p.Len, e.display, 0, e.type, value);
  }
  if (error != 0) show_type_text("", 7);
  error = 0;
}

// The value as the editor would hand it back (validate-only). A text
// that is no number in a numeric field fails, and is kept as it was so
// that the operator finds it to correct.
bool editor_check(std::string& value, std::string_view type, int16_t length) {
  PrintField(0, 0, length, 0, 4, has(type, 'I') ? std::string_view() : type, value);
  int16_t check = 0;
  std::string normal = FieldInput(0, 0, length, 0, 4, type, check);
  if (check == -1) return false;
  value = normal;
  return true;
}

}  // namespace

std::string FieldTypeText(std::string_view type, std::string_view edit_list, int16_t length,
                          int16_t& numeric_kind) noexcept {
  using lib::system::ReplaceAll;
  int16_t kind = numeric_kind_of(type);
  numeric_kind = kind;
  std::string text;
  if (has(type, 'O')) {
    text = "Action";
  } else if (has(type, 'T')) {
    text = "Toggle - 'X' or '\x18' selects, '\x19' de-selects, Space Bar toggles";
  } else if (kind != 0) {
    text = "Numeric";
    if (kind <= 10) text += "," + lib::system::NumText(kind - 1) + " decimal places";
  } else if (has(type, 'Y')) {
    text = "Y/Blk=N";
  } else if (has(type, 'a')) {
    text = "Alphabetic";
  } else if (has(type, 'G') || has(type, 'g')) {
    text = "Alpha-Numeric, no blanks allowed";
  }
  if (has(type, 'V')) {
    text = "Choice - <Space> selects";
  } else if (kind == 12) {
    text = "Date";
  } else if (has(type, 'E')) {
    text = "Character Set";
  } else if (has(type, 'R')) {
    text += " Range:";
  }
  if (text.empty()) text = "String";
  if (has(type, '+') && !has(type, 'R')) text += " (Must Be Positive) ";
  if (!edit_list.empty()) {
    std::string tail;
    if (has(type, 'R')) {
      tail = ReplaceAll(edit_list, 1, ",", "-");
      if (length == 1) tail = ReplaceAll(tail, 1, " ", "<Blk>");
    } else {
      tail = "  Edit:" +
             (length == 1 ? ReplaceAll(edit_list, 1, " ", "<Blk>") : std::string(edit_list));
    }
    if (text.size() + tail.size() <= 80) text += tail;
  }
  if (text.size() < 74) text = " Type:" + text;
  return text;
}

void EditField(const FieldPos& position, std::string& value, std::string_view type,
               std::string_view edit_list, int16_t& key, int16_t& error) noexcept {
  key = 0;
  error = 0;
  bool validate_only = has(type, 'F');
  Edit e;
  e.p = position;
  e.type = type;
  e.list = std::string(edit_list);
  int16_t kind = numeric_kind_of(type);
  if (!validate_only) {
    e.message = FieldTypeText(type, edit_list, position.Len, kind);
    if (has(type, 'V')) SetHotKey(kSpace, 1, "");
    e.comma_list = has(e.list, ',');
    e.display = value_class(type, FormEngine.FormColour);
  }
  if (has(type, 'T')) {
    if (!validate_only) edit_toggle(position, value, e.message, key);
    return;
  }
  if (has(type, 'P')) return;
  for (;;) {
    if (validate_only) {
      if (!editor_check(value, type, position.Len)) {
        error = -1;
        return;
      }
    } else {
      edit_once(e, value, key, error);
    }
    if (checked(value, type, kind) && (validate_only || validating_key(key)) &&
        !valid(value, type, e.list, position.Len, kind)) {
      error = -1;
    }
    if (validate_only) return;
    if (error != 0) {
      if (has(type, 'W') && FormEngine.Strict == 0) {
        error = 0;
      } else {
        beep();
      }
    }
    PrintField(position.Row, position.Col, position.Len, e.display, 0, type, value);
    if (has(type, 'V') && error == 0) SetHotKey(kSpace, 0, "");
    if (error == 0) return;
  }
}

int16_t ValidateAllFields(const std::vector<FieldPos>& positions,
                          const std::vector<std::string>& edit_lists,
                          const std::vector<std::string>& types,
                          std::vector<std::string>& values) noexcept {
  int16_t m = field_count(types);
  if (values.size() < types.size()) values.resize(types.size());
  for (int16_t i = 1; i <= m; ++i) {
    const std::string& type = text_at(types, i);
    if (has(type, 'X')) continue;
    FieldPos p = pos_at(positions, i);
    std::string list = edit_list_of(edit_lists, p, i);
    int16_t key = 0;
    int16_t error = 0;
    EditField(p, values[static_cast<size_t>(i - 1)], "F" + type, list, key, error);
    if (error != 0) return i;
  }
  return 0;
}

}  // namespace lib::ui
