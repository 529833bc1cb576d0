// versions.h: the installed module versions (function 406,
// DisplayVersions): one row per installed state, the federal part, each
// module and the common software, with the versions the install logs
// give, shown in a window or as a report in the report viewer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace programs::utilities {

// What the rows are built from.
struct VersionInputs {
  std::string product;                   // field 18
  std::vector<std::string> state_codes;  // the DC file's states with "FD", sorted
  std::vector<std::string> state_names;
  std::vector<std::string> module_codes;  // 4 characters: state, module number
  std::vector<std::string> module_names;
  bool common_row = false;     // the common software has its own directory
  std::string common_release;  // field 1 of its control file
  // The install logs' lines, in the order they are read.
  std::vector<std::string> log_lines;
};

// The product's title on the federal row ("1040 Federal", ...; "" for an
// unknown product).
std::string FederalTitle(const std::string& product);

// The rows in display order and final form (64 characters each).
std::vector<std::string> VersionRows(const VersionInputs& in);

// The column header (68 characters) and the rule under it.
std::string VersionsHeader();
std::string VersionsRule();

// DisplayVersions (asReport): asReport 1 writes the rows as a report and
// shows it in the report viewer, 0 shows them in a window.
void DisplayVersions(int16_t& asReport) noexcept;

// The report form (versions_report.cpp).
void ShowVersionsReport(const std::vector<std::string>& rows) noexcept;

}  // namespace programs::utilities
