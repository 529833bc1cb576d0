// install_log.cpp: reading the install log's lines and rewriting the log
// after laser forms were deleted (UpdatePTax, trace "TXULUPDT:UpdatePTax").
//
// The log is never emptied in place, and no copy of it is made by name:
// the new text is built in memory from the log as it stands at the
// rewrite, under the log's update lock, and the log is replaced in one
// step through the platform's whole-file writer. So a full disk, a failing
// write or a killed program leaves the old log whole and nothing beside
// it, and a rewrite by another workstation meanwhile is kept. A work copy
// ("<log>.<workstation>" in the work directory) that an earlier version
// left behind is deleted. A rewrite that changes nothing writes nothing.
#include "programs/utilities/install_log.h"

#include <string>
#include <utility>
#include <vector>

#include "lib/data/dos_file_registry.h"
#include "lib/data/work_files.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "platform/dos/dos.h"

namespace programs::utilities {
namespace {

namespace dos = platform::dos;
using lib::system::CaughtError;
using lib::system::NumText;
using lib::system::TraceError;

constexpr const char* kTrace = "TXULUPDT:UpdatePTax";

std::string columns(std::string_view line, size_t from, size_t count) {
  std::string out = from - 1 < line.size() ? std::string(line.substr(from - 1, count)) : "";
  out.resize(count, ' ');
  return out;
}

// The lines of a text as LINE INPUT reads them: to CR LF or LF, the
// terminator dropped, a last line without one kept.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t lf = text.find('\n', at);
    const size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  return lines;
}

// Rewrites the log from its text as it stands now, under its update lock
// from the read to the rename: two workstations deleting forms at once
// keep each other's changes. 0, or the error that stopped it.
ProcStatus rewrite_log(const std::string& log, int16_t mode, const std::string& key) {
  std::string name = log;
  int16_t file_no = 0;
  int16_t open_mode = 0x4320;  // binary, read and write, deny none
  int16_t rec_len = 0;
  ProcStatus rc = lib::data::OpenCloseDOSFile(lib::data::kDOSOpen, file_no, name, open_mode,
                                              rec_len, lib::data::kDOSMustExist);
  if (rc != 0) return rc;
  rc = static_cast<ProcStatus>(dos::update_contents(file_no, [&](std::string& image, bool& write) {
    std::string updated = RewriteInstallLog(text_lines(image), mode, key);
    write = updated != image;
    image = std::move(updated);
    return 0;
  }));
  const ProcStatus closed =
      lib::data::OpenCloseDOSFile(lib::data::kDOSClose, file_no, name, open_mode, rec_len, 0);
  return rc != 0 ? rc : closed;
}

}  // namespace

InstallLogLine ParseInstallLogLine(std::string_view line) {
  InstallLogLine out;
  const std::string item = columns(line, 1, 4);
  const double number = lib::system::NumericValue(item);
  out.valid = number >= 0 && number < 9999;
  out.product = columns(line, 7, 2);
  out.state = columns(line, 9, 2);
  out.module = columns(line, 11, 2);
  out.type = columns(line, 13, 2);
  out.version = columns(line, 20, 4);
  return out;
}

void RowStateAndModule(std::string_view row, std::string& state, std::string& module) {
  const std::string m = columns(row, 4, 2);
  const bool digits = m[0] >= '0' && m[0] <= '9' && m[1] >= '0' && m[1] <= '9';
  const int n = digits ? (m[0] - '0') * 10 + (m[1] - '0') : 0;
  if (n >= 1 && n <= 80) {
    state = columns(row, 2, 2);
    module = m;
  } else {
    state = m;
    module = "  ";
  }
}

void ApplyInstallLogLine(const InstallLogLine& line, std::string_view product,
                         std::vector<std::string>& rows, int common) {
  if (!line.valid) return;
  if (line.product != product && line.module == "  ") return;
  size_t at = 0;
  if (line.type == "PG") {
    at = 47;
  } else if (line.type == "LB" || line.type == "LI" || line.type == "LF") {
    at = 54;
  } else if (line.type == "HL") {
    at = 61;
  } else {
    return;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<int>(i) == common) continue;
    std::string state;
    std::string module;
    RowStateAndModule(rows[i], state, module);
    const bool federal = state == "FD" && module == "  ";
    const bool match = (state == line.state && module == line.module) ||
                       (federal && line.state == "  " && line.module == "  ");
    if (!match) continue;
    rows[i].resize(64, ' ');
    rows[i].replace(at - 1, 4, line.version);
    return;
  }
}

std::string RewriteInstallLog(const std::vector<std::string>& lines, int16_t mode,
                              std::string_view key) {
  const std::string k(key);
  std::string out;
  for (std::string line : lines) {
    auto has = [&line, &k](const char* type) {
      return line.find(k + "  " + type) != std::string::npos;
    };
    bool drop = false;
    const char* lb_to = nullptr;
    if (mode == 1) {
      drop = has("LI");
      lb_to = "LF";
    } else if (mode == 2) {
      drop = has("LF");
      lb_to = "LI";
    } else if (mode == 3) {
      drop = has("LI") || has("LF") || has("LB");
    }
    if (drop) continue;
    // The type of the matched item itself changes, not an "LB" that
    // happens to stand earlier in the line.
    const size_t at = lb_to != nullptr ? line.find(k + "  LB") : std::string::npos;
    if (at != std::string::npos) line.replace(at + k.size() + 2, 2, lb_to);
    out += line + "\r\n";
  }
  return out;
}

ProcStatus UpdatePTax(int16_t mode, std::string_view state) noexcept {
  try {
    const std::string sys = lib::system::SystemDir();
    const size_t first = sys.find('\\');
    const size_t second = first == std::string::npos ? first : sys.find('\\', first + 1);
    if (second == std::string::npos || lib::system::TrimBoth(state).empty()) return -1;
    const std::string product = lib::system::ProductCode();
    const std::string year = lib::system::TrimRight(lib::system::GetSysField(9));
    const std::string digit = year.empty() ? "" : year.substr(year.size() - 1);
    if (!lib::data::ValidPatternValue(lib::data::PatternValue::kState, state) ||
        !lib::data::ValidPatternValue(lib::data::PatternValue::kProduct, product) ||
        !lib::data::ValidPatternValue(lib::data::PatternValue::kYearDigit, digit)) {
      lib::ui::ErrorBox("Install log not updated: bad product, state or tax year|" + product + " " +
                        std::string(state) + " " + year);
      return -1;
    }
    const std::string base = product + "AX" + std::to_string((digit[0] - '0') + 1) + "100";
    const std::string log = sys.substr(0, second + 1) + base;
    const std::string ws = lib::system::WorkstationId();
    const std::string work = lib::system::WorkDir() + base + "." + (ws.empty() ? "tmp" : ws);
    if (!dos::file_exists(log)) {
      lib::ui::ErrorBox(log + " does not exist");
      return -1;
    }
    if (dos::file_exists(work)) (void)dos::delete_file(work);
    const std::string key = product + (state == "FD" ? std::string("  ") : std::string(state));
    ProcStatus rc = rewrite_log(log, mode, key);
    if (rc != 0) rc = TraceError(rc, __LINE__, kTrace);
    if (rc != 0) {
      lib::ui::ErrorBox("Error" + NumText(rc) + " occurred in " + kTrace + " (UpdatePTax)");
    }
    return rc;
  } catch (...) {
    return CaughtError(__LINE__, kTrace);
  }
}

}  // namespace programs::utilities
