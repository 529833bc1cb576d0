// main.cpp: TXUTIL, the utilities program (main module "TXULVERS"). The
// menu program transfers control to it with a function number in field
// 198; started from DOS it takes the number from its command line (a text
// beginning with "D" asks for the versions report). It runs the one
// function, shows "Returning to Menu" and hands control back; started from
// DOS, the transfer to the empty name fails and the program ends.
//
// The hooks of the program's forms and lists hand each call to the
// handler of the screen in use; a screen no row names is left alone.
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/program_start.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/forms.h"
#include "lib/ui/help.h"
#include "lib/ui/screen.h"
#include "lib/ui/select_list.h"
#include "programs/utilities/hooks.h"
#include "programs/utilities/utilities.h"
#include "programs/utilities/versions.h"

namespace {

using namespace programs::utilities;
constexpr const char* kModule = "TXULVERS";

std::string command_line(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (lib::system::StartProgram(kModule, 5120) != 0) return 1;
  InstallUtilityHooks();
  (void)lib::ui::InitScreen();
  int16_t function = 0;
  int16_t as_report = 0;
  if (lib::system::ChainCommon.ReturnProgram.empty()) {
    const std::string line = command_line(argc, argv);
    if (!line.empty() && line[0] == 'D') {
      function = 406;
      as_report = 1;
    } else {
      function = lib::system::NumericValue16(line);
    }
  } else {
    function = lib::system::NumericValue16(lib::system::GetSysField(198));
  }
  RunUtility(function, as_report);
  lib::ui::ShowMessage("Returning to Menu");
  if (lib::system::TraceBlock.TraceLevel >= lib::system::kTraceLevelErrors)
    lib::ui::ShowStatus("Stack Unused:" + lib::system::NumText(lib::system::StackUnused()));
  const lib::system::ProcStatus rc =
      lib::system::TransferControl(lib::system::ChainCommon.ReturnProgram);
  if (rc != 0) (void)lib::system::ModuleError(rc, __LINE__, kModule);
  return 0;
}
