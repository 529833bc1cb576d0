// control_record.cpp: the system-control record in the shared block: the
// workstation id, finding and loading the workstation's control file,
// reading and changing fields, writing the record back. The directory
// builders are in directories.cpp, other control files in
// other_control.cpp, the fatal screen in sysctl_fatal.cpp.

#include "lib/system/control_record.h"

#include <cstdio>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/text_helpers.h"
#include "platform/dos/dos.h"

namespace lib::system {

// Control file (any of the three), one 3000-byte record, nothing else:
//   BYTES       CONTENT
//   1-10        field 1, left-justified, blank-padded
//   11-20       field 2
//   ...
//   2991-3000   field 300
// Workstation file: product code + "FDSC" + WSID, in the current directory.
static_assert(kSysCtlBytes == 300 * 10);

// The fields the system uses. Field n is bytes (n-1)*10+1 to n*10, ten
// characters, so field 18 is bytes 171-180; a group of fields read as one
// text, or three making one directory, gives the bytes of the group. The
// numbers are the fields' names in every program of the suite
// (GetSysField(18)); "char" counts from 1 within the field.
//   FIELD          BYTES      LEN  MEANING
//   1              1-10         10 release of the installed product (compared as text)
//   2              11-20        10 display: char 4 screen-type digit, char 5 "X" asks rows
//   3              21-30        10 taxpayer identification number in process
//   4              31-40        10 tax-group qualifier (suffix of entity-file names)
//   6              51-60        10 site kind: "KQ" or "ZM"
//   7              61-70        10 suffix of data and help files; char 1 install-log digit
//   8              71-80        10 tax group (3 characters) or entity (6) in process
//   9              81-90        10 tax year, two digits
//   12             111-120      10 default trace level (when TESTFLAG is absent or 0)
//   13             121-130      10 release of the common software the product requires
//   14             131-140      10 return id in process (part of work-file names)
//   15             141-150      10 char 2 "1": option 1 on; char 3 "D": record page offsets
//   17             161-170      10 home state code
//   18             171-180      10 product code (ProductCode)
//   20             191-200      10 default pass of the default configuration file
//   21             201-210      10 last operator signed on at this workstation
//   27             261-270      10 char 7 "X": code lists hidden (sign-on, Select Group)
//   36 40 117 121 125  (each)  10 the five printer slots (characters 3 to 10)
//   41, 42-49      (each)       10 print command: verb; argument for slot letter k in 42+k
//   50 51 52       491-520    3x10 system directory: first part, second part, drive
//   53 54 55       521-550    3x10 group data directory: first part, second part, drive
//   59 60 61       581-610    3x10 work directory: first part, second part, drive
//   65 66 67       641-670    3x10 laser-forms directory: first part, second part, drive
//   68 69 70       671-700    3x10 prior year's system directory: first, second part, drive
//   72 73 74       711-740    3x10 laser work-file directory: first part, second part, drive
//   78, 80         (each)       10 electronic-filing transfer directory name, drive
//   81 82 83       801-830    3x10 common laser-forms directory: first, second part, drive
//   87 88 89       861-890    3x10 common-software directory: first part, second part, drive
//   97             961-970      10 menu option given on the sign-on command line
//   98             971-980      10 unattended run: chars 1-4 the run id, char 5 "1" logged
//   99             981-990      10 expanded-memory pages for the tax programs; below 0 off
//   100            991-1000     10 "1": no fields copied from the master at sign-on
//   104            1031-1040    10 numeric diagnostic switch
//   105            1041-1050    10 alternate file-set code
//   106, 109       (each)       10 reset ("0" and empty) after an abnormal exit
//   108            1071-1080    10 "W": wide printer
//   126            1251-1260    10 operator signed on here; for product "UT" the help suffix
//   131-138        1301-1380    80 module flags: 80 one-character flags
//   139            1381-1390    10 char 1 not blank: common software in its own directory
//   151-154        1501-1540    40 product title, 40 characters (ProductTitle)
//   168-192        1671-1920   250 program-control queue (program_queue.h)
//   198            1971-1980    10 function or option number chosen in the menu program
//   201            2001-2010    10 copy of field 97 when the option is queued
//   235            2341-2350    10 printer state: chars 8-10 "000" at sign-on, char 9 "0"
//   241            2401-2410    10 "X": creation of an entity or group pending
//   249 250 251    2481-2510  3x10 control-data directory: first part, second part, drive
// The other fields are carried from program to program unread.

namespace {

constexpr int kFieldWidth = 10;
constexpr int kFieldCount = 300;
constexpr uint16_t kModeReadShared = 0x4120;  // binary, read, deny none

bool valid_field(int16_t n) noexcept {
  return n >= 1 && n <= kFieldCount;
}

bool id_char(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The workstation id as the setting holds it, upper-cased; "" when the
// setting is missing.
std::string raw_workstation_id() {
  return UpperAscii(platform::dos::getenv_text("WSID"));
}

// Opens, reads the whole record and closes. A short file is an error (62,
// input past end): a damaged record is never taken, or written back.
int read_record(const std::string& name, std::string& record) {
  const int channel = platform::dos::free_file();
  if (channel == 0) return kTooManyFiles;
  ChainCommon.SysCtlFileNo = static_cast<int16_t>(channel);
  int rc = platform::dos::open_file(channel, name, kModeReadShared, 0);
  if (rc != 0) return rc;
  std::string bytes;
  rc = platform::dos::read_at(channel, 0, kSysCtlBytes, bytes);
  const int close_rc = platform::dos::close_file(channel);
  if (rc == 0 && bytes.size() != static_cast<size_t>(kSysCtlBytes)) rc = kInputPastEnd;
  if (rc == 0) rc = close_rc;
  if (rc == 0) record = bytes;
  return rc;
}

// The bytes of an existing file past its record, "" for a missing file
// or one of 3000 bytes or fewer.
int read_tail(std::string_view name, std::string& tail) {
  tail.clear();
  if (!platform::dos::file_exists(name)) return 0;
  int64_t length = 0;
  int rc = platform::dos::file_length(name, length);
  if (rc != 0 || length <= kSysCtlBytes) return rc;
  const int channel = platform::dos::free_file();
  if (channel == 0) return kTooManyFiles;
  rc = platform::dos::open_file(channel, name, kModeReadShared, 0);
  if (rc != 0) return rc;
  rc = platform::dos::read_at(channel, kSysCtlBytes, static_cast<size_t>(length - kSysCtlBytes),
                              tail);
  const int close_rc = platform::dos::close_file(channel);
  return rc != 0 ? rc : close_rc;
}

}  // namespace

// The file is replaced whole rather than written in place, so a write cut
// short never leaves half a record; what followed the record is carried
// over. A tail that cannot be read stops the write: it would be lost.
int WriteSysCtlFile(std::string_view name, std::string_view record) noexcept {
  try {
    std::string tail;
    const int rc = read_tail(name, tail);
    if (rc != 0) return rc;
    std::string bytes(record);
    bytes += tail;
    return platform::dos::replace_file(name, bytes);
  } catch (...) {
    return kOutOfMemory;
  }
}

// The id becomes part of file names, search patterns and commands: only
// 1 or 2 letters or digits, and never "TL": the workstation's file would
// then be the product's master. No id at all is a set-up with a single
// workstation: its files are "PTFDSC", "WKDSPM.TMP", its handle names
// carry two blanks.
bool ValidWorkstationId(std::string_view id) noexcept {
  if (id.size() > 2) return false;
  for (char c : id) {
    if (!id_char(c)) return false;
  }
  return id != "TL";
}

std::string PrintableText(std::string_view text) {
  std::string out;
  for (char c : text) out += (c >= 32 && c < 127) ? c : '?';
  return out;
}

std::string WorkstationId() {
  std::string id = raw_workstation_id();
  return ValidWorkstationId(id) ? id : std::string();
}

int CheckWorkstationId() noexcept {
  try {
    const std::string id = raw_workstation_id();
    if (ValidWorkstationId(id)) return 0;
    std::fprintf(stderr,
                 "Invalid workstation id WSID=\"%s\": it must be empty, or 1 or 2 letters "
                 "(A-Z) or digits (0-9), and not TL.\n",
                 PrintableText(id).c_str());
  } catch (...) {
    std::fputs("Invalid workstation id (WSID).\n", stderr);
  }
  return 1;
}

// The product code is not part of the search: any product's control file
// for this workstation in the current directory is taken (the first one
// by name). No file is not an error: the record stays NUL and unloaded,
// and the next access searches again.
void LoadSysCtl() noexcept {
  if (ChainCommon.SysCtlFileNo != 0) return;
  try {
    ChainCommon.SysCtlRecord.assign(kSysCtlBytes, '\0');
    ChainCommon.SysCtlName.clear();
    std::vector<platform::dos::FoundEntry> found;
    if (platform::dos::find_files("??FDSC" + WorkstationId(), 0, found) != 0 || found.empty()) {
      return;
    }
    ChainCommon.SysCtlName = found.front().name;
    std::string record;
    const int rc = read_record(ChainCommon.SysCtlName, record);
    if (rc != 0) SysCtlFatal(rc, __LINE__);
    ChainCommon.SysCtlRecord = record;
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

// Trailing blanks are removed, trailing NULs are not: a field of a record
// never loaded reads as ten NULs (numeric value 0).
std::string GetSysField(int16_t n) noexcept {
  if (ChainCommon.SysCtlFileNo == 0) LoadSysCtl();
  if (!valid_field(n)) return {};
  try {
    std::string value =
        ChainCommon.SysCtlRecord.substr(static_cast<size_t>(n - 1) * kFieldWidth, kFieldWidth);
    const size_t end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
    return value;
  } catch (...) {
    return {};
  }
}

// Memory always changes; with mode "W" (any case) the whole record also
// replaces the file's, atomically, when it was loaded from one. A record
// never loaded is never written.
void PutSysField(int16_t n, std::string_view value, std::string_view mode) noexcept {
  if (ChainCommon.SysCtlFileNo == 0) LoadSysCtl();
  try {
    // A record of another length (assigned by a caller) is made 3000 bytes.
    ChainCommon.SysCtlRecord.resize(kSysCtlBytes, '\0');
    if (valid_field(n)) {
      std::string cell(value.substr(0, kFieldWidth));
      cell.resize(kFieldWidth, ' ');
      ChainCommon.SysCtlRecord.replace(static_cast<size_t>(n - 1) * kFieldWidth, kFieldWidth, cell);
    }
    if (UpperAscii(mode) != "W" || ChainCommon.SysCtlFileNo == 0) return;
    const int rc = WriteSysCtlFile(ChainCommon.SysCtlName, ChainCommon.SysCtlRecord);
    if (rc != 0) SysCtlFatal(rc, __LINE__);
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string ProductCode() noexcept {
  return GetSysField(18);
}

}  // namespace lib::system
