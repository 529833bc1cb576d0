// code_list_file_fuzz.cpp: a code-list work file (WKSEL) as a crashed
// program or a full disk may leave it, reopened and read back: the items
// are the whole 102-byte records, each read gives the record's code of 12
// characters and its mark and description trimmed to their widths, a read
// past the last item answers -2, and loading the window anywhere and
// freeing the list succeed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/ui/code_list.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lib::ui;

namespace {

// Drive C: on the scratch folder, the work files there, and a control
// record of an unattended run, so an error report would be logged rather
// than wait for a key.
bool set_up() {
  if (platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) != 0) return false;
  setenv("TMP", "C:\\", 1);
  setenv("WSID", "01", 1);
  unsetenv("TXARRAYMEM");
  lib::system::ChainCommon.SysCtlRecord.assign(lib::system::kSysCtlBytes, ' ');
  lib::system::ChainCommon.SysCtlFileNo = 1;
  lib::system::PutSysField(98, "12340", "");
  return true;
}

ProcStatus call(int16_t op, int16_t& table, int16_t& n, std::string& code, std::string& mark,
                std::string& desc) {
  return SetCodeList(op, code, mark, desc, n, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  FUZZ_CHECK(ready);
  const std::string_view bytes = fuzz::as_text(data, size);
  if (bytes.size() / kCodeListItemBytes > 2000) return 0;  // long files add nothing new
  {
    std::ofstream out(fuzz::scratch_dir() / "WKSEL101.TMP", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  CodeListBlock = CodeListBlockRecord{};
  std::string code;
  std::string mark;
  std::string desc;
  int16_t table = 1;
  int16_t n = 1;
  FUZZ_CHECK(call(kCLReopen, table, n, code, mark, desc) == 0);
  const int16_t count = CodeListBlock.Tables[1].Count;
  FUZZ_CHECK(static_cast<size_t>(count) == bytes.size() / kCodeListItemBytes);

  for (int16_t i = 1; i <= count; ++i) {
    n = i;
    FUZZ_CHECK(call(kCLGet, table, n, code, mark, desc) == 0);
    const size_t at = static_cast<size_t>(i - 1) * kCodeListItemBytes;
    FUZZ_CHECK(code == bytes.substr(at, kCodeBytes));
    FUZZ_CHECK(mark.size() <= 1 && desc.size() <= static_cast<size_t>(kDescBytes));
    FUZZ_CHECK(bytes.substr(at + 27, desc.size()) == desc);
  }
  n = static_cast<int16_t>(count + 1);
  FUZZ_CHECK(call(kCLGet, table, n, code, mark, desc) == kCLNoItem);
  FUZZ_CHECK(code.empty() && mark.empty() && desc.empty());

  n = static_cast<int16_t>(1 + (size > 0 ? data[0] % (count + 2) : 0));
  FUZZ_CHECK(call(kCLLoad, table, n, code, mark, desc) == 0);
  FUZZ_CHECK(CodeListBlock.ItemWindow.holds(n));
  FUZZ_CHECK(call(kCLFree, table, n, code, mark, desc) == 0);
  FUZZ_CHECK(table == 0);
  FUZZ_CHECK(!platform::dos::file_exists("C:\\WKSEL101.TMP"));
  return 0;
}
