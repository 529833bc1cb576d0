// utilities.h: the utilities program's functions and the pieces its
// screens share. Function numbers: 401 delete work files, 406 installed
// module versions, 408 remove the prior year's system, 409 delete laser
// forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace programs::utilities {

using lib::system::ProcStatus;

// ---- delete work files (module "TXULDELW")
[[nodiscard]] ProcStatus RunDeleteWorkfiles() noexcept;
void WorkfileOptionsFieldEnd(const std::string& screen, int16_t& key, int16_t& field,
                             int16_t& exit) noexcept;
// The options form: 0 accepted, -1 Esc; each flag -1 chosen, 0 not.
[[nodiscard]] ProcStatus WorkfileOptionsForm(int16_t& calc, int16_t& saved, int16_t& system,
                                             int16_t& consolidation) noexcept;
// The options, then the group choice: drive and groups (from element 1).
[[nodiscard]] ProcStatus GetWorkfileOptions(std::string& drive, std::vector<std::string>& groups,
                                            int16_t& calc, int16_t& saved, int16_t& system,
                                            int16_t& consolidation) noexcept;
// 1 when the workstation's consolidation list is gone (or never was), 0
// when another workstation has it open or it could not be deleted.
[[nodiscard]] int16_t DeleteConsolidationList() noexcept;

// ---- the group screen and the calculation-lock check, over the library's
// Select Group screen and BE file (group_screen.cpp)
// SelectGroup's result: a code-list table above 0, -1 Esc, -3 typed.
[[nodiscard]] ProcStatus ChooseGroups(std::string& drive, std::string& group,
                                      int16_t mode) noexcept;
// The warning text for group g on a network drive, "" when its BE file
// shows no active calculation lock.
std::string CalcLockWarning(const std::string& group) noexcept;

// ---- delete laser forms (module "TXULDELL")
[[nodiscard]] ProcStatus RunDeleteLaserForms() noexcept;
void LaserFormOptionsFieldEnd(const std::string& screen, int16_t& key, int16_t& field,
                              int16_t& exit) noexcept;
void LaserFormOptionsForm(int16_t& interview, int16_t& laser, int16_t& common,
                          int16_t& table) noexcept;
// The product's name in the options form ("Individual Tax", ...).
std::string LaserProductName(const std::string& product);

// ---- remove the prior year's system (module "TXULDELY")
[[nodiscard]] ProcStatus RemovePriorYear() noexcept;
[[nodiscard]] int16_t ConfirmRemovePriorYear(char drive) noexcept;
[[nodiscard]] ProcStatus RemoveDir(const std::string& dir) noexcept;
[[nodiscard]] ProcStatus KillFile(const std::string& file) noexcept;
// Whether prior (without its final "\") may be removed: the form
// d:\RRRRRR\ppPGyy with pp the product and yy a year before this one, and
// neither it nor a directory built from it is, or holds, this year's
// system, common, work or data directory (as host folders, whatever drive
// letter or link leads to them), nor is a symbolic link or reached
// through one. "" when it may, else the reason.
std::string PriorYearRefusal(const std::string& prior) noexcept;

// Whether a directory may have forms deleted from it: an existing
// directory that is not a drive's root.
bool IsFormsDirectory(const std::string& dir) noexcept;

// ---- shared by the deletions
// Whether a search for pattern finds any (normal) file.
bool AnyFile(const std::string& pattern) noexcept;

// F1 on a form of this program: the topic's help from the product help
// file. Any other key is left alone.
void HelpOnF1(int16_t key, const std::string& topic) noexcept;

}  // namespace programs::utilities
