// delete_workfiles.cpp: function 401, "Delete Work Files" (module
// "TXULDELW"): the options screen, the group choice, the calculation-lock
// warning on a network drive, and the deletions. The deletion of a
// group's work-file sets is the library's (lib/data/work_files.h).
//
// The function points the work directories at the chosen drive by
// changing fields 8, 61 and 74 in memory and removing "WK" and "SP" for
// the time of the deletion. All of them are put back on every way out (a
// guard), so the record a later "W" write stores, and the directories the
// rest of the run uses, are the workstation's own again.
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/data/generic_records.h"
#include "lib/data/work_files.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/help.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "programs/utilities/utilities.h"

namespace programs::utilities {

using namespace platform::keyboard::keys;
namespace {

namespace dos = platform::dos;
using lib::system::CaughtModuleError;
using lib::system::GetSysField;
using lib::system::ModuleError;
using lib::system::NumericValue;
using lib::system::PutSysField;
using lib::system::TrimRight;

constexpr const char* kModule = "TXULDELW";

// Fields 8, 61 and 74 and the settings WK and SP as they were; put back
// when the guard goes.
class WorkDirGuard {
 public:
  // Everything is read before anything is changed, so the destructor has the workstation's own
  // values whatever happens after construction.
  WorkDirGuard() {
    field8_ = GetSysField(8);
    field61_ = GetSysField(61);
    field74_ = GetSysField(74);
    for (int i = 0; i < 2; ++i) {
      const char* v = std::getenv(kNames[i]);
      had_[i] = v != nullptr;
      // The text is copied because the pointer from getenv may no longer be valid once unsetenv
      // has run.
      if (had_[i]) env_[i] = v;
      ::unsetenv(kNames[i]);
    }
    // Blank rather than the workstation's group: GetWorkfileOptions reads field 8 as the starting
    // group, and after TrimRight it gets an empty one.
    PutSysField(8, "   ", "");
  }
  ~WorkDirGuard() {
    for (int i = 0; i < 2; ++i)
      if (had_[i] && !env_[i].empty()) ::setenv(kNames[i], env_[i].c_str(), 1);
    PutSysField(61, field61_, "");
    PutSysField(74, field74_, "");
    PutSysField(8, field8_, "");
  }
  // A copy would write the saved values back a second time when it went.
  WorkDirGuard(const WorkDirGuard&) = delete;
  WorkDirGuard& operator=(const WorkDirGuard&) = delete;

 private:
  static constexpr const char* kNames[2] = {"WK", "SP"};
  std::string field8_;
  std::string field61_;
  std::string field74_;
  bool had_[2] = {false, false};
  std::string env_[2];
};

// Deletes pattern when a search finds it (one search: none found is no
// error); an error goes to the handler.
void delete_found(const std::string& pattern, int line) {
  const int rc = dos::delete_file(pattern);
  if (rc != 0 && rc != lib::system::kFileNotFound) (void)ModuleError(rc, line, kModule);
}

// Expects a non-empty drive, since drive[0] is read below; RunDeleteWorkfiles checks that before
// calling. Each way out leaves field 8 at this group or the one before; the caller's guard puts
// the workstation's own value back.
void process_group(const std::string& g, const std::string& drive, int16_t calc, int16_t saved) {
  lib::ui::ShowStatus("Group = " + g);
  if (!lib::data::ValidPatternValue(lib::data::PatternValue::kGroup, g)) {
    lib::ui::ErrorBox("Group " + lib::system::PrintableText(g) +
                      " is not a tax group code:|its files are not deleted.");
    return;
  }
  // DeleteWorkFiles below is not passed the group, so field 8 has to name it before either call.
  PutSysField(8, g, "");
  // Turns the letter into a drive number counted from 1: 'A' is 65 and gives 1, 'C' gives 3.
  if (lib::system::IsRemoteDrive(static_cast<int16_t>(drive[0] - 64)) != 0) {
    // There is text both for an active lock and for a BE file that could not be read, so the user
    // is asked in either case. Empty text goes straight on to the deletion.
    const std::string warning = CalcLockWarning(g);
    if (!warning.empty()) {
      lib::ui::beep();
      lib::ui::MsgBoxStyle style;
      style.Colour = 5;
      int16_t top = 0, bottom = 0, left = 0, right = 0;
      const int16_t answer = lib::ui::MsgBox("************* WARNING *************||" + warning +
                                                 "||Do you still wish to delete this group?",
                                             style, top, bottom, left, right, "Yes", "No", "");
      // 1 is the first button, "Yes". With any other answer the group keeps its files, and the
      // caller goes on to the next one.
      if (answer != 1) return;
    }
  }
  std::vector<std::string> none(1);
  // The two kinds are independent: an error in the first is recorded and the second is still
  // tried.
  if (calc != 0) {
    const ProcStatus rc = lib::data::DeleteWorkFiles(2, 3, none);
    if (rc != 0) (void)ModuleError(rc, __LINE__, kModule);
  }
  if (saved != 0) {
    const ProcStatus rc = lib::data::DeleteWorkFiles(2, 8, none);
    if (rc != 0) (void)ModuleError(rc, __LINE__, kModule);
  }
  const std::string work = lib::system::WorkDir();
  // The pattern names no group, so the first group to get here removes the *.STC files for the
  // whole directory and later groups normally find none.
  if ((NumericValue(GetSysField(104)) != 0 || lib::system::TraceBlock.TraceLevel != 0) &&
      AnyFile(work + "*.STC")) {
    delete_found(work + "*.STC", __LINE__);
  }
}

}  // namespace

// Only status 0 counts as found; every other status of the search reads as no file.
bool AnyFile(const std::string& pattern) noexcept {
  std::vector<dos::FoundEntry> found;
  return dos::find_files(pattern, 0, found) == 0;
}

void HelpOnF1(int16_t key, const std::string& topic) noexcept {
  if (key != kF1) return;
  std::string help_topic = topic;
  int16_t help_field = 0;
  std::string file;
  lib::ui::ShowHelp(help_topic, help_field, file);
}

// UtilFieldEnd gets here by comparing the screen name with "Delete Work Files", the title
// WorkfileOptionsForm gives to FullScreen. A change to one needs the same change in the other.
void WorkfileOptionsFieldEnd(const std::string& screen, int16_t& key, int16_t& field,
                             int16_t& exit) noexcept {
  (void)screen, (void)field, (void)exit;
  HelpOnF1(key, "DELW1");
}

// Returns 0 with at least one option set to -1, or -1 with all four at 0 when the form is left by
// a key other than F5.
ProcStatus WorkfileOptionsForm(int16_t& calc, int16_t& saved, int16_t& system,
                               int16_t& consolidation) noexcept {
  try {
    int16_t window = 0;
    lib::ui::WindowOp(window, 4, 6, 17, 25, 55, "Delete Workfile Options");
    lib::ui::FormControl control;
    control.Top = 7;
    control.Height = 9;
    control.Left = 26;
    control.Width = 29;
    control.Colour = 4;
    control.ShowType = 1;
    const std::vector<std::string> page = {
        "", "     Calculation Workfiles", "", "     Saved Returns",
        "", "     System Workfiles",      "", "     Consolidation List"};
    // The first number is the page line of the label, counted from 1: {4, ...} stands beside
    // page[3], "Saved Returns". Positions, types and values share one order.
    std::vector<lib::ui::FieldPos> positions = {
        {2, 3, 1, 0}, {4, 3, 1, 0}, {6, 3, 1, 0}, {8, 3, 1, 0}};
    std::vector<std::string> types(4, "T");
    std::vector<std::string> values(4, " ");
    ProcStatus result = -1;
    // F5 with nothing marked shows the form again; values lives outside the loop and is handed to
    // each round.
    for (;;) {
      int16_t field = 1;
      const int16_t key = lib::ui::FullScreen("Delete Work Files", control, page, field, positions,
                                              types, {}, values, "Help,,,,Accept");
      if (key != kF5) break;
      calc = values[0] == "X" ? -1 : 0;
      saved = values[1] == "X" ? -1 : 0;
      system = values[2] == "X" ? -1 : 0;
      consolidation = values[3] == "X" ? -1 : 0;
      if (calc != 0 || saved != 0 || system != 0 || consolidation != 0) {
        result = 0;
        break;
      }
    }
    // Leaving in the first round assigns no option, so whatever the caller passed in is cleared
    // here.
    if (result != 0) calc = saved = system = consolidation = 0;
    lib::ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    return result;
  } catch (...) {
    return CaughtModuleError(__LINE__, kModule);
  }
}

// The chosen codes start at groups[1]; element 0 is an empty placeholder, which is why
// RunDeleteWorkfiles counts from 1.
ProcStatus GetWorkfileOptions(std::string& drive, std::vector<std::string>& groups, int16_t& calc,
                              int16_t& saved, int16_t& system, int16_t& consolidation) noexcept {
  try {
    groups.assign(1, "");
    if (WorkfileOptionsForm(calc, saved, system, consolidation) == -1) return -1;
    for (;;) {
      drive = TrimRight(GetSysField(61)).substr(0, 1);
      std::string group = TrimRight(GetSysField(8));
      // System files and the consolidation list belong to no group, so the group screen is skipped
      // and groups keeps only its placeholder.
      if (calc == 0 && saved == 0) return 0;
      // The modes combine as bits: 7 for calculation files, 8 for saved returns, 7 + 8 = 15 for
      // both.
      const int16_t mode = calc != 0 && saved != 0 ? 15 : calc != 0 ? 7 : 8;
      int16_t table = ChooseGroups(drive, group, mode);
      // Without a table no group is returned, but the options stay set: the caller still carries
      // out the system and consolidation deletions.
      if (table <= 0) return table;
      std::string code, mark, desc;
      int16_t count = 0, marked = 0;
      (void)lib::ui::SetCodeList(lib::ui::kCLCount, code, mark, desc, count, table);
      (void)lib::ui::SetCodeList(lib::ui::kCLMarkedCount, code, mark, desc, marked, table);
      groups.assign(1, "");
      ProcStatus rc = 0;
      // 32 bits: a full list has 32,767 groups, where a 16-bit counter
      // would wrap past the last one.
      for (int32_t i = 1; i <= count; ++i) {
        auto n = static_cast<int16_t>(i);
        rc = lib::ui::SetCodeList(lib::ui::kCLGet, code, mark, desc, n, table);
        if (rc == 0 && !mark.empty() && mark[0] == lib::ui::kMarkOn)
          groups.push_back(TrimRight(code));
      }
      // The table is freed before the status is looked at, so neither a return nor another round
      // leaves it behind.
      int16_t n = 0;
      (void)lib::ui::SetCodeList(lib::ui::kCLFree, code, mark, desc, n, table);
      if (rc <= 0) return rc;
    }
  } catch (...) {
    return CaughtModuleError(__LINE__, kModule);
  }
}

// Returns 1 when the file is gone or was never there, 0 when it remains or an error stopped the
// work.
int16_t DeleteConsolidationList() noexcept {
  try {
    const std::string name =
        lib::system::WorkDir() + "BECON" + lib::system::WorkstationId() + ".BTV";
    if (!dos::file_exists(name)) return 1;
    std::string open_name = name;
    int16_t file_no = 0;
    // Opened only to learn whether the file is free; nothing is read, and it is closed again
    // before the deletion.
    ProcStatus rc = lib::data::OpenCloseGNFile(0, file_no, open_name, -4, "B");
    if (rc != 0) return 0;  // another workstation has it open
    rc = lib::data::OpenCloseGNFile(1, file_no, open_name, 0, "B");
    if (rc != 0) return 0;
    const int deleted = dos::delete_file(name);
    if (deleted != 0) (void)ModuleError(deleted, __LINE__, kModule);
    // The answer comes from looking for the file again, not from the status of the deletion.
    return dos::file_exists(name) ? 0 : 1;
  } catch (...) {
    (void)CaughtModuleError(__LINE__, kModule);
    return 0;
  }
}

ProcStatus RunDeleteWorkfiles() noexcept {
  try {
    int16_t calc = 0, saved = 0, system = 0, consolidation = 0;
    std::string drive;
    std::vector<std::string> groups;
    {
      // The inner block sets the guard's life: the options, the consolidation list and the groups
      // are handled under the changed fields, and the workstation's own are back before the system
      // files are deleted.
      const WorkDirGuard guard;
      const ProcStatus got = GetWorkfileOptions(drive, groups, calc, saved, system, consolidation);
      if (drive.size() == 1 && drive[0] >= 'A' && drive[0] <= 'Z') {
        PutSysField(61, drive, "");
        PutSysField(74, drive, "");
      } else {
        // May still be empty when field 61 is blank; the check before the group loop then keeps
        // process_group from reading drive[0].
        drive = TrimRight(GetSysField(61)).substr(0, 1);
      }
      if (calc != 0 || saved != 0 || system != 0 || consolidation != 0)
        lib::ui::ShowMessage("Deleting Workfiles");
      if (consolidation != 0) (void)DeleteConsolidationList();
      if ((calc != 0 || saved != 0) && got == 0 && !drive.empty()) {
        for (size_t i = 1; i < groups.size(); ++i) process_group(groups[i], drive, calc, saved);
      }
    }
    if (system != 0) {
      const std::string ws = lib::system::WorkstationId();
      // The four wildcards are followed by the workstation's id, so with id "A1" WK0001A1.TMP
      // matches and WK0001B2.TMP does not. If both directories are the same, the second pass finds
      // nothing, which delete_found accepts.
      for (const std::string& dir : {lib::system::WorkDir(), lib::system::TempDir()})
        delete_found(dir + "WK????" + ws + ".*", __LINE__);
    }
    return 0;
  } catch (...) {
    // An exception from the inner block has already run the guard's destructor by now, so the
    // fields are restored before the error is handled.
    return CaughtModuleError(__LINE__, kModule);
  }
}

}  // namespace programs::utilities
