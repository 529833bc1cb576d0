// work_files.cpp: deleting a return's or a group's work files (module
// "TXDELWRK"). The names of each mask bit are listed in work_files.h; the
// values that go into them are checked before any pattern is built.
#include "lib/data/work_files.h"

#include <string>
#include <vector>

#include "lib/data/bc_file.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/status.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::data {
namespace {

namespace dos = platform::dos;
using lib::system::CaughtError;
using lib::system::TraceError;

// An empty string passes, so callers that need a length must test it themselves. Lower case fails,
// and "_" passes only when both letters and underscore are set.
bool all_of(std::string_view s, bool letters, bool digits, bool underscore = false) {
  for (char c : s) {
    const bool letter = (c >= 'A' && c <= 'Z') || (underscore && c == '_');
    const bool digit = c >= '0' && c <= '9';
    if (!((letters && letter) || (digits && digit))) return false;
  }
  return true;
}

}  // namespace

bool ValidPatternValue(PatternValue kind, std::string_view v) noexcept {
  switch (kind) {
    case PatternValue::kGroup:
      // The exact length matters as much as the characters: "_AB" passes, but "AB" is too short,
      // and "A*C" has the right length and fails on its "*".
      return (v.size() == 3 || v.size() == 6) && all_of(v, true, true, true);
    case PatternValue::kState:
    case PatternValue::kProduct:
      return v.size() == 2 && all_of(v, true, false);
    case PatternValue::kYear:
      return v.size() == 2 && all_of(v, false, true);
    case PatternValue::kYearDigit:
      return v.size() == 1 && all_of(v, false, true);
    case PatternValue::kReturn:
      return v == "???" || (v.size() == 3 && all_of(v, true, true));
    case PatternValue::kWorkstation:
      return lib::system::ValidWorkstationId(v);
  }
  // Reached only by a value outside the enumeration, which is refused.
  return false;
}

// Builds names only: it checks no value and touches no disk, so callers must validate first. The
// folders are joined as they are and must end in their separator: "C:\W\" with group "ABC" and
// return "001" gives "C:\W\AOABC001.TMP". Bits may be combined, and a name can then appear twice
// (mask 5 lists the AO and SO files under both bits).
std::vector<std::string> WorkFileSetNames(int16_t mask, std::string_view product,
                                          std::string_view group, std::string_view ret,
                                          std::string_view work_dir,
                                          std::string_view laser_work_dir,
                                          std::string_view workstation) {
  const std::string g(group);
  const std::string r(ret);
  const std::string p(product);
  const std::string W(work_dir);
  const std::string L(laser_work_dir);
  const bool all = r == "???";
  std::vector<std::string> out;
  auto w = [&](const char* prefix, const char* ext) { out.push_back(W + prefix + g + r + ext); };
  auto l = [&](const char* prefix, const char* ext) { out.push_back(L + prefix + g + r + ext); };
  // These names carry neither return nor extension, so deleting them affects the whole group even
  // when one return was asked for.
  auto group_files = [&] {
    for (const char* kind : {"EOV", "ESM", "ESP"}) out.push_back(L + p + kind + g);
  };
  // Has no return part either: one file per group and workstation. An empty workstation id still
  // leaves the "_", as in "BCABC_.TMP".
  const std::string bc = W + "BC" + g + "_" + std::string(workstation) + ".TMP";
  if ((mask & 1) != 0) {
    w("AO", ".TMP"), w("AO", ".PRE"), w("BD", ".TMP"), w("BW", ".TMP"), w("PL", ".TMP");
    w("PL", ".PRE"), w("RD", ".TMP"), w("RD", ".PRE"), w("SO", ".TMP"), w("SO", ".PRE");
  }
  if ((mask & 2) != 0) {
    out.push_back(bc);
    l("SP", ".TMP"), l("SP", ".PRE");
    if (all) group_files();
  }
  if ((mask & 4) != 0) {
    l("SP", ".TMP"), l("SP", ".PRE"), w("SO", ".TMP"), w("SO", ".PRE"), w("AO", ".TMP");
    w("AO", ".PRE"), l("PC", ".TMP"), l("PC", ".LOG"), l("EF", ".TMP"), l("EF", ".LOG");
    if (!all) group_files();
  }
  if ((mask & 8) != 0) {
    out.push_back(L + p + "EFT" + g);
    l("SV", ".BTV"), l("SV", ".PRE");
  }
  if ((mask & 16) != 0) {
    out.push_back(bc);
    w("BD", ".TMP");
  }
  if ((mask & 32) != 0) group_files();
  return out;
}

ProcStatus DeleteWorkFileSet(int16_t mask, std::string_view product, std::string_view group,
                             std::string_view ret) noexcept {
  try {
    // Read once, so that the id checked below is the same one that goes into the names.
    const std::string ws = lib::system::WorkstationId();
    if (!ValidPatternValue(PatternValue::kProduct, product) ||
        !ValidPatternValue(PatternValue::kGroup, group) ||
        !ValidPatternValue(PatternValue::kReturn, ret) ||
        !ValidPatternValue(PatternValue::kWorkstation, ws)) {
      return TraceError(kBadPatternValue, __LINE__, "TXDELWRK(DeleteWorkFileSet)");
    }
    const std::vector<std::string> names = WorkFileSetNames(
        mask, product, group, ret, lib::system::WorkDir(), lib::system::LaserWorkDir(), ws);
    for (const std::string& name : names) {
      // One search of the folder per name: none of the set there (no such
      // file, folder or drive) is nothing to delete.
      const int rc = dos::delete_file(name);
      namespace st = lib::system;
      // Skipping these also makes repeated names harmless: the second attempt finds nothing and
      // the loop goes on.
      if (rc == st::kFileNotFound || rc == st::kPathNotFound || rc == st::kDeviceUnavailable ||
          rc == st::kDriveNotReady)
        continue;
      // Files deleted before the error stay deleted, and the names after it are not tried.
      if (rc != 0) return TraceError(static_cast<ProcStatus>(rc), __LINE__, "TXDELWRK");
    }
    return 0;
  } catch (...) {
    return CaughtError(__LINE__, "TXDELWRK");
  }
}

ProcStatus DeleteWorkFiles(int16_t scope, int16_t mask,
                           std::vector<std::string>& returns) noexcept {
  try {
    // Tested before anything else, so returns is not filled from the BC file either, and the
    // caller sees success.
    if (!dos::getenv_text("NODEL").empty()) return 0;
    // Trailing blanks must go because the validation compares exact lengths and accepts no blank:
    // a padded "ABC " would be refused.
    const std::string product = lib::system::TrimRight(lib::system::GetSysField(18));
    const std::string group = lib::system::TrimRight(lib::system::GetSysField(8));
    switch (scope) {
      case 1:
        return DeleteWorkFileSet(mask, product, group,
                                 lib::system::TrimRight(lib::system::GetSysField(14)));
      case 2:
        return DeleteWorkFileSet(mask, product, group, "???");
      case 3: {
        // Element 0 is never used, so a vector of size 1 counts as empty. The list read here goes
        // into the caller's vector and remains there after the call.
        if (returns.size() <= 1) {  // no list given: the group's BC file holds it
          int16_t file_no = 0;
          std::string name;
          ProcStatus rc = OpenCloseBCFile(2, file_no, name);
          if (rc != 0) return rc;
          std::vector<int32_t> values;
          // The list is read completely before the first deletion, since bits 2 and 16 delete a BC
          // file of the group.
          rc = GetBCList(file_no, values, returns);
          (void)OpenCloseBCFile(1, file_no, name);
          // Tested only after the close call, so a failed read does not leave the file open.
          if (rc != 0) return rc;
        }
        // Names without a return part come up again for each return; after the first pass they are
        // normally gone and are skipped as not found.
        for (size_t i = 1; i < returns.size(); ++i) {
          const ProcStatus rc =
              DeleteWorkFileSet(mask, product, group, lib::system::TrimRight(returns[i]));
          if (rc != 0) return rc;
        }
        return 0;
      }
      default:
        return 0;
    }
  } catch (...) {
    // The function is noexcept, so an exception, such as a failed allocation, has to become a
    // status here.
    return CaughtError(__LINE__, "TXDELWRK");
  }
}

}  // namespace lib::data
