// dc_states.cpp: GetDCInstStates, the pick list of installed states
// (trace name "TXDCSTAT/GetDCInstStates"). The DC file's readers are
// lib/data/dc_file.cpp's; the list is a code list (code_list.h) shown by
// the selection list (select_list.h).
#include "lib/ui/dc_states.h"

#include <vector>

#include "lib/data/dc_file.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/select_list.h"

namespace lib::ui {

namespace {

constexpr const char* kTraceName = "TXDCSTAT/GetDCInstStates";
constexpr int16_t kStateSlots = 60;

// The states of the DC file, sorted (none is no failure); false after a
// failure, which is reported here.
bool read_states(int16_t withFederal, std::vector<std::string>& codes,
                 std::vector<std::string>& names) {
  int16_t file_no = 0;
  std::string name;
  ProcStatus rc = lib::data::OpenCloseDCFile(file_no, name, lib::data::kDCReadOnly);
  if (rc == 0) rc = lib::data::GetDCStateList(file_no, withFederal, codes, names);
  (void)lib::data::OpenCloseDCFile(file_no, name, lib::data::kDCClose);
  if (rc == -1) rc = 0;
  if (rc != 0) {
    ProgramException("Error getting DC file:" + name, rc, kTraceName);
    return false;
  }
  return true;
}

// The states as a memory list in table; the number of items (0 when the
// list could not be completed).
int16_t build_list(const std::vector<std::string>& codes, const std::vector<std::string>& names,
                   int16_t& table) {
  std::string code;
  std::string mark;
  std::string desc;
  int16_t n = kStateSlots;
  ProcStatus rc = SetCodeList(kCLCreateMemory, code, mark, desc, n, table);
  for (size_t i = 1; rc == 0 && i < codes.size(); ++i) {
    code = codes[i];
    mark.clear();
    desc = names[i];
    n = static_cast<int16_t>(i);
    rc = SetCodeList(kCLAppend, code, mark, desc, n, table);
  }
  int16_t count = 0;
  if (rc == 0) {
    rc = SetCodeList(kCLEndBuild, code, mark, desc, n, table);
    if (rc == 0) count = n;
  }
  if (rc != 0) ProgramException("Error building state list", rc, kTraceName);
  return count;
}

}  // namespace

void GetDCInstStates(std::string_view title, int16_t selectMode, int16_t withFederal,
                     std::string& selected, int16_t& table, int16_t& lastKey) noexcept {
  try {
    std::vector<std::string> codes;
    std::vector<std::string> names;
    if (!read_states(withFederal, codes, names)) return;
    const int16_t count = build_list(codes, names, table);
    const bool single = selectMode == 1;
    SelectListSpec spec;
    spec.Table = table;
    spec.Style = single ? 0 : 2;
    spec.TypeWidth = 2;
    spec.DescWidth = 20;
    spec.Top = 5;
    spec.Left = 26;
    spec.HelpTopic = single ? "DCSEL" : "DCSLM";
    if (count == 0) {
      ErrorBox("There are no installed states to display.");
      lastKey = 27;
    } else {
      if (withFederal != 0) selected = "FD";
      (void)SelectList(selected, spec, title, "ST", "DESCRIPTION");
      lastKey = spec.LastKey;
    }
    if (single) {
      std::string code;
      std::string mark;
      std::string desc;
      int16_t n = 0;
      (void)SetCodeList(kCLFree, code, mark, desc, n, table);
    }
  } catch (...) {
    ProgramException("Error building state list", lib::system::kOutOfMemory, kTraceName);
  }
}

}  // namespace lib::ui
