// field_editor.cpp: FieldInput, the one-line field editor. It edits the
// text already on the screen at the field's cells in overwrite mode,
// fills in the literals of an edit mask by itself, and checks and
// normalises numbers when the field is left. The hot-key table it ends on
// is hot_keys.cpp's; keys come through the kernel's wait_key.
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
namespace {

using lib::system::TrimBoth;
using lib::system::TrimRight;
using lib::system::UpperAscii;

struct FieldType {
  bool auto_exit = false;
  bool action = false;
  bool upper = false;
  bool hidden = false;
  bool date = false;
  bool hours = false;
  bool keep_padded = false;
  bool numeric = false;
  bool has_mask = false;
  int decimals = -1;  // -1: as typed ("N"); meaningless for text fields
  std::string mask;   // length + 1 positions, '#' where the operator types
};

FieldType read_type(std::string_view type, int length) {
  FieldType t;
  t.auto_exit = type.find('A') != std::string_view::npos;
  t.action = type.find('O') != std::string_view::npos;
  t.upper = type.find('U') != std::string_view::npos;
  t.hidden = type.find('I') != std::string_view::npos;
  t.date = type.find('D') != std::string_view::npos;
  t.hours = type.find('H') != std::string_view::npos;
  t.keep_padded = type.find('C') != std::string_view::npos;
  size_t digit = type.find_first_of("0123456789");
  bool any_decimals = type.find('N') != std::string_view::npos;
  if (t.date) {
    t.decimals = 0;
  } else if (digit != std::string_view::npos) {
    t.decimals = type[digit] - '0';
  }
  t.numeric = t.date || digit != std::string_view::npos || any_decimals;
  t.mask.assign(static_cast<size_t>(length) + 1, '#');
  size_t q1 = type.find('\'');
  if (q1 != std::string_view::npos) {
    size_t q2 = type.find('\'', q1 + 1);
    if (q2 == std::string_view::npos) q2 = type.size();
    std::string_view m = type.substr(q1 + 1, q2 - q1 - 1);
    t.has_mask = true;
    t.numeric = true;
    // The mask ends under the field's last column. A control character
    // (a damaged type text) is no literal: it could not type itself, and
    // the editor would spin on it without ever waiting for a key.
    for (size_t i = 0; i < m.size(); ++i) {
      long at = static_cast<long>(length) - static_cast<long>(m.size()) + static_cast<long>(i);
      if (at >= 0 && static_cast<uint8_t>(m[i]) >= ' ') t.mask[static_cast<size_t>(at)] = m[i];
    }
  }
  return t;
}

bool literal_at(const FieldType& t, int p) {
  return t.has_mask && p >= 1 && static_cast<size_t>(p) <= t.mask.size() &&
         t.mask[static_cast<size_t>(p - 1)] != '#';
}

// Deletes the character at p (from 1); the rest moves left, a blank enters.
void delete_at(std::string& text, int p) {
  text.erase(static_cast<size_t>(p - 1), 1);
  text.push_back(' ');
}

struct Editor {
  int16_t row = 1;
  int16_t column = 1;
  int16_t length = 0;
  int16_t colour_class = 0;
  int16_t mode = 0;
  FieldType type;
  std::string text;
  int p = 1;
  int16_t exit_key = 0;
  bool by_key = false;  // ended by Enter or a hot key (not by running off)

  // The text goes by value: mode 3 would hand the formatted text back in
  // place of the one being edited (the stars of a hidden field).
  void show() {
    PrintField(row, column, length, colour_class, mode, type.hidden ? "I" : "",
               std::string_view(text));
  }
  void edit_key(const std::string& key);
  void run();
};

void Editor::edit_key(const std::string& key) {
  bool extended = key.size() == 2 && key[0] == '\0';
  int code =
      extended ? static_cast<uint8_t>(key[1]) : (key.empty() ? 0 : static_cast<uint8_t>(key[0]));
  if (!extended && code == kBackspace) {
    if (p == 1) return;
    delete_at(text, --p);
    if (literal_at(type, p) && p > 1) delete_at(text, --p);
  } else if (extended && code == kLeft) {
    if (p > 1) --p;
    if (literal_at(type, p) && p > 1) --p;
  } else if (extended && code == kRight) {
    if (p <= length) ++p;
  } else if (extended && code == kHome) {
    p = 1;
  } else if (extended && code == kEnd) {
    p = static_cast<int>(TrimRight(text).size()) + 1;
  } else if (extended && code == kDel) {
    if (p <= length)
      delete_at(text, p);
    else
      beep();
  } else if (extended && code == kIns) {
    if (static_cast<long>(TrimRight(text).size()) >= length) {
      beep();
    } else if (p <= length) {
      text.insert(static_cast<size_t>(p - 1), 1, ' ');
      text.resize(static_cast<size_t>(length));
    }
  } else if (extended || code < 32) {
    return;
  } else if (p <= length) {
    text[static_cast<size_t>(p - 1)] = type.upper ? UpperAscii(key.substr(0, 1))[0] : key[0];
    ++p;
  } else {
    beep();  // behind a field without auto-exit
  }
}

void Editor::run() {
  p = 1;
  int last = type.auto_exit ? length : length + 1;
  while (p <= last) {
    place_cursor(row, column + p - 1, true);
    // A literal of the mask types itself (not in an action field, whose
    // cursor never moves: it would wait for nothing, forever).
    std::string key = literal_at(type, p) && !type.action
                          ? std::string(1, type.mask[static_cast<size_t>(p - 1)])
                          : wait_key();
    int16_t value = 0;
    std::string code = key.size() < 2 ? key + std::string(2 - key.size(), ' ') : key.substr(0, 2);
    for (int s = 1; s <= kHotKeySlots && value == 0; ++s) {
      const HotKey& k = HotKeyTable[static_cast<size_t>(s)];
      if (k.Value != 0 && k.Code == code) value = k.Value;
    }
    bool enter = key == "\r";
    if (enter || value != 0) {
      exit_key = value;
      by_key = true;
      if ((enter || type.numeric) && p != 1) {
        text.resize(static_cast<size_t>(p - 1));
        text.resize(static_cast<size_t>(length), ' ');
        show();
      }
      return;
    }
    if (!type.action) edit_key(key);
    show();
  }
}

// Steps of the clean-up: literals out, "various"/"none", padding, capitals.
std::string clean_up(const FieldType& t, std::string text, int16_t length) {
  if (t.has_mask) {
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
      if (i >= t.mask.size() || t.mask[i] == '#') kept.push_back(text[i]);
    }
    text = kept;
  }
  std::string trimmed = TrimBoth(text);
  char first = trimmed.empty() ? ' ' : trimmed[0];
  // The value as VAL reads it: "-1.5" is not "none", and a long run of
  // digits never wraps round into the "various" range.
  double n = lib::system::NumericValue(text);
  if (t.date && length > 6) {
    if (first == 'V' || first == 'v' || (n >= 1 && n <= 9999)) {
      text = "1";
    } else if (first == 'N' || first == 'n' || n == -1) {
      text = "-1";
    }
  } else if (t.hours && (first == 'N' || first == 'n' || n == -1)) {
    text = "-1";
  }
  if (t.keep_padded) {
    if (static_cast<long>(text.size()) < length) text.resize(static_cast<size_t>(length), ' ');
  } else {
    text = TrimRight(text);
  }
  if (t.upper) text = UpperAscii(text);
  return text;
}

// Checks and normalises a number; false when it is invalid or too long.
bool normalise_number(const FieldType& t, std::string& text, int16_t length) {
  int16_t int_digits = 0;
  int16_t dec_digits = 0;
  int16_t negative = 0;
  if (lib::system::ParseNumText(text, int_digits, dec_digits, negative) != 0) return false;
  if (t.has_mask) return true;
  int d = t.decimals < 0 ? dec_digits : t.decimals;
  text = TrimBoth(text);
  if (text.find('.') == std::string::npos && d != 0) {
    // Implied decimal point: "1234" in a 2-decimal field means 12.34.
    text = lib::system::ZeroPadNum(text, static_cast<int16_t>(d));
    text.insert(text.size() - static_cast<size_t>(d), ".");  // ZeroPadNum left >= d digits
  }
  if (lib::system::ParseNumText(text, int_digits, dec_digits, negative) != 0) return false;
  text = lib::system::RoundNumText(text, dec_digits, static_cast<int16_t>(d));
  if (static_cast<long>(text.size()) > length) return false;
  text = lib::system::PadText(text, " ", "L", length);
  return true;
}

}  // namespace

std::string FieldInput(int16_t row, int16_t column, int16_t length, int16_t colour_class,
                       int16_t mode, std::string_view type, int16_t& exit_key) noexcept {
  Editor ed;
  ed.row = (row < 1 || row > ScreenBlock.ScreenRows) ? int16_t{1} : row;
  ed.column = (column < 1 || column > 80) ? int16_t{1} : column;
  if (length < 0) length = 0;
  if (ed.column + length - 1 > 80) length = static_cast<int16_t>(81 - ed.column);
  ed.length = length;
  ed.colour_class = colour_class;
  ed.mode = mode;
  ed.type = read_type(type, length);
  exit_key = 0;
  if (length == 0 && ed.type.auto_exit && mode != 4) {
    // Nothing can be typed into an auto-exit field without cells: it ends
    // at once, as an input that was not made (a numeric one would
    // otherwise fail its check, beep and start again, for ever).
    exit_key = -1;
    return std::string();
  }
  std::string& transfer = lib::system::LastErrorBlock.FieldTransfer;
  for (;;) {
    ed.exit_key = 0;
    ed.by_key = false;
    if (mode == 4) {
      ed.text = transfer;
      transfer.clear();
    } else {
      if (ed.type.hidden) {
        ed.text = transfer;
        transfer.clear();
        ed.text.resize(static_cast<size_t>(length), ' ');
      } else {
        ed.text = read_cells(ed.row, ed.column, length);
        ed.text.resize(static_cast<size_t>(length), ' ');
      }
      ed.show();
      ed.run();
      if (mode == 8 && ed.by_key && ed.p == 1) ed.exit_key = static_cast<int16_t>(-ed.exit_key);
    }
    std::string result = clean_up(ed.type, ed.text, length);
    bool ok = !ed.type.numeric || normalise_number(ed.type, result, length);
    if (!ok && mode == 4) {
      exit_key = -1;
      return std::string();
    }
    if (ok) {
      exit_key = ed.exit_key;
      if (mode != 4 && !ed.type.has_mask) {
        ed.text = result;
        ed.show();
      }
      return exit_key == -1 ? std::string() : result;
    }
    beep();
  }
}

}  // namespace lib::ui
