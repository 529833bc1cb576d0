// dc_file_fuzz.cpp: a DC file as the set-up program, an editor or a bad
// copy may leave it: passwords, states with and without the federal entry
// and the module list read through the system's readers. Every answer is
// 0 or a status; the lists keep their promised shapes (element 0 empty,
// codes and names of their fixed widths, states sorted, one module per
// whole 39 bytes after byte 1326).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lib/data/dc_file.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lib::data;

namespace {

void check_states(ProcStatus rc, int16_t federal, const std::vector<std::string>& codes,
                  const std::vector<std::string>& names) {
  if (rc != 0 && rc != -1) return;  // a short file: the lists are not to be used
  FUZZ_CHECK(!codes.empty() && codes.size() == names.size());
  FUZZ_CHECK(codes[0].empty() && names[0].empty());
  FUZZ_CHECK((rc == -1) == (codes.size() == 1));
  FUZZ_CHECK(rc == 0 || federal == 0);
  bool saw_federal = false;
  for (size_t i = 1; i < codes.size(); ++i) {
    FUZZ_CHECK(codes[i].size() == 2);
    FUZZ_CHECK(codes[i].find_first_not_of(std::string(" \0", 2)) != std::string::npos);
    if (i > 1) FUZZ_CHECK(codes[i - 1] <= codes[i]);
    if (codes[i] == "FD" && names[i] == "FEDERAL") {
      saw_federal = true;
    } else {
      FUZZ_CHECK(names[i].size() == 20);
    }
  }
  FUZZ_CHECK(saw_federal == (federal == 1) || federal == 0);
  FUZZ_CHECK(codes.size() - 1 <= static_cast<size_t>(kDCStateSlots) + federal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mapped = [] {
    return platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) == 0;
  }();
  FUZZ_CHECK(mapped);
  {
    std::ofstream out(fuzz::scratch_dir() / "PTFDDC32", std::ios::binary | std::ios::trunc);
    out << fuzz::as_text(data, size);
  }
  int16_t no = 0;
  std::string name = "C:\\PTFDDC32";
  FUZZ_CHECK(OpenCloseDCFile(no, name, kDCReadOnly) == 0);

  std::string op;
  std::string sup;
  const ProcStatus pw = GetDCPasswords(no, op, sup);
  FUZZ_CHECK(pw == 0 || (pw == 62 && size < 6));
  if (pw == 0) FUZZ_CHECK(op.size() <= 3 && sup.size() <= 3);

  for (int16_t federal : {0, 1}) {
    std::vector<std::string> codes;
    std::vector<std::string> names;
    const ProcStatus rc = GetDCStateList(no, federal, codes, names);
    FUZZ_CHECK(rc == 0 || rc == -1 || (rc == 62 && size < 1326));
    check_states(rc, federal, codes, names);
  }

  std::vector<std::string> codes;
  std::vector<std::string> descs;
  const ProcStatus rc = GetDCModuleList(no, codes, descs);
  const size_t entries = size >= 1365 ? (size - 1326) / 39 : 0;
  FUZZ_CHECK(rc == (entries == 0 ? -1 : 0));
  FUZZ_CHECK(codes.size() == entries + 1 && descs.size() == entries + 1);
  for (size_t k = 1; k <= entries; ++k) {
    FUZZ_CHECK(codes[k] == std::string(fuzz::as_text(data, size).substr(1326 + 39 * (k - 1), 4)));
    FUZZ_CHECK(descs[k].size() == 35);
  }
  FUZZ_CHECK(OpenCloseDCFile(no, name, kDCClose) == 0);
  return 0;
}
