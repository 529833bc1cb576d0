// demo_form.cpp: the client form of ui_demo, built in code as every form
// of the system is: a table of labelled fields laid over a page of text,
// and the hooks that give it F1 help, F10 to quit, a "Calculate" action
// and a cross-check before it is accepted.
#include "tests/e2e/ui/demo_form.h"

#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/screen.h"

namespace demo_form {
namespace {

using lib::ui::FieldPos;

// Each table entry becomes one field, and its place in the table, counted from 1, is the field
// number that the hooks, the k constants and the tests use. A row inserted before Amount would
// turn kAmount = 9 into the wrong field, so new rows mean renumbering the constants.
struct Row {
  int16_t row;
  const char* label;
  // Also picks the label's place: a column above 60 puts the label at column 55, otherwise it
  // stands at column 3.
  int16_t col;
  int16_t len;
  const char* type;
  // Depends on the type: letters such as IPCS, codes split by commas, a date picture, or for the
  // range types a low,high pair such as 0,100.
  const char* list;
  const char* value;
};

// Page rows 1 to 50; labels from column 3, fields mostly at column 26.
const Row kRows[] = {
    {1, "Client name", 26, 25, "U", "", ""},
    {2, "Client code", 26, 6, "G", "", ""},
    {3, "Branch code", 26, 3, "g", "", ""},
    {4, "Surname letters", 26, 12, "a", "", ""},
    {5, "Return type (I P C S)", 26, 1, "V", "IPCS", "I"},
    {6, "Filing status", 26, 2, "V", "01,02,03,04", "01"},
    {7, "Resident (Y/N)", 26, 1, "Y", "", "Y"},
    {8, "Grade (A-D)", 26, 1, "E", "ABCD", "A"},
    {9, "Amount", 26, 10, "2", "", "0"},
    {10, "Percentage", 26, 6, "2R", "0,100", "0"},
    {11, "Refund (optional)", 26, 8, "r2R", "1,9999", ""},
    {12, "Dependants", 26, 3, "0+", "", "1"},
    {13, "Rate", 26, 8, "N", "", ""},
    {14, "Date of birth", 26, 8, "D", "MMDDYYYY", "-1"},
    {15, "Hours", 26, 5, "H", "", "-1"},
    {16, "Phone", 26, 8, "'###-####'", "", ""},
    {17, "Estimate (warning)", 26, 6, "W0R", "0,5000", "0"},
    {18, "Password", 26, 8, "I", "", ""},
    {19, "Memo", 26, 20, "C", "", ""},
    {20, "Prepared by", 26, 10, "P", "", "DEMO"},
    {21, "", 26, 6, "X", "", "secret"},
    {23, "Print return", 27, 1, "T", "", ""},
    {24, "E-file", 27, 1, "T", "", "X"},
    {25, "Send copy", 27, 1, "T", "", ""},
    {27, "Paper", 27, 1, "B", "", ""},
    {28, "Electronic", 27, 1, "B", "", "\x04"},
    {29, "Both", 27, 1, "B", "", ""},
    {31, "Office", 26, 5, "V\x10", "NORTH,SOUTH,EAST ,WEST ", "NORTH"},
    {33, "Copies (0-9)", 26, 1, "0R", "0,9", "1"},
    {35, "Note (far right)", 75, 12, "", "", ""},
    {40, "Required code", 26, 4, "r", "", "R1"},
    {45, "", 26, 9, "O", "", "Calculate"},
    {46, "Result", 26, 12, "P", "", ""},
    {50, "Last line", 26, 10, "", "", ""},
};

// Only lengthens: a string already n or longer comes back uncut.
std::string pad(std::string s, size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

// The percentage's division by 100 and the scaling to cents cancel out, so amount times percent is
// already in cents: 12.34 at 50 gives 617, shown as 6.17.
void show_result(std::vector<FieldPos>& positions, std::vector<std::string>& values,
                 std::vector<std::string>& types) {
  double amount = lib::system::NumericValue(values[kAmount - 1]);
  double percent = lib::system::NumericValue(values[kPercent - 1]);
  // The cast cuts toward zero, so the half takes the sign of the product to round both ways alike.
  long cents = static_cast<long>(amount * percent + (amount * percent >= 0 ? 0.5 : -0.5));
  std::string digits = std::to_string(cents < 0 ? -cents : cents);
  // Three digits at least, so that one stands before the point: 3 cents become 003, then 0.03. The
  // sign is kept out until the end so that it is not counted as a digit.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.insert(digits.size() - 2, ".");
  values[kResult - 1] = (cents < 0 ? "-" : "") + digits;
  lib::ui::ShowFields(positions, values, types);
}

void field_end(const std::string&, std::vector<FieldPos>& positions,
               std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
               int16_t& field, int16_t& exit) {
  // Keys arrive as scan codes: 59 is F1 and 68 is F10. The help topic carries the field number,
  // DEMO9 on Amount.
  if (key == 59) {
    std::string topic = "DEMO" + std::to_string(field);
    std::string file;
    int16_t help_field = 0;
    lib::ui::ShowHelp(topic, help_field, file);
  } else if (key == 68) {
    exit = -1;
  } else if (key == 0 && field == kCalculate) {
    show_result(positions, values, types);
  }
}

// Accepting a return to print with no copies sends the cursor to the
// copies field.
void screen_accept(const std::string&, std::vector<FieldPos>&, std::vector<std::string>& values,
                   std::vector<std::string>&, int16_t&, int16_t& field, int16_t&) {
  if (values[kPrint - 1] == "X" && lib::system::NumericValue(values[kCopies - 1]) == 0) {
    lib::ui::ErrorBox("Printing needs at least one copy.");
    field = kCopies;
  }
}

}  // namespace

DemoForm build() {
  DemoForm f;
  f.control.Top = 3;
  f.control.Height = 0;  // to ScreenRows - 4, above the command row
  f.control.Left = 2;
  f.control.Width = 70;
  f.control.Colour = 1;
  f.control.ShowType = 1;
  // One string per page row; the highest row in the table must not pass this count, since it
  // indexes the page directly.
  f.lines.assign(50, "");
  f.lines[0] = "";
  for (const Row& r : kRows) {
    std::string& line = f.lines[static_cast<size_t>(r.row - 1)];
    if (*r.label != '\0') {
      int16_t label_col = r.col > 60 ? 55 : 3;
      line = pad(line, static_cast<size_t>(label_col - 1)) + r.label;
      // The colon lands in column 24 for fields at 26 and 27 alike, so the colons line up. A label
      // of up to 21 characters fits before it.
      size_t dots_to = static_cast<size_t>((r.col > 60 ? r.col : 26) - 3);
      while (line.size() < dots_to) line += line.size() % 2 == 0 ? "." : " ";
      line = pad(line, dots_to) + ":";
    }
    f.positions.push_back(FieldPos{r.row, r.col, r.len, 0});
    f.types.push_back(r.type);
    f.lists.push_back(r.list);
    f.values.push_back(r.value);
  }
  // These replace whole lines, so they use page rows 22, 26 and 44, which no table entry occupies.
  f.lines[21] = "  Options";
  f.lines[25] = "  Delivery";
  f.lines[43] = "  " + std::string(40, '\xC4');
  return f;
}

void install_hooks() {
  lib::ui::FormHooks hooks;
  hooks.FieldEnd = field_end;
  hooks.ScreenAccept = screen_accept;
  lib::ui::SetFormHooks(hooks);
}

void draw_frame(const DemoForm& form) {
  int16_t rows = lib::ui::ScreenBlock.ScreenRows;
  // On 25 rows this is 22, just below the viewport's last row, 21.
  int16_t bottom = static_cast<int16_t>(rows - 3);
  std::string line(78, '\xC4');
  lib::ui::PrintField(2, 2, 78, form.control.Colour, 0, "", line);
  lib::ui::PrintField(bottom, 2, 78, form.control.Colour, 0, "", line);
  for (int16_t r = 3; r < bottom; ++r)
    lib::ui::PrintField(r, 72, 1, form.control.Colour, 0, "", "\xB3");
  // The junctions come after the horizontal lines because they overwrite their column 72.
  lib::ui::PrintField(2, 72, 1, form.control.Colour, 0, "", "\xC2");
  lib::ui::PrintField(bottom, 72, 1, form.control.Colour, 0, "", "\xC1");
  lib::ui::PrintField(4, 74, 6, form.control.Colour, 0, "", "Client");
}

// The form is changed in place, so the caller reads the entered values from it afterwards. F5
// comes back as 63, Esc as 27.
int16_t run(DemoForm& form) {
  draw_frame(form);
  return lib::ui::FullScreen("Client", form.control, form.lines, form.field, form.positions,
                             form.types, form.lists, form.values, form.labels);
}

std::string result_line(const DemoForm& form, int16_t key) {
  std::string out =
      "KEY=" + std::to_string(key) + "|ROWS=" + std::to_string(lib::ui::ScreenBlock.ScreenRows);
  for (size_t i = 0; i < form.values.size(); ++i) {
    // A copy, so the form keeps its own radio marker. Padding stays in the output, as in 9=
    // 12.34.
    std::string v = form.values[i];
    for (char& c : v) {
      if (c == '\x04') c = '*';
    }
    out += "|" + std::to_string(i + 1) + "=" + v;
  }
  return out;
}

}  // namespace demo_form
