// setup_main.cpp: the set-up program TXSETUP: its start (error
// handler, module name, trace level, stack, screen), the option it runs
// (setup_option.cpp), and the end: back to the program that started it
// with "Returning to Menu", or, started from DOS, the end of the program.
//
//   TXSETUP [option number | -S | -F | -P | -C ...]
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib/print/print.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/program_start.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/screen.h"
#include "platform/video/video.h"
#include "programs/setup/setup.h"

namespace {

// The usage text as plain lines on the screen; on a terminal it is also
// written out once the terminal is given back, so it stays readable.
int print_usage() {
  namespace ui = lib::ui;
  const std::vector<std::string> lines = programs::setup::UsageLines();
  ui::set_colour(7, 0);
  for (size_t i = 0; i < lines.size(); ++i)
    ui::put_text(static_cast<int>(i + 1), 1, lines[i] + std::string(80 - lines[i].size(), ' '));
  const bool terminal = !platform::video::headless();
  platform::video::stop();
  if (terminal)
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

int end_program() {
  platform::video::stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace sys = lib::system;
  namespace ui = lib::ui;
  if (sys::StartProgram("TXUPFMNT", 5120) != 0) return 1;
  ui::set_ask_yn_rule(ui::AskYNRule::kSetUp);
  ui::set_form_required_rule(false);
  lib::print::SetPageHeaderVariant(lib::print::PageHeaderVariant::kSetUp);
  programs::setup::InstallSetupHooks();
  ui::InitScreen();
  const std::string sdPath = sys::CommonDir() + "TXUPFMNT.BTV";

  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  std::string& back = sys::ChainCommon.ReturnProgram;
  const programs::setup::SetupRequest request =
      programs::setup::ReadSetupOption(command, back, sys::GetSysField(198));
  if (request.usage) return print_usage();

  if (back.empty()) {
    // Started from DOS without a command line: the entity records.
    programs::setup::RunSetupOption(1112, sdPath);
    ui::set_colour(7, 0);
    for (int row = 1; row <= ui::ScreenBlock.ScreenRows; ++row)
      ui::put_text(row, 1, std::string(80, ' '));
    return end_program();
  }
  programs::setup::RunSetupOption(request.SetupSelect, sdPath);
  if (back == "1") return end_program();
  ui::ShowMessage("Returning to Menu");
  (void)sys::TransferControl(back);
  return end_program();
}
