// form_view.cpp: what a form shows: the viewport (SetViewport), the page
// scrolled so that the current field is visible (ScrollToField) with its
// scroll marks, the display of the fields by their types (ShowFields) and
// the radio-run editor, which scrolls and draws as it moves. The page is
// repainted only when the scroll position changes; moving between fields
// of one page prints only the field being edited.
#include "lib/ui/form_internal.h"
#include "lib/ui/forms.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

// One shared state ties the functions here together. SetViewport fixes the window and
// ScrollToField picks the page position for a field. When that position differs from the painted
// one, ScrollToField draws the page and then has ShowFields lay the fields over it. EditRadioRun
// goes through ScrollToField before every choice it draws, so a run longer than the viewport
// scrolls along.
FormEngineState FormEngine;

namespace {

using namespace form_detail;

// Both the stored value of a chosen radio field and the mark printed between its brackets.
const std::string kChosen = "\x04";

// The lowest and highest field that is neither hidden nor protected (1
// and m when there is none).
void editable_ends(const std::vector<std::string>& types, long& first, long& last) {
  // Two scans from opposite ends, each stopping at its first hit: with types "X", "P", "Y", "D",
  // "P" they give 3 and 4.
  long m = field_count(types);
  first = 1;
  last = m;
  for (long i = 1; i <= m; ++i) {
    if (!hidden_or_protected(text_at(types, i))) {
      first = i;
      break;
    }
  }
  for (long i = m; i >= 1; --i) {
    if (!hidden_or_protected(text_at(types, i))) {
      last = i;
      break;
    }
  }
}

void paint_page(const std::vector<std::string>& page_lines) {
  FormEngineState& s = FormEngine;
  long p = static_cast<long>(page_lines.size());
  // A negative width would turn into a huge size_t, so it counts as 0.
  size_t width = s.ViewWidth > 0 ? static_cast<size_t>(s.ViewWidth) : 0;
  for (long y = s.ViewTop; y <= static_cast<long>(s.ViewTop) + s.ViewHeight - 1; ++y) {
    // Viewport rows past the page's end are printed too, as blanks, so nothing of the former
    // position stays there.
    long r = s.FirstRow + (y - s.ViewTop);
    std::string line = r >= 1 && r <= p ? page_lines[static_cast<size_t>(r - 1)] : std::string();
    // Padding fills the part right of the text: with FirstCol 11 and width 80, a 30-character line
    // grows to 110, and the cut takes 20 characters of text and 60 blanks.
    line.append(width, ' ');
    size_t from = static_cast<size_t>(s.FirstCol - 1);
    std::string shown = from < line.size() ? line.substr(from, width) : std::string(width, ' ');
    PrintField(clamp16(y), s.ViewLeft, s.ViewWidth, s.FormColour, 0, "", shown);
  }
  if (s.ScrollBarCol == 0) return;
  std::string top = s.FirstRow > 1 ? "\x1e" : std::string(1, s.TopMark);
  // The first page row below the viewport: from row 1 with 19 rows it is 20, so the down mark
  // needs a page of at least 20 lines.
  long more_below = static_cast<long>(s.FirstRow) + s.ViewHeight;
  std::string bottom = p >= more_below ? "\x1f" : std::string(1, s.BottomMark);
  PrintField(s.ViewTop, s.ScrollBarCol, 1, s.FormColour, 0, "", top);
  PrintField(clamp16(static_cast<long>(s.ViewTop) + s.ViewHeight - 1), s.ScrollBarCol, 1,
             s.FormColour, 0, "", bottom);
}

// The brackets lie outside the field, one column to each side, hence Col - 1 and Len + 2.
void print_radio(const FieldPos& page_pos, const std::string& mark) {
  FieldPos p = on_screen(page_pos);
  PrintField(p.Row, static_cast<int16_t>(p.Col - 1), static_cast<int16_t>(p.Len + 2),
             FormEngine.FormColour, 0, "", "(" + mark + ")");
}

}  // namespace

void SetViewport(int16_t top, int16_t height, int16_t left, int16_t width) noexcept {
  FormEngineState& s = FormEngine;
  // Values below 1 are offsets: top 0 gives row 4 and -1 gives row 3; on a 25-row screen height 0
  // gives 19 rows and -2 gives 17.
  s.ViewTop = top >= 1 ? top : clamp16(static_cast<long>(top) + 4);
  s.ViewHeight =
      height >= 1 ? height : clamp16(static_cast<long>(height) + ScreenBlock.ScreenRows - 6);
  s.ViewLeft = left != 0 ? left : int16_t{1};
  // Uses the ViewLeft just set, so it has to come after it: left 11 leaves 70 columns.
  s.ViewWidth = width != 0 ? width : clamp16(80L - s.ViewLeft + 1);
}

void ScrollToField(const std::vector<std::string>& page_lines, std::vector<FieldPos>& positions,
                   std::vector<std::string>& values, std::vector<std::string>& types,
                   int16_t field) noexcept {
  FormEngineState& s = FormEngine;
  long p = static_cast<long>(page_lines.size());
  long first = 1;
  long last = 1;
  editable_ends(types, first, last);
  // When only one field is editable it is both first and last, and the page's top wins.
  if (field == first) {
    s.FirstRow = 1;
    s.FirstCol = 1;
  } else if (field == last) {
    // A 30-line page in 19 rows starts at row 12; a page shorter than the viewport stays at 1.
    s.FirstRow = clamp16(std::max(p - s.ViewHeight + 1, 1L));
    s.FirstCol = 1;
  }
  if (field >= 1 && field <= field_count(types)) {
    FieldPos f = pos_at(positions, field);
    // Moves the page just far enough, also correcting the jumps above: a field on row 25 in 19
    // rows makes row 7 the first.
    if (f.Row < s.FirstRow) {
      s.FirstRow = f.Row;
    } else if (static_cast<long>(f.Row) - s.ViewHeight + 1 > s.FirstRow) {
      s.FirstRow = clamp16(static_cast<long>(f.Row) - s.ViewHeight + 1);
    }
    // Four page columns stay visible left of the field; on the right the
    // field ends at the viewport's edge, its brackets and marker with it.
    long right = field_extent(f, text_at(types, field)).last;
    // The left margin is tested first: a field at column 30 with FirstCol 40 gives 26. Otherwise a
    // right end at 95 in 80 columns gives 16.
    if (static_cast<long>(f.Col) - 4 < s.FirstCol) {
      s.FirstCol = clamp16(std::max(static_cast<long>(f.Col) - 4, 1L));
    } else if (right + 1 - s.ViewWidth > s.FirstCol) {
      s.FirstCol = clamp16(right + 1 - s.ViewWidth);
    }
  }
  if (s.FirstRow < 1) s.FirstRow = 1;  // a field on no page row
  if (s.FirstCol < 1) s.FirstCol = 1;
  // FirstRow is at least 1 here, so a PaintedRow of 0 never matches and forces a repaint.
  if (s.FirstRow == s.PaintedRow && s.FirstCol == s.PaintedCol) return;
  paint_page(page_lines);
  // Must follow paint_page, which would otherwise print page text over the fields.
  ShowFields(positions, values, types);
  s.PaintedRow = s.FirstRow;
  s.PaintedCol = s.FirstCol;
}

void ShowFields(const std::vector<FieldPos>& positions, std::vector<std::string>& values,
                const std::vector<std::string>& types) noexcept {
  const FormEngineState& s = FormEngine;
  int16_t m = field_count(types);
  // The loop indexes values by field number, so every type needs an entry.
  if (values.size() < types.size()) values.resize(types.size());
  // Stays 0 until a field has really been printed and is 6 from then on; skipped fields leave it
  // alone.
  int16_t mode = 0;
  for (int16_t i = 1; i <= m; ++i) {
    const std::string& type = text_at(types, i);
    FieldPos page = pos_at(positions, i);
    if (has(type, 'X') || !field_visible(page, type)) continue;
    FieldPos p = on_screen(page);
    std::string& value = values[static_cast<size_t>(i - 1)];
    auto left = static_cast<int16_t>(p.Col - 1);
    auto wide = static_cast<int16_t>(p.Len + 2);
    // The order of the tests decides for combined letters: "PT" prints as a plain protected field,
    // without brackets and with its value unchanged.
    if (has(type, 'P')) {
      PrintField(p.Row, p.Col, p.Len, 7, mode, type, value);
    } else if (has(type, 'O')) {
      PrintField(p.Row, p.Col, p.Len, value_class(type, s.FormColour), mode, type, value);
    } else if (has(type, 'T')) {
      // Changes the caller's value too, not just the display: anything but "X" is stored as a
      // blank.
      if (value != "X") value = " ";
      PrintField(p.Row, left, wide, s.FormColour, mode, "", "[" + value + "]");
    } else if (has(type, 'B')) {
      if (value != kChosen) value = " ";
      PrintField(p.Row, left, wide, s.FormColour, mode, "", "(" + value + ")");
    } else {
      PrintField(p.Row, p.Col, p.Len, 2, mode, type, value);
    }
    if (has(type, '\x10')) {
      PrintField(p.Row, static_cast<int16_t>(p.Col + p.Len), 1, marker_class(s.FormColour), 6, "",
                 "\x10");
    }
    mode = 6;
  }
}

void EditRadioRun(int16_t& field, std::vector<FieldPos>& positions, std::vector<std::string>& types,
                  std::vector<std::string>& values, int16_t& key,
                  const std::vector<std::string>& page_lines) noexcept {
  key = 0;
  int16_t m = field_count(types);
  if (field < 1 || field > m) return;
  cover_fields(positions, values, types);
  HotKeySet saved;
  SaveHotKeys(saved, 0);
  int16_t first = field;
  while (first > 1 && text_at(types, first - 1) == "B") --first;
  int16_t last = first;
  while (last < m && text_at(types, last + 1) == "B") ++last;
  int16_t current = field;
  for (int16_t i = first; i <= last; ++i) {
    if (values[static_cast<size_t>(i - 1)] == kChosen) current = i;
  }
  if (FormEngine.ShowType != 0) {
    PrintField(message_row(), 1, 80, 7, 0, "", " Type:Choose one (\x18\x19\x1b\x1a)");
  }
  SetHotKey(extended_key(kLeft), kLeft, "");
  SetHotKey(extended_key(kRight), kRight, "");
  for (;;) {
    ScrollToField(page_lines, positions, values, types, current);
    const FieldPos& page = positions[static_cast<size_t>(current - 1)];
    print_radio(page, kChosen);
    FieldPos p = on_screen(page);
    FieldInput(p.Row, p.Col, p.Len, FormEngine.FormColour, 0, "O", key);
    int16_t next = current;
    if (key == kUp || key == kLeft) {
      next = current == first ? last : static_cast<int16_t>(current - 1);
    } else if (key == kDown || key == kRight) {
      next = current == last ? first : static_cast<int16_t>(current + 1);
    } else {
      break;
    }
    values[static_cast<size_t>(current - 1)] = " ";
    print_radio(page, " ");
    current = next;
  }
  RestoreHotKeys(saved);
  values[static_cast<size_t>(current - 1)] = kChosen;
  field = key == kShiftTab ? first : last;
}

}  // namespace lib::ui
