// print_dialogs.cpp: the screen's side of the print layer's dialogs.
// lib/print lies below lib/ui and asks through the table it keeps;
// InitScreen fills it with these.
#include "lib/ui/print_dialogs.h"

#include "lib/print/print.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {
namespace {

std::string ask(std::string_view prompt, std::string_view valid,
                std::string_view default_answer) noexcept {
  return AskYN(prompt, valid, default_answer);
}
void error_box(std::string_view message) noexcept {
  ErrorBox(message);
}
void show_status(std::string_view text) noexcept {
  ShowStatus(text);
}
// The text at row 22, column 1, and a line typed after it; the line is
// not used.
void diagnostic_pause(std::string_view text) noexcept {
  const std::string shown(text.substr(0, 60));
  PrintField(22, 1, static_cast<int16_t>(shown.size()), 1, 0, "", shown);
  int16_t key = 0;
  (void)FieldInput(22, static_cast<int16_t>(shown.size() + 2), 10, 1, 0, "", key);
}

std::string poll_key() noexcept {
  return platform::keyboard::read_key();
}
int64_t clock_ms() noexcept {
  return platform::keyboard::monotonic_ms();
}

}  // namespace

void InstallPrintDialogs() noexcept {
  lib::print::PrintDialogs d;
  d.ask_yn = ask;
  d.error_box = error_box;
  d.program_exception = ProgramException;
  d.show_status = show_status;
  d.diagnostic_pause = diagnostic_pause;
  d.poll_key = poll_key;
  d.clock_ms = clock_ms;
  lib::print::SetPrintDialogs(d);
}

}  // namespace lib::ui
