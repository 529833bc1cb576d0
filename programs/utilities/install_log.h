// install_log.h: the install log, the text file in the root of the system
// (product code + "AX" + a digit + "100") in which the installation notes
// what it put in place, one line per item:
//   COLUMNS  CONTENT
//   1-4      item number, decimal; below 0 or from 9999 on: ignored
//   5-6      not read
//   7-8      product code
//   9-10     state code; blank for the federal part
//   11-12    module number, two digits; blank when not about a module
//   13-14    item type: "PG" program, "LB" laser forms and interview
//            sheets, "LI" interview sheets only, "LF" laser forms only,
//            "HL" help text
//   15-19    not read
//   20-23    version, 4 characters
//   24-      not read
// The versions display reads it (ApplyInstallLogLine); the laser-form
// deletion rewrites it (RewriteInstallLog, UpdatePTax, module "TXULUPDT").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace programs::utilities {

using lib::system::ProcStatus;

// One line's columns; valid is false for a line the versions display
// ignores (item number not from 0 to 9998).
struct InstallLogLine {
  bool valid = false;
  std::string product;  // columns 7-8
  std::string state;    // 9-10
  std::string module;   // 11-12
  std::string type;     // 13-14
  std::string version;  // 20-23
};
// Columns of a line that is shorter than 23 read as blanks.
InstallLogLine ParseInstallLogLine(std::string_view line);

// The 64-character version rows of the versions display (row layout in
// versions.cpp): the line goes to the first row whose state and module
// match, "PG" to columns 47-50, "LB"/"LI"/"LF" to 54-57, "HL" to 61-64.
// Only lines of product, or of any product with a module number. rows
// from index 0; common is the index of the common-software row (never
// matched), -1 when there is none; federal the index of the federal row.
void ApplyInstallLogLine(const InstallLogLine& line, std::string_view product,
                         std::vector<std::string>& rows, int common);

// The state of a row for the matching: a module row (columns 4-5 a number
// from 1 to 80) has its state in columns 2-3 and its module in 4-5; any
// other row its state in 4-5 and a blank module.
void RowStateAndModule(std::string_view row, std::string& state, std::string& module);

// The new text of the log after state's forms were deleted: mode 1 the
// interview sheets, 2 the laser forms, 3 both. key = product + state
// (state "  " for the federal part). Lines end in CR LF, as the log's own.
//   mode 1: a line holding key + "  LI" is dropped; key + "  LB" becomes
//           key + "  LF"
//   mode 2: key + "  LF" dropped; key + "  LB" becomes key + "  LI"
//   mode 3: key + "  LI", "  LF" and "  LB" dropped
// Other lines are kept as they were.
std::string RewriteInstallLog(const std::vector<std::string>& lines, int16_t mode,
                              std::string_view key);

// UpdatePTax (mode, state): brings the install log up to date after the
// deletion of a state's forms. 0 done; -1 nothing done (no log, a value
// that may not become part of a name); otherwise the error that stopped
// the rewrite (shown in an error box), after which the log is as it was.
[[nodiscard]] ProcStatus UpdatePTax(int16_t mode, std::string_view state) noexcept;

}  // namespace programs::utilities
