// install_log_fuzz.cpp: an install log as an installation (or a damaged
// disk) may leave it: its lines matched against the versions rows, and the
// log rewritten by UpdatePTax for each mode. The rows stay 64 characters
// and as many as placed; the rewrite leaves either the new text that
// RewriteInstallLog gives for the lines, or the log as it was, and never a
// work copy.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/ui/screen.h"
#include "programs/utilities/install_log.h"
#include "programs/utilities/versions.h"
#include "tests/fuzz/print_fuzz_setup.h"

namespace {

std::string enter() noexcept {
  return "\r";
}
void no_beep() noexcept {}

std::string read_log(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines as the DOS layer's LINE INPUT gives them: CR LF or LF ends a
// line, a last line without one counts too.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  lib::system::PutSysField(9, "92", "");
  lib::ui::ui_host.wait_key = &enter;  // every error box answered
  lib::ui::ui_host.beep = &no_beep;
  const std::string_view text = fuzz::as_text(data, size);

  programs::utilities::VersionInputs in;
  in.product = "PT";
  in.state_codes = {"FD", "NY"};
  in.state_names = {"FEDERAL", "NEW YORK"};
  in.module_codes = {"NY01", "  02"};
  in.module_names = {"ONE", "TWO"};
  in.common_row = true;
  in.log_lines = split_lines(text);
  const std::vector<std::string> rows = programs::utilities::VersionRows(in);
  FUZZ_CHECK(rows.size() == 5);
  for (const std::string& r : rows) FUZZ_CHECK(r.size() == 64);

  // The system directory is C:\VELTAX\COMMON, so the log is in C:\VELTAX.
  const std::filesystem::path log = fuzz::scratch_dir() / "c/VELTAX/PTAX3100";
  for (int16_t mode = 1; mode <= 3; ++mode) {
    fuzz::put_file("PTAX3100", text);
    const std::string before = read_log(log);
    const int rc = programs::utilities::UpdatePTax(mode, "NY");
    const std::string after = read_log(log);
    if (rc == 0) {
      FUZZ_CHECK(after ==
                 programs::utilities::RewriteInstallLog(split_lines(before), mode, "PTNY"));
    } else {
      FUZZ_CHECK(after == before);
    }
    FUZZ_CHECK(!std::filesystem::exists(fuzz::scratch_dir() / "c/VELTAX/WORK/PTAX3100.01"));
  }
  return 0;
}
