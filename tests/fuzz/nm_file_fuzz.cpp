// nm_file_fuzz.cpp: a menu-option record from outside through GetNMRecord.
// The first input byte chooses the condition, the read-all flag and the
// lock; the rest is the one record the (fake) record manager holds, of
// any length and with any record-length field. The reader never reads
// past what the record manager handed back, always leaves the fixed part
// at 166 bytes, and answers with a status.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/data/nm_file.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace data = lib::data;
namespace sys = lib::system;

std::string stored;  // the one record of the file

// Serves stored to every read, as the record manager does: a buffer that
// is too short is filled and answered with 22.
int fake_call(int op, std::string&, uint8_t* buffer, uint16_t& len, std::string&, int) noexcept {
  switch (op % 100) {
    case 0:
    case 1:
      return 0;
    case 22:
      if (len < 4) return 22;
      std::memset(buffer, 0, 4);
      len = 4;
      return 0;
    default: {
      if (stored.empty()) return 4;
      const size_t n = stored.size() < len ? stored.size() : len;
      std::copy(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(n), buffer);
      len = static_cast<uint16_t>(n);
      return stored.size() > n ? 22 : 0;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data_in, size_t size) {
  if (size == 0) return 0;
  static const bool setup = [] {
    sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
    sys::ChainCommon.SysCtlFileNo = 1;
    data::set_record_manager_call(fake_call);
    return true;
  }();
  (void)setup;
  static const char* const conditions[] = {"=", "<", ">", "<=", ">=", "+", "-", "?"};
  const uint8_t choice = data_in[0];
  stored.assign(reinterpret_cast<const char*>(data_in + 1), size - 1);
  std::string name = "C:\\NM.BTV";
  int16_t file = 0;
  FUZZ_CHECK(data::OpenCloseNMFile(0, file, name, 0) == 0);
  std::string record(static_cast<size_t>(choice & 0x3F), '7');
  data::NMProcessList processes;
  std::string text;
  const int16_t read_all = (choice & 0x08) != 0 ? 2 : 1;
  const sys::ProcStatus rc = data::GetNMRecord(file, record, processes, text, read_all,
                                               conditions[choice & 7], choice >> 6);
  FUZZ_CHECK(rc == 0 || rc == 5 || rc >= 19000);
  FUZZ_CHECK(record.size() == 166);
  FUZZ_CHECK(text.size() <= (stored.size() > 226 ? stored.size() - 226 : 0));
  if (rc == 0 && read_all == 2 && stored.size() <= 166) {
    for (int16_t n : processes.Numbers) FUZZ_CHECK(n == 0);
    FUZZ_CHECK(text.empty());
  }
  (void)data::OpenCloseNMFile(1, file, name, 0);
  return 0;
}
