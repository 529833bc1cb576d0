// bc_file_fuzz.cpp: a BC list file as the tax programs (or a damaged disk)
// may leave it, read through all three readers. Every reader answers 0 or
// a status, never reads outside the file, and a list read whole has one
// entry per count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/bc_file.h"
#include "tests/fuzz/print_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  fuzz::put_file("WORK/BC.TMP", fuzz::as_text(data, size));
  std::string name = "C:\\VELTAX\\WORK\\BC.TMP";
  int16_t file_no = 0;
  FUZZ_CHECK(lib::data::OpenCloseBCFile(2, file_no, name) == 0);
  std::string header;
  const int h = lib::data::GetBCHeader(file_no, header);
  FUZZ_CHECK(h == 0 ? header.size() == 20 : h == 62);
  std::vector<int32_t> values;
  std::vector<std::string> codes;
  const int l = lib::data::GetBCList(file_no, values, codes);
  FUZZ_CHECK(l == 0 || l == 9 || l == 62);
  if (l == 0) {
    FUZZ_CHECK(values.size() == codes.size() && values.size() >= 2);
    FUZZ_CHECK(20 + 7 * (values.size() - 1) <= size);
  }
  for (int16_t index : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}, int16_t{32767}}) {
    int32_t value = 0;
    std::string code;
    const int e = lib::data::GetBCEntry(file_no, index, value, code);
    FUZZ_CHECK(e == 0 || e == -1 || e == 62 || e == 63);
    if (e == 0) FUZZ_CHECK(code.size() == 3);
    if (e == 0 && l == 0 && index >= 1) {
      FUZZ_CHECK(value == values[static_cast<size_t>(index)]);
      FUZZ_CHECK(code == codes[static_cast<size_t>(index)]);
    }
  }
  FUZZ_CHECK(lib::data::OpenCloseBCFile(1, file_no, name) == 0);
  return 0;
}
