// select_group_list.cpp: the pick list of "Select Group": the scan of the
// mode's directories for work files on the chosen drive, the sort file
// WKSELG that makes the groups sorted and unique, and the code list read
// back from it. The screen and its hooks are select_group.cpp's.
//
// WKSELG, a record-manager file created afresh for each list and deleted
// once the list is built: fixed-length records of one group code (3 or 6
// bytes); key 0 is the whole record, a unique string, not modifiable.
#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/select_group.h"
#include "platform/dos/dos.h"

namespace lib::ui {

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;
using lib::data::Op;

constexpr const char* kTraceName = "TXBESELG(SGFieldBegin)";

// One pass of the scan: the files of a kind in the directory of a triple
// of control fields on the chosen drive.
struct Pass {
  const char* prefix;
  const char* ext;
  int16_t dir_field;  // 59 the work directory, 72 the laser work-file directory
};
constexpr Pass kWorkPass = {"PL", ".TMP", 59};
constexpr Pass kSavedPass = {"SV", ".BTV", 72};

std::vector<Pass> passes_of(int16_t mode) {
  if (mode == kSGSavedReturns) return {kSavedPass};
  if (mode == kSGBoth) return {kSavedPass, kWorkPass};
  return {kWorkPass};
}

const char* wording_of(int16_t mode) {
  if (mode == kSGSavedReturns) return "Save Laser files";
  if (mode == kSGBoth) return "work or Save Laser files";
  return "work files";
}

// What went wrong in a build: a run-time error number or a record-manager
// status (the other 0).
struct Failure {
  int16_t err = 0;
  int16_t status = 0;
  bool any() const { return err != 0 || status != 0; }
};

// Inserts the group of every file of the pass into the sort file. any
// tells whether the search found a file, groups whether one of them gave
// a group: a code that is not a valid group code (a file name the tax
// programs never write) is passed over.
Failure scan_pass(const Pass& pass, std::string drive, int16_t sort_file, bool& any, bool& groups) {
  Failure f;
  const std::string pattern =
      sys::DirFromFields(drive, pass.dir_field) + pass.prefix + "??????" + pass.ext;
  int16_t rc = sys::FindFirst(pattern, 0);
  if (rc == 0) any = true;
  std::string name;
  if (rc == 0) {
    sys::FindInfo info;
    sys::GetFindInfo(info);
    name = sys::FindInfoName(info);
  }
  while (rc == 0) {
    std::string code = name.substr(2, static_cast<size_t>(SelGroup.CodeLen));
    if (valid_group_code(code, SelGroup.CodeLen)) {
      int16_t len = SelGroup.CodeLen;
      std::string key = code;
      const int16_t st = BtrieveFar(Op::kInsert, sort_file, code.data(), len, key, 0);
      if (st != 0 && st != lib::data::kBtrDuplicateKey) {
        f.status = st;
        return f;
      }
      groups = true;
    }
    rc = sys::FindNext(name);
  }
  // A drive without the pass's directory holds none of its files: the
  // empty scan, not a failure of the sort.
  f.err = rc == 1003 ? 0 : group_search_error(rc);
  return f;
}

// Reads the sort file in key order into a new file-backed code list.
Failure fill_list(int16_t sort_file) {
  Failure f;
  std::string code, mark, desc;
  int16_t n = 100;
  int16_t table = 0;
  f.err = SetCodeList(kCLCreateFile, code, mark, desc, n, table);
  if (f.err != 0) return f;
  SelGroup.ListTable = table;
  std::string key(static_cast<size_t>(SelGroup.CodeLen), ' ');
  int16_t len = 0;
  int16_t st = BtrieveFar(Op::kGetFirst + lib::data::kKeyOnly, sort_file, nullptr, len, key, 0);
  while (st == 0) {
    code = key;
    mark = " ";
    desc.clear();
    f.err = SetCodeList(kCLAppend, code, mark, desc, n, table);
    if (f.err != 0) return f;
    len = 0;
    st = BtrieveFar(Op::kGetNext + lib::data::kKeyOnly, sort_file, nullptr, len, key, 0);
  }
  if (st != lib::data::kBtrKeyNotFound && st != lib::data::kBtrEndOfFile) {
    f.status = st;
    return f;
  }
  f.err = SetCodeList(kCLEndBuild, code, mark, desc, n, table);
  return f;
}

void report(const Failure& f, const std::string& drive) {
  (void)sys::TraceError(f.err != 0 ? f.err : f.status, __LINE__, kTraceName);
  if (!drive_error_box(f.err, drive)) {
    ErrorBox("Error Sorting List/Status=" + sys::NumText(f.status) + "/ERR=" + sys::NumText(f.err) +
             "|" + sort_file_name() + "|" + "Disk Full?");
  }
}

}  // namespace

bool valid_group_code(std::string_view code, int16_t length) noexcept {
  if (static_cast<long>(code.size()) != length) return false;
  for (char c : code) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

int16_t group_search_error(int16_t dos) noexcept {
  switch (dos) {
    case 0:
    case 1002:
    case 1018:
      return 0;
    case 1003:
      return sys::kPathNotFound;
    case 1015:
      return sys::kDeviceUnavailable;
    case 1021:
      return sys::kDriveNotReady;
    default:
      return dos;
  }
}

bool drive_error_box(int16_t err, const std::string& drive) {
  if (err == sys::kDeviceUnavailable) {
    ErrorBox("Drive " + drive + " is not a Valid Drive");
  } else if (err == sys::kDriveNotReady) {
    ErrorBox("Insert diskette into drive " + drive);
  } else {
    return false;
  }
  return true;
}

void free_group_list() {
  if (SelGroup.ListTable == 0) return;
  std::string code, mark, desc;
  int16_t n = 0;
  (void)SetCodeList(kCLFree, code, mark, desc, n, SelGroup.ListTable);
  SelGroup.ListTable = 0;
}

std::string sort_file_name() {
  return sys::WorkDir() + "WKSELG" + sys::WorkstationId() + ".TMP";
}

int16_t build_group_list(std::string& drive, std::vector<FieldPos>& positions,
                         std::vector<std::string>& values, std::vector<std::string>& types,
                         int16_t& field) noexcept {
  try {
    SelGroup.Current = 0;
    SelGroup.CursorRow = 0;
    SelGroup.ListDrive.clear();
    free_group_list();
    const std::string name = sort_file_name();
    const int16_t len16 = SelGroup.CodeLen;
    Failure f;
    f.status = lib::data::CreateBtrieveFile(name,
                                            lib::data::BtrieveFileSpec(len16, 1, 0, 0, 0) +
                                                lib::data::BtrieveKeySpec(1, len16, 0, 0, 0, 0),
                                            0);
    int16_t sort_file = 0;
    if (!f.any()) {
      int16_t len = 0;
      std::string key = name + " ";
      f.status = BtrieveFar(Op::kOpen, sort_file, nullptr, len, key, lib::data::kOpenAccelerated);
    }
    bool found = false;
    for (const Pass& pass : passes_of(SelGroup.Mode)) {
      if (f.any()) break;
      bool any = false;
      f = scan_pass(pass, drive, sort_file, any, found);
      if (any) SelGroup.ScanDrive = drive;
    }
    if (!f.any() && found) f = fill_list(sort_file);
    if (sort_file != 0) {
      int16_t len = 0;
      std::string key;
      (void)BtrieveFar(Op::kClose, sort_file, nullptr, len, key, 0);
    }
    (void)platform::dos::delete_file(name);
    if (f.any()) {
      free_group_list();
      report(f, drive);
      field = 1;
      return f.err != 0 ? f.err : f.status;
    }
    if (!found) {
      free_group_list();
      ErrorBox(std::string("No ") + wording_of(SelGroup.Mode) + " exist on " + drive +
               ".|Please enter another drive.");
      if (!values.empty()) values[0] = SelGroup.ScanDrive;
      ShowFields(positions, values, types);
      field = 1;
      return -1;
    }
    SelGroup.ListDrive = drive;
    return 0;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

}  // namespace lib::ui
