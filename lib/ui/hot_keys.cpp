// hot_keys.cpp: the program's hot-key table: defining and removing keys
// (the free keys kept packed from slot 13), the F-key labels, saving and
// restoring the table around a module's work, and the key-help line drawn
// from it. The field editor that reads the table is field_editor.cpp.
#include "lib/system/text_helpers.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"

namespace lib::ui {

HotKeySet HotKeyTable;

namespace {

constexpr int kFirstFreeSlot = 13;
const std::string kEmptyCode(2, '\0');

// A key as a slot holds it: one character padded with a blank, or the
// two characters of an extended key.
std::string slot_code(std::string_view key) {
  std::string code(key.substr(0, 2));
  if (code.size() < 2) code.resize(2, ' ');
  return code;
}

std::string slot_label(std::string_view label) {
  std::string l(label.substr(0, 12));
  l.resize(12, ' ');
  return l;
}

// Slot of Enter, Esc and F1-F10; 0 for any other key.
int fixed_slot(std::string_view key) {
  if (key.size() == 1 && key[0] == '\r') return 11;
  if (key.size() == 1 && key[0] == '\x1b') return 12;
  if (key.size() == 2 && key[0] == '\0') {
    int scan = static_cast<uint8_t>(key[1]);
    if (scan >= 59 && scan <= 68) return scan - 58;
  }
  return 0;
}

int free_slot_for(const std::string& code, bool defining) {
  for (int s = kFirstFreeSlot; s <= kHotKeySlots; ++s) {
    const HotKey& k = HotKeyTable[static_cast<size_t>(s)];
    if (k.Code == code) return s;
    if (defining && k.Code == kEmptyCode) return s;
  }
  return 0;
}

bool shown(const HotKey& k) {
  return k.Value != 0 && static_cast<uint8_t>(k.Label[0]) > ' ';
}

}  // namespace

void SetHotKey(std::string_view key, int16_t value, std::string_view label) noexcept {
  std::string code = slot_code(key);
  int slot = fixed_slot(key);
  if (slot == 0) slot = free_slot_for(code, value != 0);
  if (slot == 0) return;
  HotKey& k = HotKeyTable[static_cast<size_t>(slot)];
  k.Value = value;
  k.Label = slot_label(label);
  if (value != 0) {
    k.Code = code;
    return;
  }
  k.Code = kEmptyCode;
  // Keep the active keys packed from slot 13: the emptied entry moves up
  // past every active one after it.
  for (int s = slot; s >= kFirstFreeSlot && s < kHotKeySlots; ++s) {
    HotKey& here = HotKeyTable[static_cast<size_t>(s)];
    const int after = s + 1;
    HotKey& next = HotKeyTable[static_cast<size_t>(after)];
    if (next.Value == 0) break;
    std::swap(here, next);
  }
}

void SetFKeyLabels(std::string_view labels) noexcept {
  size_t start = 0;
  for (int i = 1; i <= 10; ++i) {
    HotKey& k = HotKeyTable[static_cast<size_t>(i)];
    if (start >= labels.size()) {
      k.Value = 0;
      k.Code = kEmptyCode;
      continue;
    }
    size_t comma = labels.find(',', start);
    if (comma == std::string_view::npos) comma = labels.size();
    std::string_view item = labels.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) {
      k.Value = 0;
      k.Code = kEmptyCode;
    } else {
      k.Value = static_cast<int16_t>(58 + i);
      k.Code = std::string(1, '\0') + static_cast<char>(58 + i);
      k.Label = slot_label(item);
    }
  }
}

void SaveHotKeys(HotKeySet& saved, int16_t clear) noexcept {
  saved = HotKeyTable;
  if (clear != 0) HotKeyTable = HotKeySet{};
}

void RestoreHotKeys(const HotKeySet& saved) noexcept {
  HotKeyTable = saved;
  ShowKeyLine();
}

void ShowKeyLine() noexcept {
  using lib::system::TrimRight;
  std::string text;
  for (int s : {11, 12}) {
    const HotKey& k = HotKeyTable[static_cast<size_t>(s)];
    if (shown(k)) text += " " + TrimRight(k.Label);
  }
  for (int s = 1; s <= 10; ++s) {
    const HotKey& k = HotKeyTable[static_cast<size_t>(s)];
    if (shown(k)) text += " F" + std::to_string(s) + "=" + TrimRight(k.Label);
  }
  for (int s = kFirstFreeSlot; s <= kHotKeySlots; ++s) {
    const HotKey& k = HotKeyTable[static_cast<size_t>(s)];
    if (k.Value == 0) break;
    if (shown(k)) text += " " + TrimRight(k.Label);
  }
  int16_t rows = ScreenBlock.ScreenRows;
  PrintField(rows, 1, 80, 0, 0, "", text.substr(0, 80));
  PrintField(static_cast<int16_t>(rows - 1), 1, 80, 1, 0, "", "");
}

int16_t HotKeyValue(std::string_view key) noexcept {
  std::string code = slot_code(key);
  for (int s = 1; s <= kHotKeySlots; ++s) {
    if (HotKeyTable[static_cast<size_t>(s)].Code == code) {
      return HotKeyTable[static_cast<size_t>(s)].Value;
    }
  }
  return 0;
}

}  // namespace lib::ui
