// versions.cpp: DisplayVersions, the installed module versions (runs
// under the main module's error handler, trace "TXULVERS"). The rows come
// from the DC file (states and modules), the versions from the install
// log of the system's root and, when the laser forms lie on another root,
// from that root's log too.
//
// A version row, before its final form (64 characters, blank-filled):
//   COLUMNS  CONTENT
//   1-44     the item text: a state "   NY    NEW YORK ", the federal part
//            "   FD   1040 Federal", a module " NY01   NEW YORK INDIVIDUAL",
//            the common software "       Veldo" + 249 + "Tax Common Software"
//   47-50    program version
//   54-57    laser forms version
//   61-64    help version
#include "programs/utilities/versions.h"

#include <string>
#include <vector>

#include "lib/data/dc_file.h"
#include "lib/data/dos_file_registry.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/forms.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "programs/utilities/install_log.h"

namespace programs::utilities {
namespace {

namespace dos = platform::dos;
using lib::system::NumText;
using lib::system::TrimRight;

constexpr const char* kTraceName = "TXULVERS";

// The kind settles a row's place in order_rows and its layout in final_form. The text alone cannot
// tell them apart: columns 4-5 hold a state's code but a module's number.
enum class Kind { kState, kFederal, kModule, kCommon };
struct Row {
  std::string text;
  Kind kind = Kind::kState;
};

// Lays the item over 64 blanks. An item of more than 44 characters is cut, so it cannot run into
// the version columns from 47 on; as many characters are replaced as put in, which keeps the row
// at 64.
std::string over_blank(const std::string& item) {
  std::string row(64, ' ');
  row.replace(0, item.size() < 44 ? item.size() : 44, item.substr(0, 44));
  return row;
}

// Columns count from 1 with both ends included, as in the table above: cols(row, 47, 64) is
// substr(46, 18).
std::string cols(const std::string& row, size_t from, size_t to) {
  return row.substr(from - 1, to - from + 1);
}

// For these products final_form lays the federal row out like a module, which drops its "FD".
bool products_without_code(const std::string& p) {
  return p == "EW" || p == "EB" || p == "GT";
}

// Step 7: the display order.
std::vector<Row> order_rows(const std::vector<Row>& built, const std::string& product) {
  std::vector<Row> out;
  for (const Row& r : built)
    if (r.kind == Kind::kCommon) out.push_back(r);
  // Points into built, which does not change here. With several federal rows the last one would be
  // taken.
  const Row* federal = nullptr;
  for (const Row& r : built)
    if (r.kind == Kind::kFederal) federal = &r;
  // For BF a federal row without any version is left out; for the other products it is shown even
  // when its version columns are blank.
  if (federal != nullptr &&
      !(product == "BF" &&
        cols(federal->text, 47, 64).find_first_not_of(' ') == std::string::npos)) {
    out.push_back(*federal);
  } else {
    federal = nullptr;
  }
  for (const Row& r : built) {
    if (r.kind != Kind::kState) continue;
    Row row = r;
    // This one PT row shows the federal part's versions: columns 47-64 are copied over whatever
    // the install logs gave it. The change is made to a copy, as built is const.
    if (product == "PT" && federal != nullptr && cols(row.text, 4, 5) == "EP" &&
        TrimRight(cols(row.text, 10, 44)) == "Foreign Tax Credit") {
      row.text.replace(46, 18, cols(federal->text, 47, 64));
    }
    out.push_back(row);
  }
  // Modules come last because each is inserted under a row already in out. Each goes directly
  // below its state, so a later module lands above an earlier one: NY01 then NY02 gives NY, NY02,
  // NY01.
  for (const Row& r : built) {
    if (r.kind != Kind::kModule) continue;
    const std::string state = cols(r.text, 2, 3);
    size_t at = std::string::npos;
    if (state != "  ") {
      // Module rows must be passed over: in " NY01" columns 4-5 hold "01", the number, not a
      // state.
      for (size_t i = 0; i < out.size(); ++i)
        if (out[i].kind != Kind::kModule && cols(out[i].text, 4, 5) == state) at = i;
    }
    // A module with a blank state, or one whose state has no row, goes under the federal row;
    // without that row it goes to the top of the list.
    if (at == std::string::npos) {
      for (size_t i = 0; i < out.size(); ++i)
        if (out[i].kind == Kind::kFederal) at = i;
    }
    out.insert(at == std::string::npos ? out.begin() : out.begin() + static_cast<long>(at) + 1, r);
  }
  return out;
}

// Step 8: the final form of a row.
std::string final_form(const Row& r, const std::string& product) {
  const bool module_like =
      r.kind == Kind::kModule || (r.kind == Kind::kFederal && products_without_code(product));
  if (!module_like) return r.text;
  const bool with_state = r.kind == Kind::kModule && cols(r.text, 2, 3) != "  ";
  // Both layouts drop columns 1-5 and keep the versions at column 47: here 7 + 39 + 18 = 64
  // characters, below 6 + 40 + 18 = 64. The name thus starts at column 11 with a state and at 10
  // without.
  if (with_state) return std::string(7, ' ') + cols(r.text, 6, 44) + cols(r.text, 47, 64);
  return std::string(6, ' ') + cols(r.text, 6, 45) + cols(r.text, 47, 64);
}

// Reads the install log of root (the first 10 characters of a directory)
// into lines. 0; 53 when it does not exist (its error box shown); another
// status when it cannot be opened (its error box shown).
lib::system::ProcStatus read_log(const std::string& dir, std::vector<std::string>& lines) {
  const std::string name =
      lib::system::ProductCode() + "AX" + lib::system::GetSysField(7).substr(0, 1) + "100";
  std::string path = dir.substr(0, 10) + name;
  // Tested before the open so that a missing log has its own status, 53, with which
  // DisplayVersions carries on; any other failure ends the display.
  if (!dos::file_exists(path)) {
    lib::ui::ErrorBox("Install Log File could not be found|" + path + " 0");
    return 53;
  }
  int16_t file_no = 0;
  int16_t mode = 0x4001;   // sequential input, deny none
  int16_t rec_len = 4096;  // its buffer
  lib::system::ProcStatus rc = lib::data::OpenCloseDOSFile(lib::data::kDOSOpen, file_no, path, mode,
                                                           rec_len, lib::data::kDOSMustExist);
  if (rc != 0) {
    lib::ui::ErrorBox("Error" + NumText(rc) + " opening Install Log file:|" + path);
    return rc;
  }
  // Lines are appended, so a second call adds its log after the first. A failed read ends the loop
  // like the end of the file, and the lines read so far are kept.
  while (!dos::at_end(file_no)) {
    std::string line;
    if (dos::line_input(file_no, line) != 0) break;
    lines.push_back(line);
  }
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSClose, file_no, path, mode, rec_len, 0);
  return 0;
}

void show_window(const std::vector<std::string>& rows) {
  const int16_t n = static_cast<int16_t>(rows.size());
  int16_t window = 0;
  lib::ui::WindowOp(window, 4, 3, static_cast<int16_t>(n + 7 > 21 ? 21 : n + 7), 7, 74,
                    "Module Versions of Installed Software");
  lib::ui::PrintField(4, 9, 65, 4, 0, "", std::string(65, ' '));
  // Cut to 65 so that the header, starting at column 9, ends at 73, inside the border at 74; only
  // trailing blanks are lost.
  lib::ui::PrintField(5, 9, 65, 4, 0, "", VersionsHeader().substr(0, 65));
  lib::ui::PrintField(6, 7, 68, 4, 0, "", VersionsRule());
  lib::ui::FormControl control;
  control.Top = 7;
  control.Height = n < 14 ? n : 14;
  control.Left = 8;
  control.Width = 66;
  control.Colour = 4;
  control.NoWrap = 1;
  std::vector<lib::ui::FieldPos> positions;
  std::vector<std::string> types;
  std::vector<std::string> values;
  // Each row gets a one-character field at column 2 of its own line.
  for (int16_t i = 0; i < n; ++i) {
    positions.push_back({static_cast<int16_t>(i + 1), 2, 1, 0});
    types.push_back("O");
    values.push_back(" ");
  }
  int16_t field = 1;
  (void)lib::ui::FullScreen("Display Module Versions", control, rows, field, positions, types, {},
                            values, "Help");
  lib::ui::WindowOp(window, 0, 0, 0, 0, 0, "");
}

}  // namespace

std::string FederalTitle(const std::string& product) {
  struct Title {
    const char* product;
    const char* title;
  };
  static const Title titles[] = {
      {"PT", "1040 Federal"}, {"BF", "1041 Federal"},  {"BP", "1065 Federal"},
      {"BC", "1120 Federal"}, {"BS", "1120S Federal"}, {"EW", "Electronic Workpapers Program"},
      {"EB", "5500 Series"},  {"GT", "709 Program"},
  };
  for (const Title& t : titles)
    if (product == t.product) return t.title;
  return {};
}

std::string VersionsHeader() {
  return "State             Description              Program  Laser  Help     ";
}

std::string VersionsRule() {
  // 1 + 66 + 1 = 68 characters, the window's full width from column 7 to 74, so the two end
  // characters fall on its side borders.
  return std::string(1, '\xC7') + std::string(66, '\xC4') + std::string(1, '\xB6');
}

// Works on rows in the raw layout until the last step: the log lines are applied first, since
// order_rows looks at the versions, and final_form comes after the ordering, since it removes the
// codes order_rows matches by.
std::vector<std::string> VersionRows(const VersionInputs& in) {
  std::vector<Row> built;
  for (size_t i = 0; i < in.state_codes.size(); ++i) {
    const std::string code = lib::system::UpperAscii(in.state_codes[i]).substr(0, 2);
    if (code == "FD") {
      built.push_back({over_blank("   FD   " + FederalTitle(in.product)), Kind::kFederal});
    } else {
      // The name list may be shorter than the code list; a missing name is left blank.
      const std::string name = i < in.state_names.size() ? TrimRight(in.state_names[i]) : "";
      built.push_back({over_blank("   " + code + "    " + name + " "), Kind::kState});
    }
  }
  for (size_t i = 0; i < in.module_codes.size(); ++i) {
    std::string code = in.module_codes[i];
    // Exactly 4 characters, so that the name starts at column 9 even after a short code.
    code.resize(4, ' ');
    const std::string name = i < in.module_names.size() ? TrimRight(in.module_names[i]) : "";
    built.push_back({over_blank(" " + code + "   " + name), Kind::kModule});
  }
  // Index of the common row in texts, -1 when there is none.
  int common = -1;
  if (in.common_row) {
    common = static_cast<int>(built.size());
    // The hex escape ends at the "T" only because that is no hex digit; a letter A-F there would
    // be read as part of it.
    std::string row = over_blank(std::string(7, ' ') + "Veldo\xF9Tax Common Software");
    std::string release = lib::system::TrimLeft(in.common_release);
    // Two characters replace two, so the row stays at 64: "5" becomes "5 " in columns 47-48.
    release.resize(2, ' ');
    row.replace(46, 2, release);
    built.push_back({row, Kind::kCommon});
  }
  std::vector<std::string> texts;
  for (const Row& r : built) texts.push_back(r.text);
  for (const std::string& line : in.log_lines)
    ApplyInstallLogLine(ParseInstallLogLine(line), in.product, texts, common);
  // Texts go back by index, so the order and number of texts must still match built.
  for (size_t i = 0; i < built.size(); ++i) built[i].text = texts[i];
  std::vector<std::string> out;
  for (const Row& r : order_rows(built, in.product)) out.push_back(final_form(r, in.product));
  return out;
}

void DisplayVersions(int16_t& asReport) noexcept {
  try {
    VersionInputs in;
    in.product = lib::system::ProductCode();
    std::string dc_name;
    int16_t dc = 0;
    lib::system::ProcStatus rc = lib::data::OpenCloseDCFile(dc, dc_name, lib::data::kDCReadOnly);
    if (rc != 0) {
      lib::ui::ProgramException("Error opening " + dc_name, rc, kTraceName);
      return;
    }
    rc = lib::data::GetDCStateList(dc, 1, in.state_codes, in.state_names);
    if (rc != 0 && rc != -1) {
      lib::ui::ProgramException("Error Reading States in " + dc_name, rc, kTraceName);
    } else {
      rc = lib::data::GetDCModuleList(dc, in.module_codes, in.module_names);
      if (rc != 0 && rc != -1)
        lib::ui::ProgramException("Error Reading Modules in " + dc_name, rc, kTraceName);
    }
    (void)lib::data::OpenCloseDCFile(dc, dc_name, lib::data::kDCClose);
    // Element 0 of the lists is empty.
    auto from_one = [](std::vector<std::string>& v) {
      if (!v.empty()) v.erase(v.begin());
      while (!v.empty() && TrimRight(v.back()).empty()) v.pop_back();
    };
    from_one(in.state_codes), from_one(in.state_names);
    from_one(in.module_codes), from_one(in.module_names);
    in.common_row = lib::system::CommonInOwnDir() != 0;
    if (in.common_row)
      in.common_release = lib::system::GetOtherSysField(lib::system::CommonDir(), "TX", "TL", 1);
    const std::string sys = lib::system::SystemDir();
    rc = read_log(sys, in.log_lines);
    if (rc != 0 && rc != 53) return;
    const std::string laser = lib::system::LaserFormsDir();
    if (laser.find(":\\\\") == std::string::npos && laser.substr(0, 10) != sys.substr(0, 10)) {
      rc = read_log(laser, in.log_lines);
      if (rc != 0 && rc != 53) return;
    }
    const std::vector<std::string> rows = VersionRows(in);
    if (asReport == 0) {
      show_window(rows);
    } else {
      ShowVersionsReport(rows);
    }
  } catch (...) {
    (void)lib::system::CaughtModuleError(__LINE__, kTraceName);
  }
}

}  // namespace programs::utilities
