// dc_writer.h: the writers of the DC file (module "TXDBDCOT"): the two
// site passwords, the installed states and the installed modules, and the
// two procedures that add or update one state or module. Only the set-up
// program writes the file, through a file number that OpenCloseDCFile
// (dc_file.h) opened for writing; mkinstall builds the installation's DC
// file from the same image builders, so there is one layout and one writer.
//
// Every write replaces the whole file: the new image goes to a file beside
// it, which is renamed over it (platform::dos::update_contents), so a
// reader or a crash never meets half a list. The file keeps its number and
// is left readable and writable by its owner and group only: it holds the
// passwords, in plain text, as every program of the suite reads them.
// Nothing here traces or shows the passwords.
//
// Lists are parallel arrays with elements from 1 (element 0 unused), as the
// readers hand them out. An entry is empty when its code, with trailing
// blanks and NULs removed, is empty; empty entries are not written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

inline constexpr ProcStatus kDCTooManyStates = -1;  // AddDCState: a 61st state

// ---- the image builders (no file) ----

// Bytes 1-6: the operator password, trailing blanks removed, blank-padded
// to 6, then from the fourth character on the supervisor password as many
// characters as it has (at most 3 fit): two passwords of up to three
// characters stand in 1-3 and 4-6.
std::string DCPasswordBytes(std::string_view operatorPassword, std::string_view supervisorPassword);

// Sorts codes and names together in place: passes until none exchanges;
// a pass exchanges entries i and i + 1 when code i is greater than code
// i + 1 (bytes of the whole texts) and code i + 1 is not blank, so a blank
// entry never moves and the entries on its two sides sort only among
// themselves. names is grown to the size of codes.
void SortDCStates(std::vector<std::string>& codes, std::vector<std::string>& names);

// Bytes 7-1326 from the (sorted) arrays: the non-empty entries packed from
// slot 1, code cut to 2 and name to 20 characters, blanks behind the last.
// 0, or 5 (illegal function call) at the 61st non-empty entry.
[[nodiscard]] ProcStatus DCStateBlock(const std::vector<std::string>& codes,
                                      const std::vector<std::string>& names, std::string& block);

// The module list from byte 1327: one 39-byte entry (code cut or padded to
// 4, description to 35) per non-empty entry, in array order.
std::string DCModuleBlock(const std::vector<std::string>& codes,
                          const std::vector<std::string>& descriptions);

// ---- the writers ----
// Each returns 0 or the run-time error of the failing step (52 a file not
// open, 70 a file not open for writing, 61 disk full), after the error
// trace at TraceLevel 1000 and above; the file is then as it was.

// Writes bytes 1-6 (DCPasswordBytes).
[[nodiscard]] ProcStatus PutDCPasswords(int16_t fileNo, std::string_view operatorPassword,
                                        std::string_view supervisorPassword) noexcept;

// Sorts the arrays in place (SortDCStates) and writes bytes 7-1326; 5 and
// nothing written when more than 60 entries are not empty.
[[nodiscard]] ProcStatus PutDCStateList(int16_t fileNo, std::vector<std::string>& codes,
                                        std::vector<std::string>& names) noexcept;

// Writes the module list from byte 1327 and ends the file behind its last
// entry (after byte 1326 when there is none, or when the arrays hold no
// element 1). At TraceLevel 2000 and above the list is shown on the
// message line. fileNo is the number the file is open under afterwards
// (this writer keeps it).
[[nodiscard]] ProcStatus PutDCModuleList(int16_t& fileNo, const std::vector<std::string>& codes,
                                         const std::vector<std::string>& descriptions) noexcept;

// The installed state of that code (exact comparison with the stored two
// characters) gets the name, or the state is added; -1 and nothing written
// when the list would then hold more than 60 states. A read error of the
// state list comes back as it is.
[[nodiscard]] ProcStatus AddDCState(int16_t fileNo, std::string_view code,
                                    std::string_view name) noexcept;

// The installed module of that code, or the first entry whose code is
// blank, takes the code and description; otherwise the module is added.
// A read error of the module list comes back as it is.
[[nodiscard]] ProcStatus AddDCModule(int16_t fileNo, std::string_view code,
                                     std::string_view description) noexcept;

}  // namespace lib::data
