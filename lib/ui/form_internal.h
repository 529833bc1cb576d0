// form_internal.h: small helpers the form engine (form_engine.cpp), the
// viewport and the radio-run editor (form_view.cpp) and the field types
// (form_fields.cpp) share: type-letter tests, safe access to the caller's
// arrays, page-to-screen coordinates and the visibility test. Not part of
// the library's interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ui/forms.h"
#include "lib/ui/screen.h"

namespace lib::ui::form_detail {

inline bool has(std::string_view type, char letter) {
  return type.find(letter) != std::string_view::npos;
}
inline bool hidden_or_protected(std::string_view type) {
  return has(type, 'X') || has(type, 'P');
}

// The number of fields: the size of the types array, within 16 bits.
inline int16_t field_count(const std::vector<std::string>& types) {
  return types.size() > 32767 ? int16_t{32767} : static_cast<int16_t>(types.size());
}

// Element i (from 1) of an array, or an empty default outside it.
inline const std::string& text_at(const std::vector<std::string>& a, long i) {
  static const std::string kEmpty;
  return i >= 1 && static_cast<size_t>(i) <= a.size() ? a[static_cast<size_t>(i - 1)] : kEmpty;
}
inline FieldPos pos_at(const std::vector<FieldPos>& a, long i) {
  return i >= 1 && static_cast<size_t>(i) <= a.size() ? a[static_cast<size_t>(i - 1)] : FieldPos{};
}

// Grows positions and values to one entry per type, so that no field
// number from 1 to m lies outside them.
inline void cover_fields(std::vector<FieldPos>& positions, std::vector<std::string>& values,
                         const std::vector<std::string>& types) {
  if (positions.size() < types.size()) positions.resize(types.size());
  if (values.size() < types.size()) values.resize(types.size());
}

// Display class of a field: action fields stand out, others are class 2.
inline int16_t value_class(std::string_view type, int16_t form_colour) {
  if (!has(type, 'O')) return 2;
  return form_colour == 4 ? int16_t{16} : int16_t{13};
}

// The marker classes: the list marker and action fields on a class-4 form.
inline int16_t marker_class(int16_t form_colour) {
  return form_colour == 4 ? int16_t{16} : int16_t{13};
}

// Page columns a field covers on the screen: the brackets of toggle and
// radio fields stand one column left and right of it, the list marker
// one column right.
struct Extent {
  long first = 0;
  long last = 0;
};
inline bool bracketed(std::string_view type) {
  return !has(type, 'P') && !has(type, 'O') && (has(type, 'T') || has(type, 'B'));
}
inline Extent field_extent(const FieldPos& p, std::string_view type) {
  Extent e{p.Col, static_cast<long>(p.Col) + p.Len - 1};
  if (bracketed(type)) {
    e.first -= 1;
    e.last += 1;
  } else if (has(type, '\x10')) {
    e.last += 1;
  }
  return e;
}

// The field, brackets and marker included, lies inside the viewport.
inline bool field_visible(const FieldPos& p, std::string_view type) {
  const FormEngineState& s = FormEngine;
  Extent e = field_extent(p, type);
  return p.Row >= s.FirstRow &&
         static_cast<long>(p.Row) <= static_cast<long>(s.FirstRow) + s.ViewHeight - 1 &&
         e.first >= s.FirstCol && e.last <= static_cast<long>(s.FirstCol) + s.ViewWidth - 1;
}

// Page coordinates turned into screen coordinates (clamped to 16 bits).
inline int16_t clamp16(long v) {
  return v < -32768 ? int16_t{-32768} : v > 32767 ? int16_t{32767} : static_cast<int16_t>(v);
}
inline FieldPos on_screen(FieldPos p) {
  const FormEngineState& s = FormEngine;
  p.Row = clamp16(static_cast<long>(p.Row) - s.FirstRow + s.ViewTop);
  p.Col = clamp16(static_cast<long>(p.Col) - s.FirstCol + s.ViewLeft);
  return p;
}

// The edit list of field i: its EditIndex's list, else its own unless the
// form has NoEditLists.
inline std::string edit_list_of(const std::vector<std::string>& edit_lists, const FieldPos& p,
                                long i) {
  if (p.EditIndex != 0) return text_at(edit_lists, p.EditIndex);
  if (FormEngine.NoEditLists != 0) return std::string();
  return text_at(edit_lists, i);
}

// Row of the message line and of the form's command line.
inline int16_t message_row() {
  return static_cast<int16_t>(ScreenBlock.ScreenRows - 1);
}
inline int16_t command_row() {
  return static_cast<int16_t>(ScreenBlock.ScreenRows - 3);
}

}  // namespace lib::ui::form_detail
