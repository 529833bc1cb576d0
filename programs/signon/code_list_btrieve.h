// code_list_btrieve.h: the sign-on program's code-list engine ("TXUISCLB"),
// which keeps its work files in the record manager instead of plain DOS
// files, and the record manager's stat call ("TXBTSTAT"). It works on the
// library's block, tables, items and window (lib/ui/code_list.h) and is
// installed behind lib::ui::SetCodeList, so the selection list uses it
// unchanged; it adds a list kept sorted by code (op 3), finding an item by
// its code (op 16) and deleting one (op 18).
//
// Work file: TempDir + "WKSEL" + the list number's last digit + the
// workstation id + ".BTV", records of 102 bytes, each one CodeListItem
// whose Element holds the item's number in the order of arrival. Key 0,
// unique:
//   LIST                 KEY 0                                  InOrder
//   by arrival (ops 1-2) Element: offset 12, 2 bytes, integer   1
//   sorted (op 3)        Code + Element: offset 0, 14 bytes,    0
//                        string, modifiable
// For a sorted list the element number the operations take and give is
// the item's position in code order, not its Element.
#pragma once

#include <cstdint>
#include <string>

#include "lib/system/status.h"

namespace programs::signon {

using lib::system::ProcStatus;

inline constexpr int kStatBytes = 80;

// SetCodeList (op, code, mark, desc, n, table): the library's operations
// 1-18 on record-manager work files. Results as the library's, with 19000
// + the record manager's status for a failed file access; every status
// but 0 and -2 is reported on the program-exception screen.
[[nodiscard]] ProcStatus SetCodeList(int16_t op, std::string& code, std::string& mark,
                                     std::string& desc, int16_t& n, int16_t& table) noexcept;
// Fills the window of a list whose work file is open from element first;
// for any other list only makes the window its own. 19004 and 19009 count
// as success; another failure is shown in an error box and returned.
[[nodiscard]] ProcStatus LoadCodeList(int16_t first, int16_t table) noexcept;
// Creates (replacing any file of the name) and opens the work file of
// table: op 3 keyed by code + element, otherwise by element. 0 and State
// 2, or the failing status.
[[nodiscard]] ProcStatus CreateCLFile(int16_t op, int16_t table) noexcept;
// The record manager's stat of the open file file_no into buffer (80
// bytes). The status of the call.
[[nodiscard]] ProcStatus BtrieveStat(int16_t file_no, std::string& buffer) noexcept;

// Puts this engine behind lib::ui::SetCodeList and lib::ui::LoadCodeList.
void InstallCodeListEngine() noexcept;

}  // namespace programs::signon
