// ui_demo.cpp: a small interactive program that exercises the screen
// library end to end: a form of three fields in a window (a name in
// capitals, an amount with two decimals, a date through a mask), nested
// windows, message and error boxes, the prompt line and the yes/no box.
// It reads the workstation's control record like any program, so field 2
// chooses the display and the rows. On leaving it prints the three
// values on stdout, for the end-to-end tests. With the argument "form" it
// runs the whole client form of demo_form.cpp instead.
#include <cstdio>
#include <string>
#include <string_view>

#include "lib/system/control_record.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/video/video.h"
#include "tests/e2e/ui/demo_form.h"

namespace {

using namespace lib::ui;

struct Field {
  int16_t row;
  const char* label;
  int16_t length;
  const char* type;     // for the editor
  const char* picture;  // for showing the value
  std::string value;
};

Field fields[] = {
    {6, "Name . . . :", 20, "U", "", ""},
    {8, "Amount . . :", 10, "2", "2", "0"},
    {10, "Date . . . :", 8, "'##/##/##'", "'##/##/##'", ""},
};
constexpr int kFieldCount = 3;
constexpr int16_t kFieldCol = 26;

void draw_form(int16_t& window) {
  WindowOp(window, 4, 4, 12, 10, 70, "Demo Form");
  for (Field& f : fields) {
    PrintField(f.row, 12, 12, 4, 0, "", f.label);
    PrintField(f.row, kFieldCol, f.length, 2, 0, f.picture, f.value);
  }
  PrintField(12, 12, 40, 4, 0, "", " F2=Windows F3=Prompt ");
}

void set_keys() {
  SetFKeyLabels("Help,Windows,Prompt,,Accept,,,,,Quit");
  SetHotKey(std::string("\0H", 2), 72, "");
  SetHotKey(std::string("\0P", 2), 80, "");
  SetHotKey("\t", 9, "");
  SetHotKey(std::string("\0\x0F", 2), 15, "");
  ShowKeyLine();
}

int16_t show_box(const std::string& text, const char* b1 = "", const char* b2 = "") {
  MsgBoxStyle style;
  style.Colour = 4;
  style.HelpTopic = "DEMO1";
  int16_t top = 0, bottom = 0, left = 0, right = 0;
  return MsgBox(text, style, top, bottom, left, right, b1, b2, "");
}

void nested_windows() {
  int16_t outer = 0, inner = 0;
  WindowOp(outer, 1, 8, 18, 20, 60, "Outer");
  PrintField(10, 22, 30, 1, 0, "", "The outer window");
  WindowOp(inner, 13, 15, 21, 30, 75, "Inner");
  PrintField(17, 32, 30, 13, 0, "", "The inner window");
  ErrorBox("This is an error box|press Enter");
  WindowOp(inner, 0, 0, 0, 0, 0, "");
  WindowOp(outer, 0, 0, 0, 0, 0, "");
}

void values_box() {
  std::string text =
      "Name: " + fields[0].value + "|Amount: " + fields[1].value + "|Date: " + fields[2].value;
  int16_t button = show_box(text, "OK", "Cancel");
  ShowStatus(button == 1 ? "Accepted" : "Cancelled");
}

// The field loop; returns when the operator confirms F10.
void run_form() {
  int i = 0;
  for (;;) {
    Field& f = fields[i];
    int16_t exit_key = 0;
    std::string text = FieldInput(f.row, kFieldCol, f.length, 3, 0, f.type, exit_key);
    f.value = text;
    PrintField(f.row, kFieldCol, f.length, 2, 0, f.picture, f.value);
    switch (exit_key) {
      case 0:
      case 9:
      case 80:
        i = (i + 1) % kFieldCount;
        break;
      case 15:
      case 72:
        i = (i + kFieldCount - 1) % kFieldCount;
        break;
      case 59:
        show_box("Type into the fields; Tab, Enter and the|arrows move between them.");
        break;
      case 60:
        nested_windows();
        break;
      case 61:
        ShowStatus("Answer " + AskYN("Keep the values (Y/N/Q)?", "YNQ", "Y"));
        break;
      case 63:
        values_box();
        break;
      case 68:
        if (AskYN("Quit the demo?", "YN", "N") == "Y") return;
        break;
      default:
        break;
    }
  }
}

int run_client_form() {
  ClearScreenTitle("Client Form");
  ShowContextLine("Form:", "CLIENT", "Rows:", std::to_string(ScreenBlock.ScreenRows));
  demo_form::install_hooks();
  demo_form::DemoForm form = demo_form::build();
  int16_t key = demo_form::run(form);
  ShowMessage("Form ended");
  platform::video::stop();
  std::printf("%s\n", demo_form::result_line(form, key).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InitScreen();
  if (argc > 1 && std::string_view(argv[1]) == "form") return run_client_form();
  ClearScreenTitle("Screen Demo");
  ShowContextLine("Form:", "DEMO", "Rows:", std::to_string(ScreenBlock.ScreenRows));
  set_keys();
  int16_t window = 0;
  draw_form(window);
  run_form();
  WindowOp(window, 0, 0, 0, 0, 0, "");
  ShowMessage("Demo ended");
  platform::video::stop();
  std::printf("NAME=%s|AMOUNT=%s|DATE=%s|ROWS=%d|TYPE=%d\n", fields[0].value.c_str(),
              fields[1].value.c_str(), fields[2].value.c_str(), ScreenBlock.ScreenRows,
              ScreenType());
  return 0;
}
