// signon_lists.cpp: the checks and lists of the sign-on selections window
// ("TXSYOPSN"): the drive check, the group check with the creation of a
// missing group, the two lists built from the directories (the operators
// that have a configuration file, the groups or entities of the chosen
// drive), and the painting of a list box outside the selection list.
#include <algorithm>
#include <vector>

#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/make_dir.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "programs/signon/cfg_file.h"
#include "programs/signon/signon_selections.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

constexpr const char* kTraceName = "TXSYOPSN";
constexpr const char* kCodeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
using lib::system::kDeviceUnavailable;
using lib::system::kDriveNotReady;
constexpr ProcStatus kDosInvalidDrive = 1015;
constexpr ProcStatus kDosNotReady = 1021;
constexpr ProcStatus kFileExists = 19059;
constexpr ProcStatus kDiskFull = 19018;

// The pattern of the group files of the product on a drive (the search of
// the drive check), and of the group list.
std::string group_pattern(bool for_list) {
  const std::string product = sys::GetSysField(18);
  if (product == "EW") return "EW*.MST";
  if (product == "FA") return "FA*.BTV";
  return for_list ? "BE???" + sys::GetSysField(4) + ".BTV" : "BE*.BTV";
}

// The names of the files that match pattern, in the order of the search;
// empty on any error (nothing found, no directory, a bad drive).
std::vector<std::string> found_files(const std::string& pattern) {
  std::vector<std::string> names;
  ProcStatus rc = sys::FindFirst(pattern, 0);
  if (rc != 0) return names;
  sys::FindInfo info;
  sys::GetFindInfo(info);
  names.push_back(sys::FindInfoName(info));
  std::string name;
  while (sys::FindNext(name) == 0) names.push_back(name);
  return names;
}

// A search error as the run time reported it: 68 bad drive, 71 not ready;
// nothing found, or no such directory yet, is no error (a new group's
// directory is made when the group is created).
ProcStatus search_error(ProcStatus rc) {
  if (rc == kDosInvalidDrive) return kDeviceUnavailable;
  if (rc == kDosNotReady) return kDriveNotReady;
  if (rc == sys::kDosNoMoreFiles || rc == sys::kDosFileNotFound || rc == sys::kDosPathNotFound)
    return 0;
  return rc;
}

ProcStatus list_op(int16_t op, int16_t& table, std::string code = "", int16_t n = 0) {
  std::string mark;
  std::string desc;
  return ui::SetCodeList(op, code, mark, desc, n, table);
}

// A sorted list holding codes, or only fallback when there are none.
void build_list(int16_t& table, const std::vector<std::string>& codes,
                const std::string& fallback) {
  if (const ProcStatus rc = list_op(ui::kCLCreateSorted, table, "", 100); rc != 0) {
    (void)sys::TraceError(rc, __LINE__, kTraceName);
    return;
  }
  std::vector<std::string> items = codes;
  if (items.empty() && !fallback.empty()) items.push_back(fallback);
  for (const std::string& c : items) {
    if (const ProcStatus rc = list_op(ui::kCLAppend, table, c); rc != 0) {
      (void)sys::TraceError(rc, __LINE__, kTraceName);
    }
  }
  if (const ProcStatus rc = list_op(ui::kCLEndBuild, table); rc != 0)
    (void)sys::TraceError(rc, __LINE__, kTraceName);
}

// A box whose list is hidden: code on the first row, the rest blank.
void paint_single(const std::string& code, const ui::SelectListSpec& spec) {
  for (int16_t r = 1; r <= spec.Rows; ++r) {
    ui::PrintField(static_cast<int16_t>(spec.Top + r), static_cast<int16_t>(spec.Left + 2),
                   spec.TypeWidth, r == 1 ? 3 : 1, 0, "", r == 1 ? code : std::string());
  }
}

void paint_box(const std::string& code, const ui::SelectListSpec& spec) {
  if (Selections.ListsShown) {
    DrawCodeList(code, spec);
  } else {
    paint_single(code, spec);
  }
}

void load_group_list() {
  SelectionsDialog& d = Selections;
  std::vector<std::string> codes;
  if (d.ListsShown || d.Group.empty()) {
    std::string drive = d.Drive;
    const std::string dir = sys::DirFromFields(drive, 53);
    const size_t width = d.Entity ? 6 : 3;
    for (const std::string& name : found_files(dir + group_pattern(true))) {
      std::string code = name.substr(2, width);
      code = code.substr(0, code.find('.'));
      if (!code.empty()) codes.push_back(code);
    }
  }
  if (d.Group.empty() && !codes.empty()) d.Group = codes.front();
  if (!d.ListsShown) codes.clear();
  build_list(d.GroupSpec.Table, codes, d.Group);
  ui::PrintField(6, d.GroupSpec.TypeCol, d.GroupSpec.TypeWidth, 2, 0, "", d.Group);
  paint_box(d.Group, d.GroupSpec);
}

void load_operator_list(const std::string& operator_code) {
  SelectionsDialog& d = Selections;
  std::vector<std::string> codes;
  if (d.ListsShown) {
    for (const std::string& name :
         found_files(sys::SystemDir() + sys::GetSysField(18) + "CFG*.BTV")) {
      // "PTCFGABC.BTV": the operator is what stands between "CFG" and the dot.
      std::string code = name.size() > 5 ? name.substr(5, 3) : std::string();
      code = code.substr(0, code.find('.'));
      if (!code.empty()) codes.push_back(code);
    }
  }
  build_list(d.OperatorSpec.Table, codes, operator_code);
  ui::PrintField(6, 31, 3, 2, 0, "", operator_code);
  paint_box(operator_code, d.OperatorSpec);
}

}  // namespace

int16_t CheckDriveGroup() noexcept {
  try {
    std::string drive = Selections.Drive;
    if (sys::TrimBoth(drive).empty()) {
      ui::ErrorBox("You must enter a drive.");
      return 1;
    }
    const std::string dir = sys::DirFromFields(drive, 53);
    const ProcStatus rc = search_error(sys::FindFirst(dir + group_pattern(false), 0));
    if (rc == 0) return 0;
    if (rc == kDeviceUnavailable) {
      ui::ErrorBox("Drive " + drive + " is not a valid drive");
    } else if (rc == kDriveNotReady) {
      ui::ErrorBox("Insert diskette into drive " + drive);
    } else {
      ui::ErrorBox("Error " + sys::NumText(static_cast<int>(rc)) +
                   " occurred while checking Drive/Group");
    }
    return 1;
  } catch (...) {
    (void)sys::CaughtError(__LINE__, kTraceName);
    return 1;
  }
}

int16_t CheckGroupEntity() noexcept {
  try {
    SelectionsDialog& d = Selections;
    sys::PutSysField(241, "", "");
    const std::string label = d.Entity ? "Entity " : "Tax Group ";
    const size_t required = d.Entity ? 6 : 3;
    const std::string code = d.Group;
    if (code.size() < required || code.find_first_not_of(kCodeCharacters) != std::string::npos) {
      ui::beep();
      return -1;
    }
    const std::string product = sys::GetSysField(18);
    const std::string dir = sys::GroupDataDir();
    const std::string be_name = dir + "BE" + code + sys::GetSysField(4) + ".BTV";
    const std::string name = product == "EW"   ? dir + "EW" + code + ".MST"
                             : product == "FA" ? dir + "FA" + code + ".BTV"
                                               : be_name;
    if (platform::dos::file_exists(name)) return 0;
    ui::MsgBoxStyle style;
    style.Colour = 5;
    int16_t top = 11;
    int16_t bottom = 16;
    int16_t left = 56;
    int16_t right = 78;
    if (ui::MsgBox(label + code + " does|not exist, create?", style, top, bottom, left, right, "OK",
                   "Cancel", "") != 1) {
      return 1;
    }
    ui::ShowMessage("Creating " + label);
    // The directory first: a group may be the first one on its drive.
    if (sys::MakeDirPath(dir, -1) != 0) return 1;
    if (d.Entity) {
      sys::PutSysField(241, "X", "");
      return 0;
    }
    const ProcStatus rc = CreateBEFile(dir, code, sys::GetSysField(4));
    // The file was missing at the look: one there now was made by another
    // workstation creating the same group meanwhile, and is the group asked for.
    if (rc == 0 || rc == kFileExists) return 0;
    if (rc == kDiskFull) {
      ui::ErrorBox("Insufficient disk space to create " + label + "on drive " + d.Drive + ":");
    } else {
      ui::ErrorBox("Error Creating " + label + "- " + sys::NumText(static_cast<int>(rc)) + "|" +
                   be_name + "|Disk Full?");
    }
    return 1;
  } catch (...) {
    (void)sys::CaughtError(__LINE__, kTraceName);
    return 1;
  }
}

int16_t LoadSignOnLists(const std::string& operator_code) noexcept {
  try {
    SelectionsDialog& d = Selections;
    for (int16_t* t : {&d.OperatorSpec.Table, &d.GroupSpec.Table}) {
      if (*t != 0) (void)list_op(ui::kCLFree, *t);
    }
    load_group_list();
    load_operator_list(operator_code);
  } catch (...) {
    (void)sys::CaughtError(__LINE__, kTraceName);
  }
  return 0;
}

void DrawCodeList(const std::string& code, const ui::SelectListSpec& spec) noexcept {
  try {
    const int16_t t = spec.Table;
    if (t < 1 || t > ui::kCodeLists) return;
    const ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
    const int16_t anchor = static_cast<int16_t>((spec.Top + spec.Rows) / 2);
    int16_t first = 1;
    int16_t code_row = 0;
    if (!code.empty() && list.Count > 0) {
      const std::string wanted = sys::PadText(code, " ", "R", spec.TypeWidth);
      const int16_t pos = ui::FindSelItem(wanted, spec.MatchMode, spec.TypeWidth, t);
      if (pos >= anchor) {
        first = static_cast<int16_t>(pos - anchor + 1);
        code_row = anchor;
      } else {
        code_row = pos;
      }
    }
    const ui::CodeListWindow& w = ui::CodeListBlock.ItemWindow;
    const int32_t last_visible = std::min<int32_t>(first + spec.Rows - 1, list.Count);
    if (list.State == 2 && list.Count > 0 &&
        (ui::CodeListBlock.LastTable != t || !w.holds(first) || !w.holds(last_visible))) {
      int16_t from = code_row == 1
                         ? static_cast<int16_t>(std::max(1, first - list.Capacity + spec.Rows))
                         : first;
      std::string c;
      std::string m;
      std::string s;
      int16_t table = t;
      (void)ui::SetCodeList(ui::kCLLoad, c, m, s, from, table);
    }
    for (int16_t r = 1; r <= spec.Rows; ++r) {
      const int32_t n = first + r - 1;
      std::string text;
      int16_t colour = 1;
      if (n <= list.Count && w.holds(n)) {
        const ui::CodeListItem& item = w.at(n);
        text = item.SortKey.substr(0, static_cast<size_t>(std::max<int16_t>(spec.TypeWidth, 0)));
        if (item.Mark[0] == ui::kMarkOn) colour = 7;
      }
      if (r == code_row) colour = 3;
      ui::PrintField(static_cast<int16_t>(spec.Top + r), static_cast<int16_t>(spec.Left + 2),
                     spec.TypeWidth, colour, 0, "", text);
    }
  } catch (...) {
    (void)sys::CaughtError(__LINE__, kTraceName);
  }
}

}  // namespace programs::signon
