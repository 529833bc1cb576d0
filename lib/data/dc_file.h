// dc_file.h: the readers of the DC file, the installation's description
// of itself: the two site passwords, the installed states and the
// installed program modules. The set-up program writes it; the pick list
// of installed states (GetDCInstStates) is a screen and lives in lib/ui.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

inline constexpr int kDCStateSlots = 60;
inline constexpr int kDCPasswordBytes = 3;
inline constexpr int kDCModuleListAt = 1326;  // bytes before the module list
inline constexpr int kDCModuleEntryBytes = 39;

// OpenCloseDCFile modes.
inline constexpr int16_t kDCReadOnly = 0;   // deny none (also any mode not 1-3)
inline constexpr int16_t kDCReadWrite = 1;  // deny none
inline constexpr int16_t kDCWriter = 2;     // read/write, deny write
inline constexpr int16_t kDCClose = 3;

// The DC file's default name: SystemDir + product code + "FDDC" + field 7.
std::string DCFileName() noexcept;

// Mode 3 closes fileNo. Any other mode opens the DC file (name; empty
// name: the default, written back) through the registry of open DOS files;
// the file must exist. Returns the registry's status (53 a missing file);
// fileNo receives the number.
[[nodiscard]] ProcStatus OpenCloseDCFile(int16_t& fileNo, std::string& name, int16_t mode) noexcept;

// Bytes 1-3 and 4-6, right-trimmed. 0, or a run-time error (52 bad file
// number, 62 a file shorter than 6 bytes). The passwords are never traced.
[[nodiscard]] ProcStatus GetDCPasswords(int16_t fileNo, std::string& operatorPassword,
                                        std::string& supervisorPassword) noexcept;

// The installed states sorted by code, from element 1: codes of 2
// characters, names of 20 as stored; withFederal 1 adds "FD"/"FEDERAL"
// among them. Element 0 is empty. -1 (and the one empty element) when no
// slot is used and withFederal is 0; 5 when withFederal is not 0 or 1;
// else 0 or a run-time error.
[[nodiscard]] ProcStatus GetDCStateList(int16_t fileNo, int16_t withFederal,
                                        std::vector<std::string>& codes,
                                        std::vector<std::string>& names) noexcept;

// The module list in file order, from element 1: codes of 4 characters,
// descriptions of 35, as stored. -1 and the one empty element when the
// file holds no whole entry; else 0 or a run-time error.
[[nodiscard]] ProcStatus GetDCModuleList(int16_t fileNo, std::vector<std::string>& codes,
                                         std::vector<std::string>& descriptions) noexcept;

}  // namespace lib::data
