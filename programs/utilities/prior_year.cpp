// prior_year.cpp: function 408, removing the prior year's system (module
// "TXULDELY"). Every name is built at fixed positions of the prior-year
// directory d:\RRRRRR\ppPGyy (16 characters):
//   CHARACTERS  CONTENT
//   1-3         the drive root "d:\"
//   4-9         the root directory of the installations
//   10          "\"
//   11-12       product code
//   13-14       "PG" (program), "LS" (laser), "DT" (data)
//   15-16       the prior tax year
// so the directory is checked first: a field set by hand to "C:\" or to
// this year's system would otherwise have whole drives deleted. The
// directories are compared as the host folders they are too (device and
// inode), since two drive letters, or a symbolic link, can name one
// folder, and nothing is deleted through a link: a directory to be removed
// that is a link, or is reached through one, has the whole removal refused
// before the question is asked. A removal that stops part-way (a file in
// use, a hidden file left) says what is left and runs no log program. The
// root directory and its files, and
// the start batch file, go only when no installation of any year is left
// there, the root holds nothing but plain files and is none of this
// year's directories: the root is removed whole or not touched. The batch
// file stays on a drive that holds this year's system, which it starts.
#include <string>
#include <vector>

#include "lib/data/work_files.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "programs/utilities/utilities.h"

namespace programs::utilities {
namespace {

namespace dos = platform::dos;
using lib::system::CaughtError;
using lib::system::GetSysField;
using lib::system::TraceError;
using lib::system::TrimRight;

constexpr const char* kModule = "TXULDELY";

// A directory as DOS names it: upper case, without a final "\".
std::string dos_name(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 3 && d.back() == '\\') d.pop_back();
  dos::ResolvedPath r;
  return dos::resolve(d, r) == 0 ? r.dos_path : lib::system::UpperAscii(d);
}

bool text_is_or_holds(const std::string& outer, const std::string& inner) {
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          (inner[outer.size()] == '\\' || outer.back() == '\\'));
}

// outer is, or holds, inner: by name on one drive, and as the host folders
// they are (device and inode, their real parents), whatever drive letters
// and symbolic links lead to them.
bool is_or_holds(const std::string& outer, const std::string& inner) {
  const std::string o = dos_name(outer);
  const std::string i = dos_name(inner);
  if (text_is_or_holds(o, i)) return true;
  bool holds = false;
  return dos::host_is_or_holds(o, i, holds) == 0 && holds;
}

// This year's system, common, work and data directories, and those of its
// laser forms, shared laser forms and laser work files.
std::vector<std::string> this_years_dirs() {
  std::vector<std::string> out;
  for (const std::string& k :
       {lib::system::SystemDir(), lib::system::CommonDir(), lib::system::WorkDir(),
        lib::system::GroupDataDir(), lib::system::LaserFormsDir(), lib::system::CommonFormsDir(),
        lib::system::LaserWorkDir()}) {
    if (!TrimRight(k).empty()) out.push_back(dos_name(k));
  }
  return out;
}

// The first of this year's directories that dir is or holds, "" for none.
std::string this_years_within(const std::string& dir) {
  for (const std::string& k : this_years_dirs())
    if (is_or_holds(dir, k)) return k;
  return {};
}

// Why dir may not be removed as it stands on the host, "" when it may.
// Nothing is ever deleted through a symbolic link: a directory that is one,
// or that is reached through one, is refused, never followed and never
// removed in its place (the link may lead to this year's data or to
// anything else on the drive). The operator removes such a link by hand.
std::string link_refusal(const std::string& dir) {
  dos::HostIdentity id;
  if (dos::host_identity(dir, id) != 0) return {};  // not there: nothing to remove
  if (id.link) return dir + "|is a symbolic link, which is never followed.";
  if (id.through_link) return dir + "|is reached through a symbolic link, which is never followed.";
  return {};
}

// Still there after a removal was tried: as a name, link or not.
bool still_there(const std::string& path) {
  dos::HostIdentity id;
  return dos::host_identity(path, id) == 0 && id.exists;
}

// The directories matching pattern (directory entries only).
std::vector<std::string> directories(const std::string& pattern) {
  std::vector<dos::FoundEntry> found;
  std::vector<std::string> out;
  if (dos::find_files(pattern, dos::kAttrDirectory, found) != 0) return out;
  for (const dos::FoundEntry& e : found)
    if ((e.attr & dos::kAttrDirectory) != 0 && e.name != "." && e.name != "..")
      out.push_back(e.name);
  return out;
}

// The root holds nothing RemoveDir cannot take: no subdirectory, no
// hidden or system file.
bool root_holds_only_plain_files(const std::string& root) {
  std::vector<dos::FoundEntry> found;
  const int rc = dos::find_files(root + "\\*.*",
                                 dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem, found);
  if (rc == 1018) return true;
  if (rc != 0) return false;
  for (const dos::FoundEntry& e : found) {
    if (e.name == "." || e.name == "..") continue;
    if ((e.attr & (dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem)) != 0) return false;
  }
  return true;
}

std::string with_chars(std::string text, size_t from, const std::string& chars) {
  return text.replace(from - 1, chars.size(), chars);
}

// Whether the two-digit year `earlier` lies 1 to 49 years before `year`,
// counted across the century: in tax year 00 the year 99 is the one
// before. Both are two digits.
bool year_before(const std::string& earlier, const std::string& year) {
  const int back = (std::stoi(year) - std::stoi(earlier) + 100) % 100;
  return back >= 1 && back <= 49;
}

// Removes dir and shows its name; a directory that is still there
// afterwards goes into left, with the error that stopped it.
void remove_and_show(const std::string& dir, std::vector<std::string>& left) {
  const ProcStatus rc = RemoveDir(dir);
  if (rc == 0) {
    lib::ui::ShowStatus(dir);
  } else if (still_there(dir)) {
    left.push_back(dir + " (error" + lib::system::NumText(rc) + ")");
  }
}

void kill_and_note(const std::string& file, std::vector<std::string>& left) {
  const ProcStatus rc = KillFile(file);
  if (rc != 0 && still_there(file))
    left.push_back(file + " (error" + lib::system::NumText(rc) + ")");
}

}  // namespace

std::string PriorYearRefusal(const std::string& prior) noexcept {
  try {
    auto letters_digits = [](const std::string& s) {
      for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
      return true;
    };
    const std::string p = lib::system::UpperAscii(prior);
    const std::string product = TrimRight(lib::system::ProductCode());
    const std::string year = TrimRight(GetSysField(9));
    const bool form = p.size() == 16 && p[0] >= 'A' && p[0] <= 'Z' && p.compare(1, 2, ":\\") == 0 &&
                      letters_digits(p.substr(3, 6)) && p[9] == '\\' &&
                      p.compare(10, 2, product) == 0 && p.compare(12, 2, "PG") == 0 &&
                      lib::data::ValidPatternValue(lib::data::PatternValue::kYear, p.substr(14, 2));
    if (!form || !lib::data::ValidPatternValue(lib::data::PatternValue::kProduct, product)) {
      return "The previous year's directory must have the form|d:\\RRRRRR\\" + product +
             "PGyy: " + lib::system::PrintableText(prior);
    }
    if (!lib::data::ValidPatternValue(lib::data::PatternValue::kYear, year) ||
        !year_before(p.substr(14, 2), year)) {
      return "The previous year's directory|" + p + "|is not of a year before " +
             lib::system::PrintableText(year) + ".";
    }
    const std::vector<std::string> removed = {p, with_chars(p, 13, "LS"), with_chars(p, 13, "DT"),
                                              with_chars(p, 11, "TX"), with_chars(p, 11, "LASR")};
    for (const std::string& r : removed) {
      const std::string link = link_refusal(r);
      if (!link.empty()) return "The previous year's directory|" + link;
    }
    for (const std::string& r : removed) {
      const std::string kept = this_years_within(r);
      if (!kept.empty())
        return "The previous year's directory|" + p + "|holds this year's directory " + kept + ".";
    }
    return {};
  } catch (...) {
    return "The previous year's directory cannot be checked.";
  }
}

// A directory that is a symbolic link, or is reached through one, is
// refused (70) with nothing deleted: its files are not its own. So is one
// that stops being the folder it was while its files are deleted (a link
// put in its place). A file of the directory that is itself a link loses
// only the link; the file it leads to keeps its attributes.
ProcStatus RemoveDir(const std::string& dir) noexcept {
  try {
    if (dir.empty()) return -1;
    dos::HostIdentity id;
    const bool known = dos::host_identity(dir, id) == 0;
    if (known && (id.link || id.through_link)) return TraceError(70, __LINE__, kModule);
    auto same_folder = [&dir, &id]() {
      dos::HostIdentity now;
      return dos::host_identity(dir, now) == 0 && !now.link && !now.through_link &&
             now.device == id.device && now.inode == id.inode;
    };
    std::vector<dos::FoundEntry> found;
    if (known && dos::find_files(dir + "\\*.*", 0, found) == 0) {
      for (const dos::FoundEntry& e : found) {
        if (!same_folder()) return TraceError(70, __LINE__, kModule);
        const std::string file = dir + "\\" + e.name;
        dos::HostIdentity f;
        const bool link = dos::host_identity(file, f) == 0 && f.link;
        ProcStatus rc = link ? 0 : lib::system::SetRAttrs(file, 0);
        if (rc != 0) (void)TraceError(rc, __LINE__, kModule);
        rc = static_cast<ProcStatus>(dos::delete_file(file));
        if (rc != 0) (void)TraceError(rc, __LINE__, kModule);
      }
    }
    const ProcStatus rc = static_cast<ProcStatus>(dos::remove_dir(dir));
    return rc == 0 ? rc : TraceError(rc, __LINE__, kModule);
  } catch (...) {
    return CaughtError(__LINE__, kModule);
  }
}

// A file reached through a symbolic link is refused (70); a file that is
// one loses only the link.
ProcStatus KillFile(const std::string& file) noexcept {
  try {
    if (file.empty()) return -1;
    dos::HostIdentity id;
    const bool known = dos::host_identity(file, id) == 0;
    if (known && id.through_link) return TraceError(70, __LINE__, kModule);
    ProcStatus rc = known && id.link ? 0 : lib::system::SetRAttrs(file, 0);
    if (rc != 0) (void)TraceError(rc, __LINE__, kModule);
    rc = static_cast<ProcStatus>(dos::delete_file(file));
    return rc == 0 ? rc : TraceError(rc, __LINE__, kModule);
  } catch (...) {
    return CaughtError(__LINE__, kModule);
  }
}

int16_t ConfirmRemovePriorYear(char drive) noexcept {
  lib::ui::beep();
  lib::ui::MsgBoxStyle style;
  style.Colour = 5;
  int16_t top = 8, bottom = 16, left = 23, right = 58;
  const int16_t answer = lib::ui::MsgBox(
      std::string(" *********** WARNING ************ ||If you continue, last year's") +
          " |SYSTEM and DATA will be | permanently deleted from drive " + drive + ":",
      style, top, bottom, left, right, "Cancel", "OK", "");
  return answer == 2 ? -1 : 0;
}

ProcStatus RemovePriorYear() noexcept {
  try {
    if (TrimRight(GetSysField(70)).size() != 1) {
      lib::ui::ErrorBox(
          " A drive for the previous year's system | has not been specified. The drive can| be "
          "specified by selecting the machine | option from the configuration menu.");
      return 0;
    }
    std::string prior = lib::system::PriorYearDir();
    while (!prior.empty() && prior.back() == '\\') prior.pop_back();
    const std::string refusal = PriorYearRefusal(prior);
    if (!refusal.empty()) {
      lib::ui::ErrorBox(refusal + "|Nothing is deleted.");
      return 0;
    }
    prior = lib::system::UpperAscii(prior);
    const char d = prior[0];
    const std::string yy = prior.substr(14, 2);
    if (ConfirmRemovePriorYear(d) == 0) return 0;
    const std::string sys = lib::system::SystemDir();
    const int old_drive = dos::current_drive();
    const bool other_drive = sys.empty() || sys[0] != d;
    if (other_drive) (void)dos::set_current_drive(d - 'A' + 1);
    // Back on the drive it started on, however the removal ends.
    const lib::system::ScopeExit back_on_drive([&]() noexcept {
      if (other_drive) (void)dos::set_current_drive(old_drive);
    });
    if (directories(prior).empty()) {
      const std::string dd(1, d);
      lib::ui::ErrorBox("  Previous year's tax program cannot be |  found on drive " + dd +
                        ":. If drive " + dd +
                        ": is the | incorrect drive it can be re-specified  "
                        "|by selecting the machine option from | the configuration menu.");
    } else {
      lib::ui::ShowMessage("Removing previous year's system");
      // What could not be removed; the removal goes on with the next step,
      // and the operator is told at the end.
      std::vector<std::string> left;
      remove_and_show(prior, left);
      remove_and_show(with_chars(prior, 13, "LS"), left);
      remove_and_show(with_chars(prior, 13, "DT"), left);
      const std::string any_product = with_chars(prior, 11, "??");
      const std::vector<std::string> others = directories(any_product);
      if (others.size() == 1 && others[0] == "TXPG" + yy)
        remove_and_show(with_chars(prior, 11, "TX"), left);
      const std::string year = TrimRight(GetSysField(9));
      kill_and_note(prior.substr(0, 12) + "AX" + year.substr(1, 1) + "100", left);
      if (directories(any_product).empty()) remove_and_show(with_chars(prior, 11, "LASR"), left);
      // The root goes whole or not at all, and never when it is one of this
      // year's directories. The start batch file goes with it, unless this
      // year's system lies on that drive's disk: then the file is the one
      // that starts it.
      const std::string root = prior.substr(0, 9);
      if (directories(with_chars(prior, 11, "??PG??")).empty() &&
          root_holds_only_plain_files(root) && this_years_within(root).empty()) {
        if (RemoveDir(root) == 0) {
          lib::ui::ShowStatus(std::string(18, ' ') + root);
          if (!is_or_holds(prior.substr(0, 3), sys))
            kill_and_note(prior.substr(0, 3) + "VELDO.BAT", left);
        } else if (still_there(root)) {
          left.push_back(root);
        }
      }
      if (!left.empty()) {
        // A removal that stopped part-way is no finished one: the operator
        // is told what is left, and the system log does not record it.
        std::string text = "Last year's system is not completely removed.|Still there:";
        for (const std::string& l : left) text += "|" + l;
        lib::ui::ErrorBox(text + "|The system log program is not run.");
      } else {
        const std::string log_program = prior.substr(0, 10) + "TXSYCL" + year + ".EXE";
        if (dos::file_exists(log_program)) {
          lib::ui::ShowMessage("Updating system log file");
          int exit_code = 0;
          const int rc = dos::run_program(log_program, {}, exit_code);
          if (rc != 0) (void)TraceError(static_cast<ProcStatus>(rc), __LINE__, kModule);
        }
      }
    }
    return 0;
  } catch (...) {
    (void)lib::system::CaughtError(__LINE__, kModule);
    return 0;
  }
}

}  // namespace programs::utilities
