// demo_form.h: the whole client form of ui_demo: a page of 50 lines with
// fields of every type (text, codes, choices, numbers, dates, masks,
// ranges, warnings, hidden entry, toggles, a radio run, an action field,
// protected and hidden fields, a field far to the right) in a viewport
// smaller than the page, with its hooks (F1 help, F10 quit, the action
// field, a cross-check on F5). Shared by ui_demo and the fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ui/forms.h"

namespace demo_form {

struct DemoForm {
  lib::ui::FormControl control;
  std::vector<std::string> lines;
  std::vector<lib::ui::FieldPos> positions;
  std::vector<std::string> types;
  std::vector<std::string> lists;
  std::vector<std::string> values;
  std::string labels = "Help,Field,,,Accept,,,,,Quit";
  int16_t field = 0;
};

// Field numbers the hooks and the tests name.
inline constexpr int16_t kAmount = 9;
inline constexpr int16_t kPercent = 10;
inline constexpr int16_t kPrint = 22;
inline constexpr int16_t kCopies = 29;
inline constexpr int16_t kCalculate = 32;
inline constexpr int16_t kResult = 33;

// The form with its starting values.
DemoForm build();
// Registers the form's hooks as the program's.
void install_hooks();
// Draws the frame around the viewport (the separator rows above and
// below it, and a line right of it where the scroll marks stand).
void draw_frame(const DemoForm& form);
// Draws the frame and runs the form; returns FullScreen's key.
int16_t run(DemoForm& form);
// The values as one line: KEY=n|ROWS=r|1=...|2=...; the radio marker
// (character 4) is written as "*".
std::string result_line(const DemoForm& form, int16_t key);

}  // namespace demo_form
