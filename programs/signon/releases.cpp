// releases.cpp: what the sign-on records and checks about the site's
// installation: the module flags of the DC file's module list in the
// product's master control file, with the electronic-filing party's
// transfer directory (SetTLCustOpts); which neighbouring products are
// installed (SetInstalledProducts); and whether the product's release and
// the common software's fit together (CheckReleases).
//
// ModuleFlags: fields 131 to 138 read as 80 one-character flags; flag n is
// character ((n-1) mod 10) + 1 of field 131 + (n-1) \ 10. A flag is set by
// writing "X" and never cleared here.
#include <string>
#include <utility>
#include <vector>

#include "lib/data/dc_file.h"
#include "lib/system/control_record.h"
#include "lib/system/make_dir.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/program_exception.h"
#include "platform/dos/dos.h"
#include "programs/signon/signon.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

constexpr int16_t kFlagsField = 131;
constexpr int kFlagFields = 8;
constexpr int kFlags = 80;
constexpr char kBullet = '\xF9';  // "∙" in code page 437

std::string master(int16_t n) {
  return sys::GetOtherSysField(sys::SystemDir(), sys::GetSysField(18), "TL", n);
}

// The master's fields 131 to 138 as one text of 80 flags; a field shorter
// than 10 characters leaves blanks.
std::string master_flags() {
  std::string flags(kFlags, ' ');
  for (int i = 0; i < kFlagFields; ++i) {
    const std::string f = master(static_cast<int16_t>(kFlagsField + i)).substr(0, 10);
    flags.replace(static_cast<size_t>(i) * 10, f.size(), f);
  }
  return flags;
}

// Sets flag n of the workstation record in memory.
void set_flag(int n) {
  const auto field = static_cast<int16_t>(kFlagsField + (n - 1) / 10);
  std::string value = sys::GetSysField(field);
  value.resize(10, ' ');
  value[static_cast<size_t>((n - 1) % 10)] = 'X';
  sys::PutSysField(field, value, "");
}

// The transfer directory of the electronic-filing party ("NELCO" + tax
// year) on a drive the operator names, recorded in the master's fields 78
// and 80 so the question is asked only once per tax year.
int16_t ensure_transfer_dir() {
  const std::string name = "NELCO" + sys::GetSysField(9);
  if (master(78).rfind(name, 0) == 0 && !master(80).empty()) return 0;
  const std::string system = sys::SystemDir();
  const std::string drive = ui::AskYN("Enter the drive where your " + name + " software exists",
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ", system.substr(0, 1));
  const std::string path = drive + ":\\" + name;
  const int16_t rc = sys::MakeDirPath(path, -1);
  if (rc != 0) {
    ui::ErrorBox("Unable to create Nelco Directronics Transfer directory !|" + path +
                 "|Please verify that this Drive exists and that|there is room for this "
                 "Directory before retrying.");
    return rc;
  }
  sys::PutOtherSysFields(sys::SystemDir(), sys::GetSysField(18), "TL", {{78, name}, {80, drive}});
  return 0;
}

}  // namespace

int16_t SetTLCustOpts() noexcept {
  try {
    sys::TraceBlock.ProcTraceName = "TXSYOPSN/SetTLCustOpts%";
    if (sys::TraceBlock.TraceLevel > 0) sys::ProcTrace();
    int16_t dc_file = 0;
    std::string dc_name;
    int16_t rc = lib::data::OpenCloseDCFile(dc_file, dc_name, lib::data::kDCReadOnly);
    if (rc != 0) {
      ui::ProgramException("Cannot open DC file for module update:" + dc_name, rc,
                           "TXSYOPSN/SetTLCustOpts%");
      return rc;
    }
    std::vector<std::string> codes;
    std::vector<std::string> descriptions;
    const int16_t list_rc = lib::data::GetDCModuleList(dc_file, codes, descriptions);
    std::string flags = master_flags();
    if (list_rc == 0) {
      for (size_t i = 1; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        if (code.size() < 2) continue;
        // Numbers above 80 lie outside the flags and are passed over.
        const int16_t n = sys::StrToInt(code.substr(code.size() - 2));
        if (n > 0 && n <= kFlags) flags[static_cast<size_t>(n - 1)] = 'X';
      }
    }
    // The eight fields in one write of the master, none when it holds them.
    std::vector<std::pair<int16_t, std::string>> fields;
    for (int i = 0; i < kFlagFields; ++i)
      fields.emplace_back(static_cast<int16_t>(kFlagsField + i),
                          flags.substr(static_cast<size_t>(i) * 10, 10));
    sys::PutOtherSysFields(sys::SystemDir(), sys::GetSysField(18), "TL", fields);
    (void)lib::data::OpenCloseDCFile(dc_file, dc_name, lib::data::kDCClose);
    if (master(kFlagsField).substr(0, 1) == "X") return ensure_transfer_dir();
    return 0;
  } catch (...) {
    return -1;
  }
}

void SetInstalledProducts() noexcept {
  try {
    const std::string product = sys::GetSysField(18);
    const bool bfeo = platform::dos::file_exists(sys::SystemDir() + "BFEOCALC.EXE");
    if (product == "BP" || product == "BS" || product == "BC" || product == "BF") {
      const std::string ew = sys::GetSysField(52) + ":\\" + sys::GetSysField(50) + "\\EWPG" +
                             sys::GetSysField(7) + "\\EWFDSCTL";
      if (platform::dos::file_exists(ew) && (product != "BF" || bfeo)) set_flag(8);
      if (product == "BF" && bfeo) set_flag(5);
    }
    const std::string ps = sys::GetSysField(89) + ":\\" + sys::GetSysField(87) + "\\PSPG" +
                           sys::GetSysField(7) + "\\PSFDSCTL.";
    if (platform::dos::file_exists(ps)) set_flag(11);
  } catch (...) {
  }
}

// Releases compare as text, character by character: "10.0" is less than
// "9.5", and the installations rely on that order.
int16_t CheckReleases() noexcept {
  try {
    if (sys::CommonInOwnDir() == 0) return 0;
    const std::string common_dir = sys::CommonDir();
    const std::string required = sys::GetOtherSysField(common_dir, "TX", "TL", 13);
    const std::string common = sys::GetOtherSysField(common_dir, "TX", "TL", 1);
    const std::string release = sys::GetSysField(1);
    const std::string needs = sys::GetSysField(13);
    const std::string year = sys::GetSysField(9);
    const std::string title = sys::ProductTitle();
    const std::string suite = std::string("Veldo") + kBullet + "Tax 19" + year;
    int16_t result = 0;
    std::string message;
    if (!required.empty() && release < required) {
      result = -1;
      message = title + " Release " + release + "| is Incompatible with|" + suite +
                " Common Software Release '" + common + "'|Please Install 19" + year + " " + title +
                " Release " + required + " or Higher";
    }
    if (!needs.empty() && common < needs) {
      result = 1;
      message = suite + " Common Software Release " + common + "|is Incompatible with|" + title +
                " Release " + release + "|Please Install 19" + year + " Veldo" + kBullet +
                "Tax Common Software Release '" + needs + "' or Higher";
    }
    if (result != 0) ui::ErrorBox(message);
    return result;
  } catch (...) {
    return -1;
  }
}

}  // namespace programs::signon
