// bench_report.cpp: the cost of the print path: a report of 1,000 pages
// (heading, 58 lines, footer on each) printed on LPT1 sent to a file
// target (SetPrinter, PageHeader, PrintLine, PageFooter through the DOS
// channel and the port), against writing the same bytes to a file
// directly, one write per line, in the same run. The two files are
// compared byte for byte. Usage: bench_report [pages] [folder]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/print/print.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void set_up(const fs::path& dir) {
  namespace sys = lib::system;
  fs::create_directories(dir / "c");
  if (platform::dos::set_drive_map("C=" + (dir / "c").string()) != 0) std::exit(1);
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  const std::pair<int16_t, const char*> fields[] = {
      {8, "123"}, {9, "92"}, {18, "PT"}, {21, "ABC"}, {36, "  40   *00"}, {151, "Benchmark"}};
  for (const auto& [n, v] : fields) sys::PutSysField(n, v, "");
  setenv("WSID", "01", 1);
  setenv("TXLPT1", ("file:" + (dir / "printed").string()).c_str(), 1);
}

// The report through the print layer; the lines of every page are given.
double print_report(int pages, const std::vector<std::string>& lines) {
  const Clock::time_point start = Clock::now();
  std::string mode = "D", device;
  int16_t width = 10, lpi = 6, action = 0;
  if (lib::print::SetPrinter(mode, width, lpi, device, action) != 0) std::exit(1);
  int16_t page_line = 0, page_no = 0;
  lib::print::ReportHeading heading;
  heading.Centre2 = "Benchmark report";
  for (int p = 0; p < pages; ++p) {
    if (lib::print::PageHeader(page_line, page_no, width, heading) != 0) std::exit(1);
    for (const std::string& line : lines) {
      if (lib::print::PrintLine(line, 0) != 0) std::exit(1);
      ++page_line;
    }
  }
  if (lib::print::PageFooter(page_line, width) != 0) std::exit(1);
  action = 1;
  (void)lib::print::SetPrinter(mode, width, lpi, device, action);
  return seconds_since(start);
}

// The same bytes written directly: one write per line, as printed.
double write_direct(const std::string& bytes, const fs::path& path) {
  const Clock::time_point start = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\n\f", at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    if (bytes[end - 1] == '\f' && end < bytes.size() && bytes[end] == '\r') ++end;
    if (::write(fd, bytes.data() + at, end - at) < 0) std::exit(1);
    at = end;
  }
  ::close(fd);
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2]) / "bench_report"
               : fs::temp_directory_path() / ("bench_report." + std::to_string(getpid()));
  fs::remove_all(dir);
  set_up(dir);
  std::vector<std::string> lines;
  for (int i = 1; i <= 58; ++i) {
    lines.push_back("Return " + std::to_string(100000 + i) + "   Taxpayer name " +
                    std::string(i % 20, '.') + "   $" + std::to_string(i * 1234 % 99999) +
                    ".00   ");
  }
  double printed = print_report(pages, lines);
  const std::string bytes = read_all(dir / "printed");
  double direct = write_direct(bytes, dir / "direct");
  // The better of two runs of each, so a cold cache counts against neither.
  printed = std::min(printed, print_report(pages, lines));
  direct = std::min(direct, write_direct(bytes, dir / "direct"));
  const bool same = read_all(dir / "direct") == bytes;
  std::printf("%d pages, %zu bytes, %s\n", pages, bytes.size(),
              same ? "same bytes" : "BYTES DIFFER");
  std::printf("  print layer to a file target  %8.3f s  %8.2f us/line\n", printed,
              printed * 1e6 / (pages * 64.0));
  std::printf("  direct write, one per line    %8.3f s  %8.2f us/line\n", direct,
              direct * 1e6 / (pages * 64.0));
  std::printf("  ratio                         %8.2f\n", printed / direct);
  fs::remove_all(dir);
  return same ? 0 : 1;
}
