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
// directories are compared as the host folders they are too, since two
// drive letters can name one disk. The root directory and its files, and
// the start batch file, go only when no installation of any year is left
// there, the root holds nothing but plain files and is none of this
// year's directories: the root is removed whole or not touched. The batch
// file stays on a drive that holds this year's system, which it starts.
#include <string>
#include <vector>

#include "lib/data/work_files.h"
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
using lib::system::GetSysField;
using lib::system::TraceError;
using lib::system::TrimRight;

constexpr const char* kModule = "TXULDELY";

// A directory as DOS names it (upper case, without a final "\") and, when
// it resolves, the host folder it is: two drive letters can name one disk.
struct Place {
  std::string dos;
  std::string host;
};

Place place_of(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 3 && d.back() == '\\') d.pop_back();
  Place p;
  dos::ResolvedPath r;
  if (dos::resolve(d, r) != 0) {
    p.dos = lib::system::UpperAscii(d);
    return p;
  }
  p.dos = r.dos_path;
  p.host = r.host_path;
  while (p.host.size() > 1 && p.host.back() == '/') p.host.pop_back();
  return p;
}

bool is_or_holds(const std::string& outer, const std::string& inner, char sep) {
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          (inner[outer.size()] == sep || outer.back() == sep));
}

bool is_or_holds(const Place& outer, const Place& inner) {
  return is_or_holds(outer.dos, inner.dos, '\\') ||
         (!outer.host.empty() && !inner.host.empty() && is_or_holds(outer.host, inner.host, '/'));
}

// This year's system, common, work and data directories, and those of its
// laser forms, shared laser forms and laser work files.
std::vector<Place> this_years_places() {
  std::vector<Place> out;
  for (const std::string& k :
       {lib::system::SystemDir(), lib::system::CommonDir(), lib::system::WorkDir(),
        lib::system::GroupDataDir(), lib::system::LaserFormsDir(), lib::system::CommonFormsDir(),
        lib::system::LaserWorkDir()}) {
    if (!TrimRight(k).empty()) out.push_back(place_of(k));
  }
  return out;
}

// The first of this year's directories that dir is or holds, "" for none.
std::string this_years_within(const std::string& dir) {
  const Place outer = place_of(dir);
  for (const Place& k : this_years_places())
    if (is_or_holds(outer, k)) return k.dos;
  return {};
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

void remove_and_show(const std::string& dir) {
  if (RemoveDir(dir) == 0) lib::ui::ShowStatus(dir);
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
      const std::string kept = this_years_within(r);
      if (!kept.empty())
        return "The previous year's directory|" + p + "|holds this year's directory " + kept + ".";
    }
    return {};
  } catch (...) {
    return "The previous year's directory cannot be checked.";
  }
}

ProcStatus RemoveDir(const std::string& dir) noexcept {
  try {
    if (dir.empty()) return -1;
    std::vector<dos::FoundEntry> found;
    if (dos::find_files(dir + "\\*.*", 0, found) == 0) {
      ProcStatus rc = lib::system::SetRAttrs(dir + "\\*.*", 0);
      if (rc != 0) (void)TraceError(rc, __LINE__, kModule);
      rc = static_cast<ProcStatus>(dos::delete_file(dir + "\\*.*"));
      if (rc != 0) (void)TraceError(rc, __LINE__, kModule);
    }
    const ProcStatus rc = static_cast<ProcStatus>(dos::remove_dir(dir));
    return rc == 0 ? rc : TraceError(rc, __LINE__, kModule);
  } catch (...) {
    return TraceError(7, __LINE__, kModule);
  }
}

ProcStatus KillFile(const std::string& file) noexcept {
  try {
    if (file.empty()) return -1;
    ProcStatus rc = lib::system::SetRAttrs(file, 0);
    if (rc != 0) (void)TraceError(rc, __LINE__, kModule);
    rc = static_cast<ProcStatus>(dos::delete_file(file));
    return rc == 0 ? rc : TraceError(rc, __LINE__, kModule);
  } catch (...) {
    return TraceError(7, __LINE__, kModule);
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
    if (directories(prior).empty()) {
      const std::string dd(1, d);
      lib::ui::ErrorBox("  Previous year's tax program cannot be |  found on drive " + dd +
                        ":. If drive " + dd +
                        ": is the | incorrect drive it can be re-specified  "
                        "|by selecting the machine option from | the configuration menu.");
    } else {
      lib::ui::ShowMessage("Removing previous year's system");
      remove_and_show(prior);
      remove_and_show(with_chars(prior, 13, "LS"));
      remove_and_show(with_chars(prior, 13, "DT"));
      const std::string any_product = with_chars(prior, 11, "??");
      const std::vector<std::string> left = directories(any_product);
      if (left.size() == 1 && left[0] == "TXPG" + yy) remove_and_show(with_chars(prior, 11, "TX"));
      const std::string year = TrimRight(GetSysField(9));
      (void)KillFile(prior.substr(0, 12) + "AX" + year.substr(1, 1) + "100");
      if (directories(any_product).empty()) remove_and_show(with_chars(prior, 11, "LASR"));
      // The root goes whole or not at all, and never when it is one of this
      // year's directories. The start batch file goes with it, unless this
      // year's system lies on that drive: then the file is the one that
      // starts it.
      const std::string root = prior.substr(0, 9);
      if (directories(with_chars(prior, 11, "??PG??")).empty() &&
          root_holds_only_plain_files(root) && this_years_within(root).empty()) {
        if (RemoveDir(root) == 0) {
          lib::ui::ShowStatus(std::string(18, ' ') + root);
          if (!is_or_holds(place_of(prior.substr(0, 3)), place_of(sys)))
            (void)KillFile(prior.substr(0, 3) + "VELDO.BAT");
        }
      }
      const std::string log_program = prior.substr(0, 10) + "TXSYCL" + year + ".EXE";
      if (dos::file_exists(log_program)) {
        lib::ui::ShowMessage("Updating system log file");
        int exit_code = 0;
        const int rc = dos::run_program(log_program, {}, exit_code);
        if (rc != 0) (void)TraceError(static_cast<ProcStatus>(rc), __LINE__, kModule);
      }
    }
    if (other_drive) (void)dos::set_current_drive(old_drive);
    return 0;
  } catch (...) {
    (void)TraceError(7, __LINE__, kModule);
    return 0;
  }
}

}  // namespace programs::utilities
