// view_file_fuzz.cpp: a report of any bytes copied into a view file, at a
// width taken from the input. The view file holds one record per report
// line (ended by a line feed, or by a carriage return alone) and the end
// marker, each of width + 2 bytes with its length word, and the record
// count says so.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/data/dos_file_registry.h"
#include "lib/ui/report_viewer.h"
#include "platform/memory/byte_layout.h"
#include "tests/fuzz/print_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  const int16_t width = size > 0 ? static_cast<int16_t>(1 + data[0] % 160) : 80;
  const std::string_view report = size > 0 ? fuzz::as_text(data + 1, size - 1) : "";
  fuzz::put_file("WORK/REPORT.TXT", report);
  int16_t report_no = 0, view_no = 0;
  int32_t count = 0;
  const int rc =
      lib::ui::BuildViewFile("C:\\VELTAX\\WORK\\REPORT.TXT", "C:\\VELTAX\\WORK\\VIEW.TMP", width,
                             report_no, view_no, count);
  int16_t file_no = 0, mode = 0, rec_len = 0;
  std::string name;
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSCloseAll, file_no, name, mode, rec_len, 0);
  FUZZ_CHECK(rc == 0);
  // The viewer's lines: LINE INPUT's (a line feed ends one, a carriage
  // return before it goes with it, the last may have no end), each cut
  // again at every carriage return left in it.
  size_t lines = 0;
  for (size_t start = 0; start < report.size();) {
    size_t lf = report.find('\n', start);
    const size_t end = lf == std::string_view::npos ? report.size() : lf;
    std::string_view line = report.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines += 1 + static_cast<size_t>(std::count(line.begin(), line.end(), '\r'));
    start = end + 1;
  }
  FUZZ_CHECK(count == static_cast<int32_t>(lines) + 2);
  std::ifstream in(fuzz::scratch_dir() / "c/VELTAX/WORK/VIEW.TMP", std::ios::binary);
  const std::string view((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t rec = static_cast<size_t>(width) + 2;
  FUZZ_CHECK(view.size() == rec * (lines + 1));
  for (size_t n = 0; n < lines; ++n)
    FUZZ_CHECK(platform::memory::get_u16_le(view, n * rec) == width);
  FUZZ_CHECK(platform::memory::get_u16_le(view, lines * rec) == 21);
  return 0;
}
