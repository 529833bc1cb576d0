// txsymenu.cpp: TXSYMENU.EXE, a stand-in for the suite's menu program,
// which lies outside this system. It is the least that lets the road of a
// day run: it takes over the shared block, works through the
// program-control queue (each entry the utilities or set-up program takes
// is handed to it in field 198, with this program as the one to return
// to), then shows a plain menu of those functions and an "end of day"
// choice, which empties the queue, blanks field 126 and writes the
// workstation's record. No screen of the suite is imitated.
//
// Journal (for tests): when TXMENUJOURNAL names a host file, one line is
// appended per hand-over:
//   start operator=<field 126> queue=<current>/<count> entries=<entries>
//   to <program> function <number>
//   failed <program> function <number> error <status>
//   skip function <number>        (a queued number neither program takes)
//   end of day
#include <cstdio>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/program_queue.h"
#include "lib/system/program_start.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

struct MenuFunction {
  int16_t number;
  bool utilities;  // the utilities program; otherwise the set-up program
  const char* title;
};
constexpr MenuFunction kFunctions[] = {
    {503, false, "Passwords"},
    {506, false, "Firm records"},
    {508, false, "Preparer records"},
    {512, false, "Billing codes"},
    {1112, false, "Entity records"},
    {507, false, "Firm print positions"},
    {34, false, "Installed states and modules"},
    {401, true, "Delete work files"},
    {406, true, "Installed module versions"},
    {408, true, "Remove the prior year's system"},
    {409, true, "Delete laser forms"},
};

void journal(const std::string& line) {
  const std::string path = platform::dos::getenv_text("TXMENUJOURNAL");
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

const MenuFunction* find_function(int16_t number) {
  for (const MenuFunction& f : kFunctions)
    if (f.number == number) return &f;
  return nullptr;
}

std::string own_name() {
  return sys::CommonInOwnDir() != 0 ? sys::CommonDir() + "TXSYMENU.EXE"
                                    : sys::SystemDir() + sys::GetSysField(18) + "SYMENU.EXE";
}

// Hands function over to its program; returns only when that failed.
void hand_over(const MenuFunction& function) {
  const std::string program =
      sys::SystemDir() + (function.utilities ? "TXUTIL.EXE" : "TXSETUP.EXE");
  const std::string number = std::to_string(function.number);
  sys::PutSysField(198, number, "");
  sys::ChainCommon.ReturnProgram = own_name();
  journal("to " + program + " function " + number);
  const sys::ProcStatus rc = sys::TransferControl(program);
  journal("failed " + program + " function " + number + " error " + std::to_string(rc));
  ui::ErrorBox("Cannot start " + program + "|Error" + sys::NumText(static_cast<long>(rc)));
}

std::string queue_text() {
  int16_t current = 0;
  int16_t count = 0;
  sys::QueueNumbers(current, count);
  std::string entries;
  for (int16_t k = 1; k <= count; ++k) {
    std::string field = sys::GetSysField(static_cast<int16_t>(sys::kQueueField - 1 + k));
    field.resize(10, ' ');
    entries += (k > 1 ? "," : "") + field.substr(0, 6);
  }
  return std::to_string(current) + "/" + std::to_string(count) + " entries=" + entries;
}

// Runs the queued entries one after the other; each one a program takes
// ends this run (the program comes back to a new one). Returns when the
// queue is used up, having emptied it.
void walk_queue() {
  for (;;) {
    int16_t current = 0;
    int16_t count = 0;
    sys::QueueNumbers(current, count);
    if (count <= 0 || current >= count) break;
    sys::ProcessEntry entry;
    if (sys::NextProcess(0, entry) != 0) break;
    const MenuFunction* function = find_function(entry.Number);
    if (function == nullptr) {
      journal("skip function " + std::to_string(entry.Number));
      continue;
    }
    hand_over(*function);
  }
  sys::PutSysField(sys::kQueueField, "", "");
}

void draw_menu() {
  ui::ClearScreenTitle(std::string_view("Menu"));
  ui::set_colour_class(1);
  int16_t row = 3;
  for (const MenuFunction& f : kFunctions) {
    ui::put_text(row++, 10,
                 sys::PadText(std::to_string(f.number), " ", "L", 6) + "  " +
                     (f.utilities ? "Utilities: " : "Set-up:    ") + f.title);
  }
  ui::put_text(static_cast<int16_t>(row + 1), 10, "     E  End of day");
  ui::put_text(static_cast<int16_t>(row + 3), 10, "Function:");
}

void end_of_day() {
  sys::PutSysField(sys::kQueueField, "", "");
  sys::PutSysField(126, "", "W");
  journal("end of day");
}

}  // namespace

int main() {
  if (sys::StartProgram("TXSYMENU", 4096) != 0) return 1;
  (void)ui::InitScreen();
  journal("start operator=" + sys::GetSysField(126) + " queue=" + queue_text());
  walk_queue();
  for (;;) {
    draw_menu();
    int16_t key = 0;
    const std::string choice = sys::UpperAscii(sys::TrimBoth(ui::FieldInput(
        static_cast<int16_t>(3 + std::size(kFunctions) + 3), 20, 4, 2, 0, "U", key)));
    if (choice == "E") break;
    // A function number is digits alone: "401X" or "+401" is no function,
    // though VAL would read 401 from either.
    const bool digits =
        !choice.empty() && choice.find_first_not_of("0123456789") == std::string::npos;
    const MenuFunction* function = digits ? find_function(sys::NumericValue16(choice)) : nullptr;
    if (function != nullptr) {
      hand_over(*function);
    } else if (!choice.empty()) {
      ui::ErrorBox("No such function: " + choice);
    }
  }
  end_of_day();
  return 0;
}
