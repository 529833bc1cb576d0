// delete_laser.cpp: function 409, "Delete Laser Forms" (module
// "TXULDELL"): the options form, the states, the warning, the deletions,
// and the install log brought up to date for each state (UpdatePTax).
//
// Before any pattern is built its parts are checked (product code, state,
// the tax year's digit) and so is the directory (an existing directory,
// not a drive's root: an empty directory field must never turn
// "TX??2???.*" into a search of a whole drive). The log is told about
// every chosen kind of a marked state whose files are no longer there,
// whether this run deleted them or an earlier one did: a run killed
// before its log update, or whose update failed, is repaired by the next.
// A kind with a file left (in use elsewhere, say) keeps its log lines.
#include <string>
#include <vector>

#include "lib/data/work_files.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dc_states.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/help.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "programs/utilities/install_log.h"
#include "programs/utilities/utilities.h"

namespace programs::utilities {

using namespace platform::keyboard::keys;
namespace {

namespace dos = platform::dos;
using lib::data::PatternValue;
using lib::data::ValidPatternValue;
using lib::system::GetSysField;
using lib::system::ModuleError;
using lib::system::TrimRight;

constexpr const char* kModule = "TXULDELL";

// Clears the read-only attribute of the files of pattern and deletes them.
// True when no file of pattern is left (also when none was there).
bool delete_forms(const std::string& pattern, int line) {
  if (!AnyFile(pattern)) {
    (void)ModuleError(53, line, kModule);  // nothing to delete: recorded, ignored
    return true;
  }
  ProcStatus rc = lib::system::SetRAttrs(pattern, 0);
  if (rc != 0) (void)ModuleError(rc, line, kModule);
  rc = static_cast<ProcStatus>(dos::delete_file(pattern));
  if (rc != 0) (void)ModuleError(rc, line, kModule);
  return !AnyFile(pattern);
}

// The directory of a pattern may have forms deleted from it; an error box
// names it otherwise.
bool forms_dir_ok(const std::string& dir) {
  if (IsFormsDirectory(dir)) return true;
  lib::ui::ErrorBox("Laser forms directory not found:|" + lib::system::PrintableText(dir) +
                    "|No forms are deleted from it.");
  return false;
}

void delete_state(const std::string& s, int16_t interview, int16_t laser,
                  const std::string& product, const std::string& y) {
  if (!ValidPatternValue(PatternValue::kState, s)) {
    lib::ui::ErrorBox("State " + lib::system::PrintableText(s) +
                      " is not a state code:|its forms are not deleted.");
    return;
  }
  const std::string dir = lib::system::LaserFormsDir();
  if (!forms_dir_ok(dir)) return;
  int16_t mode = 0;
  if (interview != 0 && delete_forms(dir + product + s + "I???.*", __LINE__)) mode |= 1;
  if (laser != 0 && delete_forms(dir + "TX" + s + y + "???.*", __LINE__)) mode |= 2;
  if (mode != 0) {
    const ProcStatus rc = UpdatePTax(mode, s);
    if (rc != 0) (void)ModuleError(rc, __LINE__, kModule);
  }
}

}  // namespace

std::string LaserProductName(const std::string& product) {
  struct Name {
    const char* product;
    const char* name;
  };
  static const Name names[] = {
      {"PT", "Individual Tax"},  {"BC", "Corporate Tax"}, {"BS", "S-Corporation Tax"},
      {"BP", "Partnership Tax"}, {"BF", "Fiduciary Tax"}, {"EB", "5500 Series"},
      {"GT", "Gift Tax"},
  };
  for (const Name& n : names)
    if (product == n.product) return n.name;
  return {};
}

bool IsFormsDirectory(const std::string& dir) noexcept {
  try {
    std::string d = dir;
    while (!d.empty() && (d.back() == '\\' || d.back() == '/')) d.pop_back();
    // "C:" or "" or a path whose only part is the drive: the root.
    if (d.size() <= 2 || d.find_first_not_of("\\/", 2) == std::string::npos) return false;
    dos::ResolvedPath r;
    if (dos::resolve(d, r) != 0 || !r.exists) return false;
    if (r.dos_path.size() <= 3) return false;  // resolved to "C:\"
    return dos::dir_exists(d);
  } catch (...) {
    return false;
  }
}

void LaserFormOptionsFieldEnd(const std::string& screen, int16_t& key, int16_t& field,
                              int16_t& exit) noexcept {
  (void)screen, (void)field, (void)exit;
  HelpOnF1(key, "DELL1");
}

void LaserFormOptionsForm(int16_t& interview, int16_t& laser, int16_t& common,
                          int16_t& table) noexcept {
  // Nothing chosen, and the group table given back.
  auto choose_nothing = [&]() noexcept {
    interview = laser = common = 0;
    if (table > 0) {
      std::string code, mark, desc;
      int16_t n = 0;
      (void)lib::ui::SetCodeList(lib::ui::kCLFree, code, mark, desc, n, table);
    }
    table = 0;
  };
  try {
    interview = laser = common = 0;
    table = 0;
    int16_t window = 0;
    lib::ui::WindowOp(window, 4, 7, 15, 14, 67, "Remove Selected Laser Forms Options");
    // Closed however the form ends (it is closed before the warning).
    const lib::system::ScopeExit close_window([&]() noexcept {
      if (window != 0) lib::ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    });
    const std::string product = lib::system::ProductCode();
    const std::vector<std::string> page = {
        "", "     Laser Interview Sheets",
        "", "     " + LaserProductName(product) + " Laser Forms",
        "", "     Laser Forms Common to other Veldo\xF9Tax Products"};
    lib::ui::FormControl control;
    control.Top = 8;
    control.Height = 6;
    control.Left = 15;
    control.Width = 52;
    control.Colour = 4;
    control.ShowType = 1;
    std::vector<lib::ui::FieldPos> positions = {{2, 3, 1, 0}, {4, 3, 1, 0}, {6, 3, 1, 0}};
    std::vector<std::string> types(3, "T");
    std::vector<std::string> values(3, "");
    int16_t key = 0;
    for (;;) {
      int16_t field = 1;
      key = lib::ui::FullScreen("Delete Laser Forms", control, page, field, positions, types, {},
                                values, "Help,,,,Accept");
      if (key != kF5) break;
      interview = values[0] == "X" ? -1 : 0;
      laser = values[1] == "X" ? -1 : 0;
      common = values[2] == "X" ? -1 : 0;
      if (interview == 0 && laser == 0 && common == 0) continue;
      if (interview == 0 && laser == 0) break;
      if (table > 0) {  // a list from an earlier round that was left with Esc
        std::string code, mark, desc;
        int16_t n = 0;
        (void)lib::ui::SetCodeList(lib::ui::kCLFree, code, mark, desc, n, table);
        table = 0;
      }
      std::string selected;
      int16_t last_key = 27;
      lib::ui::GetDCInstStates("Select States", 2, 1, selected, table, last_key);
      if (last_key == kF5) break;
    }
    lib::ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    if (key != kEsc) {
      lib::ui::MsgBoxStyle style;
      style.Colour = 5;
      int16_t top = 0, bottom = 0, left = 0, right = 0;
      const int16_t answer = lib::ui::MsgBox(
          "******************* Warning *******************||The Selected Files will be "
          "Permanently Deleted",
          style, top, bottom, left, right, "Cancel", "OK", "");
      if (answer != 2) key = 27;
    }
    if (key == kEsc) choose_nothing();
  } catch (...) {
    // A form that failed deletes nothing: the options were never confirmed.
    choose_nothing();
    (void)lib::system::CaughtModuleError(__LINE__, kModule);
  }
}

ProcStatus RunDeleteLaserForms() noexcept {
  try {
    int16_t interview = 0, laser = 0, common = 0, table = 0;
    LaserFormOptionsForm(interview, laser, common, table);
    if (interview != 0 && laser != 0) {
      lib::ui::ShowMessage("Removing Interview Sheets and Selected Laser Forms");
    } else if (interview != 0) {
      lib::ui::ShowMessage("Removing Interview Sheets");
    } else if (laser != 0) {
      lib::ui::ShowMessage("Removing Selected Laser Forms");
    } else if (common != 0) {
      lib::ui::ShowMessage("Removing Common Laser Forms");
    }
    const std::string product = lib::system::ProductCode();
    const std::string year = TrimRight(GetSysField(9));
    const std::string y = year.empty() ? "" : year.substr(year.size() - 1);
    const bool names_ok = ValidPatternValue(PatternValue::kProduct, product) &&
                          ValidPatternValue(PatternValue::kYearDigit, y);
    if ((interview != 0 || laser != 0 || common != 0) && !names_ok) {
      lib::ui::ErrorBox("No forms deleted: bad product code or tax year|" +
                        lib::system::PrintableText(product) + " " +
                        lib::system::PrintableText(year));
      interview = laser = common = 0;
    }
    if (table > 0 && (interview != 0 || laser != 0)) {
      std::string code, mark, desc;
      int16_t count = 0;
      (void)lib::ui::SetCodeList(lib::ui::kCLCount, code, mark, desc, count, table);
      for (int32_t i = 1; i <= count; ++i) {  // a full list has 32,767 items
        auto n = static_cast<int16_t>(i);
        if (lib::ui::SetCodeList(lib::ui::kCLGet, code, mark, desc, n, table) != 0) break;
        if (mark.empty() || mark[0] != lib::ui::kMarkOn) continue;
        delete_state(code.substr(0, 2), interview, laser, product, y);
      }
      int16_t n = 0;
      (void)lib::ui::SetCodeList(lib::ui::kCLFree, code, mark, desc, n, table);
    } else if (table > 0) {
      std::string code, mark, desc;
      int16_t n = 0;
      (void)lib::ui::SetCodeList(lib::ui::kCLFree, code, mark, desc, n, table);
    } else if (interview != 0 || laser != 0) {
      lib::ui::ShowMessage("Select table error while Removing Laser Forms");
    }
    if (common != 0) {
      lib::ui::ShowMessage("Removing Common Laser Forms");
      const std::string dir = lib::system::CommonFormsDir();
      if (forms_dir_ok(dir)) (void)delete_forms(dir + "TX??" + y + "???.*", __LINE__);
    }
    return 0;
  } catch (...) {
    (void)lib::system::CaughtModuleError(__LINE__, kModule);
    return 0;
  }
}

}  // namespace programs::utilities
