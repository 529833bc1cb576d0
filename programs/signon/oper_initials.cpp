// oper_initials.cpp: GetOperInitials and ValidateOperPassword: the DC
// file, the site's access password on an interactive start, the operator
// (from the command line, or from the selections window), the operator's
// configuration file; and the program's form hooks, which serve the
// "Program Access" form.
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "lib/data/dc_file.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/help.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "programs/signon/cfg_file.h"
#include "programs/signon/signon.h"
#include "programs/signon/signon_selections.h"

namespace programs::signon {

using namespace platform::keyboard::keys;

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;
namespace data = lib::data;

constexpr int kPasswordTries = 3;

void show_help(const char* topic) {
  std::string t = topic;
  int16_t field = 0;
  std::string file;
  ui::ShowHelp(t, field, file);
}

// FieldEnd: on "Program Access" Enter ends the form and F1 shows the
// topic "PASS"; on any other screen F1 shows "SELG0".
void field_end(const std::string& screen, std::vector<ui::FieldPos>&, std::vector<std::string>&,
               std::vector<std::string>&, int16_t& key, int16_t&, int16_t& exit) {
  if (screen == "Program Access") {
    if (key == 0) exit = -1;
    if (key == kF1) show_help("PASS");
  } else if (key == kF1) {
    show_help("SELG0");
  }
}

// The "Program Access" form once: the key that ended it; value keeps what
// was typed at the previous try.
int16_t ask_password(std::vector<std::string>& values) {
  ui::FormControl control;
  control.Top = 9;
  control.Height = 5;
  control.Left = 27;
  control.Width = 28;
  control.Colour = 4;
  const std::vector<std::string> page = {"", "", "  Operator Password"};
  std::vector<ui::FieldPos> positions = {ui::FieldPos{3, 24, 3, 0}};
  std::vector<std::string> types = {"IU"};
  const std::vector<std::string> edit_lists = {""};
  int16_t field = 1;
  return ui::FullScreen("Program Access", control, page, field, positions, types, edit_lists,
                        values, "Help,,,,Accept");
}

}  // namespace

void InstallFormHooks() noexcept {
  ui::FormHooks hooks;
  hooks.FieldEnd = field_end;
  ui::SetFormHooks(hooks);
  ui::set_form_required_rule(false);
}

int16_t ValidateOperPassword(int16_t& dc_file) noexcept {
  try {
    std::string password;
    std::string supervisor;
    const int16_t rc = data::GetDCPasswords(dc_file, password, supervisor);
    if (rc != 0) {
      ui::ProgramException("Error reading DC File", rc, "TXSYOPSN (ValidateOperPassword)");
      return -1;
    }
    if (password.empty()) return 0;
    int16_t window = 0;
    ui::WindowOp(window, 4, 8, 14, 25, 57, "Program Access");
    std::vector<std::string> values = {""};
    int16_t key = 0;
    bool granted = false;
    for (int tries = 0; tries < kPasswordTries;) {
      key = ask_password(values);
      if (key == kEsc) break;
      // Compared as text, exactly: the stored password is up to 3
      // characters, the entry is upper case.
      if (sys::TrimRight(values[0]) == password) {
        granted = true;
        break;
      }
      ui::ErrorBox("   Invalid password   ");
      ++tries;
    }
    if (!granted && key != kEsc) ui::ErrorBox("Access Denied");
    ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    return granted ? int16_t{0} : int16_t{-1};
  } catch (...) {
    return -1;
  }
}

int16_t GetOperInitials(std::string& operator_code) noexcept {
  try {
    const std::string f27 = sys::GetSysField(27);
    const bool lists_hidden = f27.size() >= 7 && f27[6] == 'X';
    const bool interactive = operator_code.empty();
    int16_t dc_file = 0;
    std::string dc_name;
    int16_t result = data::OpenCloseDCFile(dc_file, dc_name, data::kDCReadOnly);
    if (result != 0) {
      ui::ProgramException("Cannot Open DC File:" + dc_name, result, "TXSYOPSN/GetOperInitials%");
      result = -1;
    } else if (interactive) {
      result = ValidateOperPassword(dc_file);
    }
    int16_t last_key = 0;
    if (result == 0) {
      if (!interactive) {
        std::string cfg = CFGFileName(operator_code);
        if (!platform::dos::file_exists(cfg)) {
          result = CreateCFGFile(cfg);
          // Another workstation signing on as this new operator may have
          // made the file since the look: it is there, as asked.
          if (result == data::kBtrFileExists) result = 0;
        }
      } else {
        last_key = SignOnSelections(operator_code, lists_hidden);
        result = 0;
      }
      ui::ShowMessage(interactive ? "One Moment Please" : "Loading Program");
      if (last_key != kEsc && result == 0 && !Run.ProductEW && !Run.ProductFA)
        result = UpdateCFGRecs(operator_code, dc_file, "");
    }
    const int16_t value = (result != 0 || last_key == kEsc) ? int16_t{-1} : int16_t{0};
    if (dc_file != 0) (void)data::OpenCloseDCFile(dc_file, dc_name, data::kDCClose);
    return value;
  } catch (...) {
    return -1;
  }
}

}  // namespace programs::signon
