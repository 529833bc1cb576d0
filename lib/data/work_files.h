// work_files.h: the work files the tax programs leave behind, deleted by
// return or by group (module "TXDELWRK"): DeleteWorkFiles picks the
// returns, DeleteWorkFileSet deletes the names of a mask's bits. Every
// value that becomes part of a deletion pattern is checked first
// (ValidPatternValue): a value that could widen a pattern ("*", "?", "\",
// a wrong length) would delete files of other groups or other programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

// What a value of a deletion pattern must look like:
//   kGroup        3 or 6 letters or digits (a tax group code); "_" also,
//                 which the code fields fill short codes with ("_AB") and
//                 which a DOS pattern takes literally
//   kState        2 letters (a state code; "FD" the federal part)
//   kYear         2 digits (a tax year)
//   kYearDigit    1 digit (the tax year's last digit)
//   kProduct      2 letters (a product code)
//   kReturn       3 letters or digits, or "???" (every return of a group)
//   kWorkstation  empty or 1 or 2 letters or digits, not "TL"
// Letters are upper case, as the system keeps its codes.
enum class PatternValue : int16_t {
  kGroup,
  kState,
  kYear,
  kYearDigit,
  kProduct,
  kReturn,
  kWorkstation
};
bool ValidPatternValue(PatternValue kind, std::string_view value) noexcept;

// Status of a deletion refused because a value of its pattern is bad.
inline constexpr ProcStatus kBadPatternValue = -5;

// The names of a mask's bits, in the order they are deleted (W = WorkDir,
// L = LaserWorkDir, p product, g group, r return or "???"):
//   1  W AO g r .TMP/.PRE, W BD g r .TMP, W BW g r .TMP, W PL g r .TMP/.PRE,
//      W RD g r .TMP/.PRE, W SO g r .TMP/.PRE
//   2  W BC g _ ws .TMP, L SP g r .TMP/.PRE; r "???": L p EOV g, p ESM g, p ESP g
//   4  L SP g r .TMP/.PRE, W SO g r .TMP/.PRE, W AO g r .TMP/.PRE,
//      L PC g r .TMP/.LOG, L EF g r .TMP/.LOG; r not "???": L p EOV/ESM/ESP g
//   8  L p EFT g, L SV g r .BTV, L SV g r .PRE
//   16 W BC g _ ws .TMP, W BD g r .TMP
//   32 L p EOV g, L p ESM g, L p ESP g
std::vector<std::string> WorkFileSetNames(int16_t mask, std::string_view product,
                                          std::string_view group, std::string_view ret,
                                          std::string_view work_dir,
                                          std::string_view laser_work_dir,
                                          std::string_view workstation);

// Deletes the names of mask for product, group and return (WorkDir,
// LaserWorkDir and the workstation id of now): each name a directory
// search finds is deleted, a name with "???" deletes every match. The
// first file that cannot be deleted ends the set with its error (the
// caller's handler goes on after the call). A product, group, return or
// workstation id that ValidPatternValue refuses deletes nothing: -5.
[[nodiscard]] ProcStatus DeleteWorkFileSet(int16_t mask, std::string_view product,
                                           std::string_view group, std::string_view ret) noexcept;

// scope 1: the return in process (field 14) of the group in process
// (field 8); 2: every return of that group; 3: the returns of returns
// (3-character codes from element 1); when returns has no element above 0
// the list is read from the group's BC file first (a file that cannot be
// opened or read deletes nothing). Any other scope deletes nothing.
// NODEL set (not empty): nothing is deleted. The first error ends it.
[[nodiscard]] ProcStatus DeleteWorkFiles(int16_t scope, int16_t mask,
                                         std::vector<std::string>& returns) noexcept;

}  // namespace lib::data
