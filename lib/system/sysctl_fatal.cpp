// sysctl_fatal.cpp: the fatal control-file screen. An error reading or
// writing the workstation's control file ends the program here: two
// beeps, the exception lines on the screen cells (and on stderr, so the
// text outlives the terminal's restore), a key when an operator can press
// one, exit code 1. Nothing is written.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"

namespace lib::system {

namespace {

constexpr int kPrintZoneCols = 14;
constexpr uint8_t kPlainAttr = 0x07;
bool brief_screen = false;

// PRINT of a number: its sign position, the digits, a trailing blank.
std::string print_number(long value) {
  return NumText(value) + " ";
}

// PRINT's comma: on to the start of the next 14-column zone.
void next_zone(std::string& line) {
  const size_t next = (line.size() / kPrintZoneCols + 1) * kPrintZoneCols;
  line.resize(next, ' ');
}

std::vector<std::string> fatal_lines(int err, int line) {
  std::vector<std::string> lines;
  if (!brief_screen) lines.push_back("PROGRAM EXCEPTION OCCURED IN TXSYSCIO");
  std::string detail = "ERROR PROCESSING SYSTEM CONTROL " + ChainCommon.SysCtlName + "/" +
                       print_number(ChainCommon.SysCtlFileNo);
  next_zone(detail);
  detail += print_number(err);
  next_zone(detail);
  detail += print_number(line);
  // A line longer than the screen goes on at column 1 of the next row.
  for (size_t at = 0; at < detail.size(); at += platform::video::kCols) {
    lines.push_back(detail.substr(at, platform::video::kCols));
  }
  lines.push_back("Press any Key to Exit");
  return lines;
}

void put_row(int row, const std::string& text) {
  const int rows = platform::video::rows();
  if (row < 1 || row > rows) return;
  uint8_t* cells = platform::video::cells();
  if (cells == nullptr) return;
  uint8_t* at = cells + static_cast<size_t>(row - 1) * platform::video::kCols * 2;
  for (size_t col = 0; col < text.size() && col < static_cast<size_t>(platform::video::kCols);
       ++col) {
    at[col * 2] = static_cast<uint8_t>(text[col]);
    at[col * 2 + 1] = kPlainAttr;
  }
}

// A run without an operator: field 98 holds a run id. Read from the
// record as it stands, never through GetSysField (which could load, and
// fail, again).
bool unattended() {
  const std::string& record = ChainCommon.SysCtlRecord;
  if (record.size() < 98 * 10) return false;
  return StrToLong(record.substr(97 * 10, 10)) != 0;
}

// Someone can press a key: a terminal on stdin, or a key script with a
// key left in it.
bool operator_can_answer() {
  if (platform::video::headless()) return platform::keyboard::key_pending();
  return isatty(STDIN_FILENO) != 0;
}

}  // namespace

void SetSysCtlFatalBrief(bool brief) noexcept {
  brief_screen = brief;
}

void SysCtlFatal(int err, int line) noexcept {
  std::vector<std::string> lines;
  try {
    lines = fatal_lines(err, line);
  } catch (...) {
  }
  const bool screen = platform::video::start() == 0;
  platform::video::beep();
  if (!brief_screen) platform::video::beep();
  bool waited = false;
  if (screen) {
    for (size_t i = 0; i < lines.size(); ++i) put_row(static_cast<int>(i) + 2, lines[i]);
    platform::video::set_cursor(static_cast<int>(lines.size()) + 2, 1);
    platform::video::flush();
    platform::video::dump("SysCtlFatal");
    if (!unattended() && operator_can_answer()) {
      (void)platform::keyboard::wait_key();
      waited = true;
    }
    platform::video::stop();
  }
  for (const std::string& text : lines) {
    if (waited && text == "Press any Key to Exit") continue;
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace lib::system
