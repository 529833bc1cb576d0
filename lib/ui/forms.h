// forms.h: the form engine and the form field types. A form is a page of
// text lines with fields laid over it, shown through a viewport, driven
// by FullScreen and handed to the program at four points through its form
// hooks. The field type letters (what EditField, ShowFields and
// ValidateAllFields do with them) are listed below; the one-line editor
// underneath is FieldInput (input.h), the output PrintField (screen.h).
//
// Arrays: field i (from 1) is element i - 1 of the positions, types,
// edit lists and values; page row r is element r - 1 of the page lines.
// The number of fields, m, is the size of the types array. FullScreen
// grows the positions and values to m entries (blank ones) and never
// reads outside the arrays, whatever a hook does to them.
//
// Type letters (a type text may combine several):
//   X hidden (never shown or edited)   P protected (shown, skipped)
//   O action (only Enter and hot keys) T toggle "[X]" / "[ ]"
//   B radio field; a type of exactly "B" is part of a radio run "(♦)"
//   V choice from the edit list (Space steps through it)
//   Y yes/no (blank becomes "N")       D date (edit list = picture)
//   H hours                            E character set (edit list)
//   R range (edit list "min,max")      G / g code: A-Z, 0-9, "_"; g may be empty
//   a letters only                     + number above 0
//   r blank (or zero) allowed; exactly "r" is required (see the rule below)
//   W warning: a bad value may be left unless the form is Strict
//   F validate only (set by ValidateAllFields)
//   character 16: a list marker "►" right after the field
//   digits, N, D, H, I, A, U, C, O and '...' masks are read by FieldInput.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib::ui {

// Where one field lies on the page (page coordinates; EditField and the
// editors take screen coordinates in a copy).
struct FieldPos {
  int16_t Row = 0;        // page row, 1 = first page line
  int16_t Col = 0;        // page column of the field's first character
  int16_t Len = 0;        // width in characters
  int16_t EditIndex = 0;  // 0: edit list number i; else the edit list it uses
};

// How a form is shown and driven.
struct FormControl {
  int16_t Top = 0;          // first viewport row; below 1: offset from row 4
  int16_t Height = 0;       // viewport rows; below 1: offset from ScreenRows - 6
  int16_t Left = 0;         // first viewport column; 0 gives 1
  int16_t Width = 0;        // viewport columns; 0: to column 80
  int16_t Colour = 0;       // colour class of page, brackets and marks; 0 gives 1
  int16_t ShowType = 0;     // not 0: each field's type description on the message line
  int16_t KeyMode = 0;      // 0 clear the caller's hot keys, 1 keep them, 2 keep them
                            // and return F5 (63) at once, 3 as 2 and leave the
                            // engine's keys in the table afterwards
  int16_t NoEditLists = 0;  // not 0: fields with EditIndex 0 get no edit list
  int16_t Strict = 0;       // not 0: warning fields hold the operator too
  int16_t NoWrap = 0;       // not 0: no wrap from the last field to the first
  int16_t ScrollCol = 0;    // 0: marks right of the viewport; above 0: that many
                            // columns right of its first column; below 0: none
};

// The engine's state, one set per program. The viewport and page
// position are set up again by each form; FieldNumberOn (F2) is kept from
// one form to the next.
struct FormEngineState {
  int16_t ViewTop = 4;
  int16_t ViewHeight = 19;
  int16_t ViewLeft = 1;
  int16_t ViewWidth = 80;
  int16_t FirstRow = 1;  // page row and column at the viewport's top-left
  int16_t FirstCol = 1;
  int16_t PaintedRow = 0;  // FirstRow and FirstCol of the last paint; 0 = repaint
  int16_t PaintedCol = 0;
  int16_t FormColour = 1;
  int16_t ShowType = 0;
  int16_t Strict = 0;
  int16_t NoEditLists = 0;
  int16_t ScrollBarCol = 0;  // screen column of the scroll marks, 0 = none
  char TopMark = ' ';        // the characters the marks stand on, put back at the end
  char BottomMark = ' ';
  int16_t FieldNumberOn = 0;
};
extern FormEngineState FormEngine;

// ---- the form hooks -------------------------------------------------
// Each program supplies one handler of each name and registers them once
// at start; they dispatch on the screen name. A hook not registered does
// nothing. The arguments (key, field, exit in and out) and what the
// engine does with each change are FullScreen's contract below.
using FormHook = std::function<void(
    const std::string& screen, std::vector<FieldPos>& positions, std::vector<std::string>& values,
    std::vector<std::string>& types, int16_t& key, int16_t& field, int16_t& exit)>;
struct FormHooks {
  FormHook ScreenBegin;
  FormHook FieldBegin;
  FormHook FieldEnd;
  FormHook ScreenAccept;
};
// Replaces the program's hooks (empty members: do nothing).
void SetFormHooks(FormHooks hooks) noexcept;

// The hooks as the engine calls them.
void ScreenBegin(const std::string& screen, std::vector<FieldPos>& positions,
                 std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                 int16_t& field, int16_t& exit) noexcept;
void FieldBegin(const std::string& screen, std::vector<FieldPos>& positions,
                std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                int16_t& field, int16_t& exit) noexcept;
void FieldEnd(const std::string& screen, std::vector<FieldPos>& positions,
              std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
              int16_t& field, int16_t& exit) noexcept;
void ScreenAccept(const std::string& screen, std::vector<FieldPos>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                  int16_t& field, int16_t& exit) noexcept;

// The required rule of a type of exactly "r": applied (the library's and
// the utilities program's rule) or not (the set-up and sign-on programs,
// where such a field may be left empty). A program sets it once at start.
void set_form_required_rule(bool exact_r_is_required) noexcept;

// ---- the engine -----------------------------------------------------

// Runs the form and returns the key that ended it: 27 Esc, 63 accepted
// with F5 (or F5 under KeyMode 2 and 3), otherwise the key that was
// current when a hook ended the form. field: the field to start on (0 or
// outside the form = field 1); on return the field the cursor was on.
// Hooks, in order: ScreenBegin once after the page is painted; then for
// each field FieldBegin (key = the key that brought the cursor; field may
// be changed; exit not 0 ends the form), the edit, FieldEnd (not after
// Esc; key = the key that ended the field, 0 for Enter; the navigation
// acts on the key as the hook leaves it), and after F5 with every field
// valid ScreenAccept (field 0: the form ends with 63; a field number:
// editing goes on there). A hook that puts field outside 1 to m ends the
// form. A form without a field that is neither "X" nor "P" returns 27 at
// once and draws nothing.
int16_t FullScreen(const std::string& screen, const FormControl& control,
                   const std::vector<std::string>& page_lines, int16_t& field,
                   std::vector<FieldPos>& positions, std::vector<std::string>& types,
                   const std::vector<std::string>& edit_lists, std::vector<std::string>& values,
                   std::string_view key_labels) noexcept;

// Sets the viewport (FormEngine.View*) from a FormControl's four values.
void SetViewport(int16_t top, int16_t height, int16_t left, int16_t width) noexcept;

// Scrolls the page so that field is visible (the first editable field
// shows the page's top, the last its bottom, 4 page columns kept left of
// a field) and repaints page, scroll marks and fields when the position
// changed.
void ScrollToField(const std::vector<std::string>& page_lines, std::vector<FieldPos>& positions,
                   std::vector<std::string>& values, std::vector<std::string>& types,
                   int16_t field) noexcept;

// One round of the field-number mode on the command row (ScreenRows - 3):
// "Field:" and a number; Enter edits the chosen field there (a radio run
// on the page), any other key goes back to FullScreen.
void FieldNumberMode(const std::string& screen, std::vector<FieldPos>& positions,
                     std::vector<std::string>& values, std::vector<std::string>& types,
                     const std::vector<std::string>& edit_lists, int16_t& key, int16_t& field,
                     int16_t& exit, const std::vector<std::string>& page_lines) noexcept;

// ---- the field types ------------------------------------------------

// Edits one field (position in screen coordinates) by its type and
// returns in key the key that ended the edit; a bad value left with a
// validating key is refused (beep, type description in the error class,
// edited again). With "F" in the type nothing is edited: error is -1 when
// the value is invalid, else 0, and value is normalised ("y" becomes "Y",
// a blank "Y" "N", "ab" in a "G" field "_AB").
void EditField(const FieldPos& position, std::string& value, std::string_view type,
               std::string_view edit_list, int16_t& key, int16_t& error) noexcept;

// The type description for the message line, e.g. " Type:Numeric, 2
// decimal places Range:1-99"; numeric_kind is the position in
// "0123456789ND+'" of the first type letter found there (0 = none).
std::string FieldTypeText(std::string_view type, std::string_view edit_list, int16_t length,
                          int16_t& numeric_kind) noexcept;

// Prints every field that lies wholly inside the viewport (its brackets
// and list marker included) at its screen place.
void ShowFields(const std::vector<FieldPos>& positions, std::vector<std::string>& values,
                const std::vector<std::string>& types) noexcept;

// Validates every field but the hidden ones, writing the normalised
// values back; returns the number of the first field in error, 0 when all
// are valid. Warning fields count as errors here.
int16_t ValidateAllFields(const std::vector<FieldPos>& positions,
                          const std::vector<std::string>& edit_lists,
                          const std::vector<std::string>& types,
                          std::vector<std::string>& values) noexcept;

// The radio-run editor for a field of type exactly "B": the run is the
// block of consecutive "B" fields around it; the arrows move the choice
// (♦) with wrap-round; the chosen field gets character 4, the others a
// blank. field comes back as the run's first field after Shift-Tab, else
// its last, so that the engine's next move leaves the run.
void EditRadioRun(int16_t& field, std::vector<FieldPos>& positions, std::vector<std::string>& types,
                  std::vector<std::string>& values, int16_t& key,
                  const std::vector<std::string>& page_lines) noexcept;

}  // namespace lib::ui
