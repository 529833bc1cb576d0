// operator_signon.cpp: OperatorSignOn: the workstation-in-use box, the
// checks of a command line, the access password and the operator (through
// GetOperInitials), the module update, the fields taken over from the
// master control file, the installed products, the release check, the
// expanded memory an earlier run left, and RecordSignOn, which marks the
// workstation in use.
//
// Command line (a command-line start), columns from 1:
//   COLUMNS               CONTENT
//   1-3                   operator code: 3 letters, digits or "_"
//   4                     not read
//   5-8                   drive letter and 3-character tax group (not read
//                         for product "EW")
//   9                     not read
//   10 to the next blank  menu option number, above 0
//   after that blank      taxpayer identification number, 9 characters
#include <cmath>
#include <string>

#include "lib/system/control_record.h"
#include "lib/system/ems_handles.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "programs/signon/signon.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

bool letter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool letter_or_digit(char c) {
  return letter(c) || (c >= '0' && c <= '9');
}

// Every code of the command line becomes part of a file name or a path
// (the configuration file, the group's files, the drive): letters, digits
// and the "_" the selections window pads a short code with (_AB), so
// nothing typed can name another directory or pattern.
bool code_ok(const std::string& code, size_t length) {
  if (code.size() != length) return false;
  for (char c : code)
    if (!letter_or_digit(c) && c != '_') return false;
  return true;
}

std::string column_text(const std::string& line, size_t from, size_t count) {
  return from < line.size() ? line.substr(from, count) : std::string();
}

// The workstation-in-use box. 0 to go on (after "Abnormal Exit"), -1.
int16_t check_in_use() {
  const std::string user = sys::GetSysField(126);
  if (user.empty()) return 0;
  ui::beep();
  ui::MsgBoxStyle style;
  style.Colour = 5;
  int16_t top = 9, bottom = 15, left = 20, right = 60;
  const int16_t button =
      ui::MsgBox("Your Workstation ID (" + sys::WorkstationId() + ") is in use|by operator " +
                     user + ", or|tax program was exited abnormally.",
                 style, top, bottom, left, right, "WSID in Use", "Abnormal Exit", "");
  if (button != 2) return -1;
  sys::PutSysField(106, "0", "");
  sys::PutSysField(105, "", "");
  sys::PutSysField(109, "", "");
  sys::PutSysField(168, "", "");  // empties the program-control queue
  const std::string call = sys::SystemDir() + "CALL" + sys::WorkstationId() + ".BAT";
  if (platform::dos::file_exists(call)) {
    const int rc = platform::dos::delete_file(call);
    if (rc != 0) sys::ModuleError(rc, __LINE__, "TXSYOPSN");
  }
  return 0;
}

// The fields of the master control file that every sign-on takes over.
void take_over_master_fields() {
  if (sys::GetSysField(100) == "1") return;
  static const int16_t singles[] = {1, 5, 7, 11, 13, 67, 78, 79, 80, 83, 127};
  std::vector<int16_t> fields(std::begin(singles), std::end(singles));
  for (int16_t n = 131; n <= 154; ++n) fields.push_back(n);
  for (int16_t n : {249, 250, 251}) fields.push_back(n);
  const std::string dir = sys::SystemDir();
  const std::string product = sys::GetSysField(18);
  for (int16_t n : fields) sys::PutSysField(n, sys::GetOtherSysField(dir, product, "TL", n), "");
}

// Frees the handles an earlier run of this workstation left, whenever a
// driver is there and field 99 does not bar expanded memory: a page count
// of 0 must not keep them allocated, or the count would stay 0.
void free_old_ems_handles() {
  (void)sys::CalcEmsPages();
  if (sys::EmsVersion() <= 0 || sys::NumericValue(sys::GetSysField(99)) < 0) return;
  const bool trace = sys::TraceBlock.TraceLevel >= 20000 && sys::TraceBlock.TraceLevel <= 20099;
  const int16_t bew = sys::FreeBEWHandles();
  if (trace) ui::ShowStatus("BEBW Pages Freed:" + sys::NumText(static_cast<long>(bew)));
  const int16_t sdf = sys::FreeSDFHandles();
  if (trace) ui::ShowStatus("SD Pages Freed:" + sys::NumText(static_cast<long>(sdf)));
}

}  // namespace

int16_t CheckCommandLine(const std::string& command_line) noexcept {
  try {
    const std::string line = sys::TrimRight(command_line);
    int16_t result = 0;
    const std::string oper = sys::UpperAscii(sys::TrimRight(column_text(line, 0, 3)));
    if (!code_ok(oper, 3)) {
      ui::ErrorBox("Invalid Operator Code: " + oper);
      result = -1;
    }
    if (sys::GetSysField(18) != "EW") {
      const std::string group = sys::UpperAscii(sys::TrimRight(column_text(line, 4, 4)));
      if (group.size() != 4 || !letter(group[0]) || !code_ok(group.substr(1), 3)) {
        ui::ErrorBox("Invalid Tax Group/Drive Code: " + group);
        result = -1;
      } else {
        sys::PutSysField(8, group.substr(1), "");
        sys::PutSysField(55, group.substr(0, 1), "");
      }
    }
    const size_t blank = line.find(' ', 9);
    if (blank == std::string::npos) {
      sys::PutSysField(3, "", "");
    } else {
      const std::string tin = sys::TrimRight(line.substr(blank + 1));
      if (tin.size() != 9) {
        ui::ErrorBox("Invalid TIN: " + tin);
        result = -1;
      } else {
        sys::PutSysField(3, tin, "");
      }
    }
    const std::string option =
        column_text(line, 9, blank == std::string::npos ? std::string::npos : blank - 9 + 1);
    // The menu-option file keys an option by 4 digits: a value that is not
    // a whole number up to 9999 names no option of its own, and would
    // otherwise be rounded or cut into another one ("1.5" into option 2).
    const double value = sys::NumericValue(option);
    const int16_t number = value >= 1 && value <= 9999 && value == std::floor(value)
                               ? static_cast<int16_t>(value)
                               : int16_t{0};
    if (number <= 0) {
      ui::ErrorBox("Invalid Menu Option Code: " + option);
      result = -1;
    }
    if (result == 0) {
      sys::PutSysField(97, std::to_string(number), "");
      Run.OperatorCode = oper;
    }
    return result;
  } catch (...) {
    return -1;
  }
}

int16_t OperatorSignOn() noexcept {
  try {
    int16_t result = check_in_use();
    if (result == 0) {
      if (Run.Interactive) {
        sys::PutSysField(97, "", "");
        sys::PutSysField(98, "", "");
        Run.OperatorCode.clear();
      } else {
        result = CheckCommandLine(Run.CommandLine);
      }
    }
    if (result == 0) result = GetOperInitials(Run.OperatorCode);
    if (result == 0) result = SetTLCustOpts();
    if (result != 0) return result;
    take_over_master_fields();
    std::string f235 = sys::GetSysField(235).substr(0, 7);
    f235.resize(7, ' ');
    sys::PutSysField(235, f235 + "000", "");
    SetInstalledProducts();
    result = CheckReleases();
    free_old_ems_handles();
    return result;
  } catch (...) {
    return -1;
  }
}

void RecordSignOn() noexcept {
  sys::PutSysField(126, Run.OperatorCode, "");
  sys::PutSysField(21, Run.OperatorCode, "W");
}

}  // namespace programs::signon
