// setup_screens_demo.cpp: a stand-in for the set-up program's option
// dispatch, for the headless runs of its password, DC editor and firm
// positions screens: started like the program (shared block, drive map,
// workstation, trace level, screen) with the option number on its command
// line, it installs the FieldEnd hook of those screens and runs the one
// option, then ends.
//
//   setup_screens_demo 503 | 34 | 507
#include <string>
#include <string_view>

#include "lib/system/program_start.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/screen.h"
#include "platform/video/video.h"
#include "programs/setup/dc_editor.h"
#include "programs/setup/firm_positions.h"
#include "programs/setup/passwords.h"

namespace {

namespace ui = lib::ui;
namespace setup = programs::setup;

void field_end(const std::string& screen, std::vector<ui::FieldPos>& positions,
               std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
               int16_t& field, int16_t& exit) {
  if (screen == "Program Access" || screen == "Security Passwords") {
    setup::PasswordFieldEnd(screen, positions, values, types, key, field, exit);
  } else if (screen == "DCFL1") {
    setup::EditDCFieldEnd(screen, positions, values, types, key, field, exit);
  } else if (screen == "FirmPositions") {
    setup::firm_positions::FirmPositionsFieldEnd(screen, positions, values, types, key, field,
                                                 exit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (lib::system::StartProgram("TXUPFMNT", 5120) != 0) return 1;
  ui::set_ask_yn_rule(ui::AskYNRule::kSetUp);
  ui::set_form_required_rule(false);
  ui::FormHooks hooks;
  hooks.FieldEnd = field_end;
  ui::SetFormHooks(hooks);
  ui::InitScreen();
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "503") {
    int16_t dc_file = 0;
    std::string dc_name;
    setup::PasswordOption(dc_file, dc_name);
  } else if (option == "34") {
    setup::EditDCFile();
  } else if (option == "507") {
    setup::firm_positions::Main();
  }
  platform::video::stop();
  return 0;
}
