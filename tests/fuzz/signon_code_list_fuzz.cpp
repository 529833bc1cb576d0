// signon_code_list_fuzz.cpp: a sign-on code-list work file (WKSEL on the
// record manager) as a crashed sign-on may leave it, reopened and read
// back. The input is cut into 102-byte items and inserted into a work
// file keyed by element, or by code and element when the first byte is
// odd. Promises: the reopen counts the records and tells the two kinds
// apart; every item reads back with its code of 12 characters in the
// order of the file's key, or, where the file cannot give an item the list
// counts, answers 62 (and so may a delete, which reads the window again);
// a find on a sorted list gives a position whose item has that code, or
// 0; a delete lowers the count by at most one; a read past the last item
// answers -2; freeing removes the work file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/status.h"
#include "lib/ui/code_list.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "programs/signon/code_list_btrieve.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lib::ui;

namespace {

constexpr const char* kWorkFile = "C:\\WKSEL101.BTV";

bool set_up() {
  if (platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) != 0) return false;
  setenv("TMP", "C:\\", 1);
  setenv("WSID", "01", 1);
  unsetenv("TXARRAYMEM");
  lib::system::ChainCommon.SysCtlRecord.assign(lib::system::kSysCtlBytes, ' ');
  lib::system::ChainCommon.SysCtlFileNo = 1;
  // An unattended run: error reports are logged (in the common directory
  // C:\\FUZ\\LOG), never waited on; the record is written back to C:\\PTFDSC01.
  const std::pair<int16_t, const char*> fields[] = {
      {87, "FUZ"}, {88, "\\LOG"}, {89, "C"}, {139, "X"}, {98, "12340"}};
  for (const auto& [n, value] : fields) lib::system::PutSysField(n, value, "");
  std::filesystem::create_directories(fuzz::scratch_dir() / "FUZ" / "LOG");
  lib::system::ChainCommon.SysCtlName = "PTFDSC01";
  if (lib::system::WriteSysCtlFile("PTFDSC01", lib::system::ChainCommon.SysCtlRecord) != 0)
    return false;
  programs::signon::InstallCodeListEngine();
  // A load's error box is closed at once.
  lib::ui::ui_host.wait_key = []() noexcept { return std::string("\r"); };
  lib::ui::ui_host.beep = []() noexcept {};
  return true;
}

// The work file with the input's items, as the record manager keeps it.
bool write_work_file(std::string_view bytes, bool sorted) {
  const std::string spec = lib::data::BtrieveFileSpec(102, 1, 0, 0, 0) +
                           (sorted ? lib::data::BtrieveKeySpec(1, 14, 0, 1, 0, 0)
                                   : lib::data::BtrieveKeySpec(13, 2, 0, 0, 1, 0));
  if (lib::data::CreateBtrieveFile(kWorkFile, spec, 0) != 0) return false;
  int16_t no = 0;
  std::string key = std::string(kWorkFile) + " ";
  int16_t len = 0;
  if (lib::data::BtrieveFar(0, no, nullptr, len, key, 0) != 0) return false;
  for (size_t at = 1; at + kCodeListItemBytes <= bytes.size(); at += kCodeListItemBytes) {
    std::string r(bytes.substr(at, kCodeListItemBytes));
    len = kCodeListItemBytes;
    key.assign(14, '\0');
    (void)lib::data::BtrieveFar(2, no, r.data(), len, key, 0);
  }
  return lib::data::BtrieveFar(1, no, nullptr, len, key, 0) == 0;
}

ProcStatus call(int16_t op, int16_t& table, int16_t& n, std::string& code) {
  std::string mark;
  std::string desc;
  return SetCodeList(op, code, mark, desc, n, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  FUZZ_CHECK(ready);
  const std::string_view bytes = fuzz::as_text(data, size);
  if (bytes.size() / kCodeListItemBytes > 300) return 0;
  const bool sorted = !bytes.empty() && (static_cast<uint8_t>(bytes[0]) & 1) != 0;
  FUZZ_CHECK(write_work_file(bytes, sorted));
  CodeListBlock = CodeListBlockRecord{};
  int16_t table = 1;
  int16_t n = 1;
  std::string code;
  const ProcStatus rc = call(kCLReopen, table, n, code);
  const CodeListTable& list = CodeListBlock.Tables[1];
  if (rc != 0) {
    FUZZ_CHECK(rc == lib::data::kBtrEndOfFile && list.State == 0 && list.FileNo == 0);
  } else {
    FUZZ_CHECK(list.State == 2 && list.InOrder == (sorted ? 0 : 1));
    const int16_t count = list.Count;
    FUZZ_CHECK(count > 0);
    std::vector<std::string> codes;
    bool unreadable = false;
    for (int16_t e = 1; e <= count; ++e) {
      n = e;
      const ProcStatus got = call(kCLGet, table, n, code);
      // A list in order of arrival reads by element number from e on:
      // records numbered below 1 leave items the list counts that the file
      // cannot give, and those answer 62, never a blank item.
      if (!sorted && got == lib::system::kInputPastEnd) {
        FUZZ_CHECK(code.empty());
        unreadable = true;
        continue;
      }
      FUZZ_CHECK(got == 0);
      FUZZ_CHECK(code.size() == static_cast<size_t>(kCodeBytes));
      codes.push_back(code);
    }
    FUZZ_CHECK(!codes.empty() || !sorted);
    if (codes.empty()) codes.push_back(std::string(kCodeBytes, ' '));
    if (sorted) {
      for (size_t i = 1; i < codes.size(); ++i) FUZZ_CHECK(codes[i - 1] <= codes[i]);
      std::string wanted = codes[codes.size() / 2];
      n = 0;
      FUZZ_CHECK(call(kCLFind, table, n, wanted) == 0);
      FUZZ_CHECK(n >= 1 && n <= count && codes[static_cast<size_t>(n - 1)] == wanted);
    }
    n = static_cast<int16_t>(count + 1);
    FUZZ_CHECK(call(kCLGet, table, n, code) == kCLNoItem);
    std::string first = codes.front();
    // The window is read again after a delete, and meets such items too.
    const ProcStatus deleted = call(kCLDelete, table, n, first);
    FUZZ_CHECK(deleted == 0 || (unreadable && deleted == lib::system::kInputPastEnd));
    FUZZ_CHECK(list.Count == count - 1 || list.Count == count);
  }
  table = 1;
  FUZZ_CHECK(call(kCLFree, table, n, code) == 0);
  FUZZ_CHECK(!platform::dos::file_exists(kWorkFile));
  return 0;
}
