// update_cfg.cpp: UpdateCFGRecs ("TXUPDCFG"), the update of an operator's
// configuration records at sign-on: for pass 0 every installed state with
// the federal entry, for passes 1 to 4 the federal entry alone, a missing
// record is filled from the state's D0 file; then the processing options
// get their defaults when they are missing. Records that exist are left
// as they are, except those of state "EP", which are renewed every time.
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "lib/data/dc_file.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/program_exception.h"
#include "programs/signon/cfg_file.h"
#include "programs/signon/d0_file.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace data = lib::data;
namespace ui = lib::ui;

constexpr const char* kTraceName = "TXUPDCFG(UpdateCFGRecs)";
using lib::system::kFileNotFound;

bool missing(ProcStatus rc) {
  return rc == data::kBtrKeyNotFound || rc == data::kBtrEndOfFile;
}

// The defaults of the processing options, positions from 1:
//   4 "1" when character 2 of field 15 is "1", else "3"; 5-7 NUL; 8 "1";
//   9 the system drive letter (field 52); 10 blank; 11 blank / "X";
//   12 "X" / blank; 13 blank; 14 255; 15 "L" / "C"; 16 "X"; 17 blank;
//   18 NUL; 19 4; 20-22 blanks; 23-25 NUL (x / y: byte 4 "1" / not).
std::string po_defaults() {
  std::string po(kPORecordBytes, '\0');
  po.replace(0, 3, "0PO");
  const std::string f15 = sys::GetSysField(15);
  const bool one = f15.size() >= 2 && f15[1] == '1';
  const std::string f52 = sys::GetSysField(52);
  po[3] = one ? '1' : '3';
  po[7] = '1';
  po[8] = f52.empty() ? ' ' : f52[0];
  po[9] = ' ';
  po[10] = one ? ' ' : 'X';
  po[11] = one ? 'X' : ' ';
  po[12] = ' ';
  po[13] = '\xFF';
  po[14] = one ? 'L' : 'C';
  po[15] = 'X';
  po[16] = ' ';
  po[18] = '\x04';
  po.replace(19, 3, "   ");
  return po;
}

struct Update {
  std::string operator_code;
  int16_t cfg_file = 0;
  std::string work = std::string(kCFGRecordBytes, ' ');  // the one work record
};

std::string cfg_name_shown(const Update& u) {
  return sys::SystemDir() + sys::GetSysField(18) + "CFG" + u.operator_code + ".BTV";
}

// Fills the record of state and pass from the state's D0 file and writes
// it. A missing D0 file warns (pass 0, the home state or no field 105) and
// counts as done.
ProcStatus fill_from_d0(Update& u, const std::string& state, const std::string& pass) {
  int16_t d0_file = 0;
  std::string d0_name;
  std::string d0_state = state;
  std::string d0_pass = pass;
  ProcStatus rc = OpenCloseD0File(d0_file, d0_name, kD0ReadShared, d0_state, d0_pass);
  std::string byte;
  std::string flags;
  if (rc == 0) rc = GetD0Flags(d0_file, byte, flags, 2);
  if (rc == kFileNotFound) {
    if (pass == "0" && (sys::GetSysField(105).empty() || state == sys::GetSysField(17))) {
      ui::ErrorBox("Default Configuration for state " + state + " does not exist|" + d0_name);
    }
    rc = 0;
  } else if (rc != 0) {
    ui::ProgramException("Error accessing D0:" + d0_name, rc, kTraceName);
  } else {
    u.work.replace(kCFGFlagsAt, kCFGFlagCount, flags);
    rc = PutCFGRecord(u.cfg_file, state, pass, u.work);
  }
  if (d0_file != 0) (void)OpenCloseD0File(d0_file, d0_name, kD0Close, d0_state, d0_pass);
  return rc;
}

ProcStatus update_records(Update& u, const std::vector<std::string>& states) {
  ProcStatus rc = 0;
  for (int pass_no = 0; pass_no <= 4 && rc == 0; ++pass_no) {
    const std::string pass(1, static_cast<char>('0' + pass_no));
    const std::vector<std::string> federal = {"FD"};
    const std::vector<std::string>& list = pass_no == 0 ? states : federal;
    for (const std::string& state : list) {
      if (rc != 0) break;
      const ProcStatus read = GetCFGRecord(u.cfg_file, state, pass, 1, u.work);
      if (missing(read) || state == "EP") {
        rc = fill_from_d0(u, state, pass);
      } else if (read != 0) {
        rc = read;
      }
      if (rc != 0) ui::ProgramException("Error updating " + cfg_name_shown(u), rc, kTraceName);
    }
  }
  return rc;
}

ProcStatus update_options(const Update& u) {
  std::string po;
  ProcStatus rc = GetPORecord(u.cfg_file, 1, po);
  if (missing(rc)) rc = PutPORecord(u.cfg_file, po_defaults());
  if (rc != 0)
    ui::ErrorBox("Error updating processing options |ERR= " + sys::NumText(static_cast<int>(rc)));
  return rc;
}

}  // namespace

ProcStatus UpdateCFGRecs(const std::string& operator_code, int16_t dc_file,
                         const std::string& file_type) noexcept {
  try {
    Update u;
    u.operator_code = operator_code;
    std::vector<std::string> codes;
    std::vector<std::string> names;
    ProcStatus rc = data::GetDCStateList(dc_file, 1, codes, names);
    std::string cfg_name;
    if (rc != 0) {
      ui::ProgramException("Error Reading DC", rc, kTraceName);
    } else {
      const std::string type = file_type.empty() ? std::string("CFG") : file_type;
      cfg_name = sys::SystemDir() + sys::GetSysField(18) + type + operator_code + ".BTV";
      rc = OpenCloseCFGFile(0, u.cfg_file, cfg_name, kCFGOpen);
      if (rc != 0) ui::ProgramException("Error opening " + cfg_name, rc, kTraceName);
    }
    if (rc == 0) {
      // Element 0 of the state list is empty; the states start at 1.
      const std::vector<std::string> states(codes.begin() + (codes.empty() ? 0 : 1), codes.end());
      rc = update_records(u, states);
      if (rc == 0) rc = update_options(u);
    }
    if (u.cfg_file != 0) (void)OpenCloseCFGFile(0, u.cfg_file, cfg_name, kCFGClose);
    return rc;
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

}  // namespace programs::signon
