// passwords.cpp: the password screens (module "TXPASSWD"). Both are forms
// built here; the retype box is a one-field entry in a window of its own.
// The passwords pass only between the caller's texts, the form's hidden
// fields and the retype entry: nothing here prints, shows on the message
// line or traces them.
#include "programs/setup/passwords.h"

#include "lib/data/dc_file.h"
#include "lib/data/dc_writer.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"

namespace programs::setup {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

namespace sys = lib::system;
namespace ui = lib::ui;

namespace {

constexpr const char* kAccessScreen = "Program Access";
constexpr const char* kPasswordsScreen = "Security Passwords";
constexpr int16_t kKeyAccept = 63;  // F5
constexpr int16_t kKeyHelp = 59;    // F1
constexpr int16_t kKeyClear = 65;   // F7

// One form of the two, as the mode builds it.
struct PasswordForm {
  // Also tells PasswordFieldEnd which form is running, since that handler picks its help topic and
  // its Enter behaviour by comparing this title.
  const char* screen = kAccessScreen;
  int16_t window = 0;
  ui::FormControl control;
  // Indexed from 0, while field rows count from 1; build_form fills entries up to index 4, so five
  // are needed.
  std::vector<std::string> page_lines = std::vector<std::string>(5);
  std::vector<ui::FieldPos> positions;
  std::vector<std::string> types;
  std::vector<std::string> edit_lists;
  std::vector<std::string> values;
  // The place in the comma list gives the function key: place n is key 58 + n, so Help in place 1
  // is 59 (F1), Accept in place 5 is 63 (F5) and Clear in place 7 is 65 (F7).
  const char* key_labels = "Help,,,,Accept";
};

// The row is one more than the index of the prompt's page line: the prompt in page_lines[4] has
// its field at row 5.
ui::FieldPos field_at(int16_t row) {
  ui::FieldPos p;
  p.Row = row;
  p.Col = 24;
  p.Len = 3;
  return p;
}

// Any mode but kPasswordAccess builds the two-field form. The values stand operator first,
// supervisor second, the order check_new_passwords relies on.
PasswordForm build_form(int16_t mode, const std::string& op, const std::string& sup) {
  PasswordForm f;
  f.control.Colour = 4;
  if (mode == kPasswordAccess) {
    ui::WindowOp(f.window, 4, 8, 14, 25, 57, "Password Access");
    f.control.Top = 9, f.control.Height = 5, f.control.Left = 27, f.control.Width = 28;
    f.page_lines[2] = " Supervisor Password";
    f.positions = {field_at(3)};
    // The entry starts blank; the stored password is compared only in PasswordScreen and never
    // placed in this form.
    f.values = {""};
  } else {
    ui::WindowOp(f.window, 4, 4, 11, 25, 56, "Security Passwords");
    f.screen = kPasswordsScreen;
    f.control.Top = 5, f.control.Height = 6, f.control.Left = 26, f.control.Width = 30;
    f.page_lines[1] = " Operator Password";
    f.page_lines[4] = " Supervisor Password";
    f.positions = {field_at(2), field_at(5)};
    f.values = {op, sup};
    f.key_labels = "Help,,,,Accept,,Clear";
  }
  // Types and edit lists run parallel to the positions, so they take their size from them, one or
  // two.
  f.types.assign(f.positions.size(), "IaU");
  f.edit_lists.assign(f.positions.size(), "");
  return f;
}

enum class Retype { kConfirmed, kMismatch, kCancelled };

// The retype box for password i (1 operator, 2 supervisor): the answer,
// in capitals, must equal the field's new value.
Retype retype_password(int i, const std::string& new_value) {
  int16_t window = 0;
  ui::WindowOp(window, 4, 14, 16, 41, 75, "");
  ui::SetHotKey("\r", kEnter, "Enter=Accept");
  ui::SetHotKey(extended_key(kF1), kKeyHelp, "Help");
  ui::SetHotKey("\x1b", kEsc, "Esc=Cancel");
  ui::ShowKeyLine();
  const std::string prompt = i == 1 ? "Retype Operator Password:" : "Retype Supervisor Password:";
  ui::PrintField(15, 43, static_cast<int16_t>(prompt.size()), 4, 0, "", prompt);
  Retype result = Retype::kCancelled;
  for (bool asking = true; asking;) {
    ui::PrintField(15, 71, 3, 3, 0, "", "");  // the entry starts empty
    int16_t key = 0;
    const std::string answer =
        sys::TrimRight(sys::UpperAscii(ui::FieldInput(15, 71, 3, 3, 0, "IC", key)));
    if (key == 0 || key == kEnter) {
      result = answer == new_value ? Retype::kConfirmed : Retype::kMismatch;
      asking = false;
      if (result == Retype::kMismatch) {
        ui::ErrorBox(std::string(i == 1 ? "Operator" : "Supervisor") +
                     " Passwords do not match.|Please re-enter passwords.");
      }
    } else if (key == kKeyHelp) {
      std::string topic = "SSWD3";
      int16_t help_field = 0;
      std::string help_file;
      ui::ShowHelp(topic, help_field, help_file);
    } else if (key == kEsc) {
      asking = false;
    }
  }
  ui::WindowOp(window, 0, 0, 0, 0, 0, "");
  return result;
}

// The check of "Security Passwords" after F5; last_key is left 63 when
// the screen is done, anything else shows the form again.
void check_new_passwords(PasswordForm& f, std::string& op, std::string& sup, int16_t& last_key) {
  const std::string values[2] = {sys::TrimRight(f.values[0]), sys::TrimRight(f.values[1])};
  if (values[0].empty() && values[1].empty()) {
    op.clear();
    sup.clear();
    return;
  }
  if (values[0].empty() || values[1].empty()) {
    ui::ErrorBox("Both Passwords Must Be Set, or Both Must Be Deleted");
    last_key = 0;
    return;
  }
  std::string* handed[2] = {&op, &sup};
  for (int i = 1; i <= 2; ++i) {
    if (values[i - 1] == sys::TrimRight(*handed[i - 1])) continue;  // unchanged: no retype
    const Retype r = retype_password(i, values[i - 1]);
    if (r == Retype::kConfirmed) {
      *handed[i - 1] = values[i - 1];
      continue;
    }
    last_key = r == Retype::kMismatch ? -1 : kEsc;
    return;
  }
}

}  // namespace

ProcStatus PasswordScreen(int16_t mode, std::string& operatorPassword,
                          std::string& supervisorPassword) noexcept {
  try {
    PasswordForm f = build_form(mode, operatorPassword, supervisorPassword);
    ProcStatus status = 0;
    int16_t last_key = 0;
    // The form is built once, before the loop, so a repeated pass keeps the user's entries. The
    // loop ends on a non-zero status or on last_key 63.
    while (status == 0 && last_key != kKeyAccept) {
      int16_t field = 1;
      last_key = ui::FullScreen(f.screen, f.control, f.page_lines, field, f.positions, f.types,
                                f.edit_lists, f.values, f.key_labels);
      // On "Program Access" Enter ends the form with key 0 and counts as F5; any other ending
      // gives -1.
      const bool checked = last_key == kKeyAccept || (mode == kPasswordAccess && last_key == 0);
      if (!checked) {
        status = -1;
      } else if (mode == kPasswordAccess) {
        // Set before the comparison, so the loop ends whether the password matches or not.
        last_key = kKeyAccept;  // one try
        if (sys::TrimRight(f.values[0]) != sys::TrimRight(supervisorPassword)) {
          status = -1;
          ui::ErrorBox("Invalid Supervisor Password|Access denied.");
        }
      } else {
        check_new_passwords(f, operatorPassword, supervisorPassword, last_key);
      }
    }
    ui::WindowOp(f.window, 0, 0, 0, 0, 0, "");
    return status;
  } catch (...) {
    // A failure counts as a refusal, so PasswordOption, which goes on only with 0, writes nothing.
    return -1;
  }
}

// One status gates the whole sequence: each step runs only while it is 0, and the close follows in
// either case once the file was opened.
void PasswordOption(int16_t& dcFileNo, std::string& dcFileName) noexcept {
  namespace data = lib::data;
  try {
    dcFileName.clear();
    ProcStatus status = data::OpenCloseDCFile(dcFileNo, dcFileName, data::kDCWriter);
    if (status != 0) {
      ui::ProgramException("Error reading " + dcFileName, status, "TXUPFMNT");
      return;
    }
    std::string op, sup;
    status = data::GetDCPasswords(dcFileNo, op, sup);
    if (status != 0) ui::ProgramException("Error reading " + dcFileName, status, "TXUPFMNT");
    // With no supervisor password stored there is nothing to ask, and "Security Passwords" opens
    // directly.
    if (status == 0 && !sys::TrimRight(sup).empty())
      status = PasswordScreen(kPasswordAccess, op, sup);
    if (status == 0) status = PasswordScreen(kPasswordSet, op, sup);
    if (status == 0) {
      status = data::PutDCPasswords(dcFileNo, op, sup);
      if (status != 0)
        ui::ErrorBox("Error writing " + dcFileName + sys::NumText(static_cast<int>(status)));
    }
    (void)data::OpenCloseDCFile(dcFileNo, dcFileName, data::kDCClose);
  } catch (...) {
  }
}

void PasswordFieldEnd(const std::string& screen, std::vector<ui::FieldPos>& positions,
                      std::vector<std::string>& values, std::vector<std::string>& types,
                      int16_t& key, int16_t& /*field*/, int16_t& exit) noexcept {
  try {
    if (key == kKeyHelp) {
      std::string topic = screen == kAccessScreen ? "SSWD1" : "SSWD2";
      int16_t help_field = 0;
      std::string help_file;
      ui::ShowHelp(topic, help_field, help_file);
    } else if (key == kKeyClear) {
      // Empties only the form's values; the caller's passwords stay until F5 accepts the blank
      // fields.
      for (std::string& v : values) v.clear();
      ui::ShowFields(positions, values, types);
    } else if (key == 0 && screen == kAccessScreen) {
      // Limited to the one-field form; on "Security Passwords" Enter leaves exit as it was.
      exit = -1;
    }
  } catch (...) {
  }
}

}  // namespace programs::setup
