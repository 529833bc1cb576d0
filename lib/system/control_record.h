// control_record.h: the system-control record (300 fields of 10
// characters), the workstation's control file, the field accessors, the
// directory builders, and the cache of another control file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/system/status.h"

namespace lib::system {

// True for a workstation id that programs take (upper case): empty (a
// single workstation), or 1 or 2 characters A-Z / 0-9, and not "TL".
// tools/mkinstall holds its ids to the same rule.
bool ValidWorkstationId(std::string_view id) noexcept;
// The workstation id: the setting WSID upper-cased, when ValidWorkstationId
// takes it (unset counts as empty); "" otherwise, so an unchecked text
// never reaches a file name, a search pattern or a command.
std::string WorkstationId();
// Checks WSID: 0, or 1 after a clear message on stderr when
// ValidWorkstationId refuses it.
[[nodiscard]] int CheckWorkstationId() noexcept;
// text with control bytes and non-ASCII shown as "?", for messages on
// stderr that quote a setting.
std::string PrintableText(std::string_view text);

// ---- the workstation's record (in ChainCommon.SysCtlRecord)
// Field numbers are 1 to 300; each field is 10 characters. The table of
// the fields the system uses (number, position, length, meaning) is beside
// the record's layout in control_record.cpp.
//
// Loads the record, once per run unless the shared block already holds it
// (ChainCommon.SysCtlFileNo not 0): the first "??FDSC" + WorkstationId()
// in the current directory, whatever its product. No such file is not an
// error: the record stays 3000 NULs, unloaded, and the next access
// searches again. A file that is found but cannot be read whole (short,
// locked, unreadable) or a failed allocation ends the program through
// SysCtlFatal: no program runs on a damaged record.
void LoadSysCtl() noexcept;
// Field n with its trailing blanks removed (trailing NULs stay: a field
// of a record never loaded reads as ten NULs, numeric value 0); "" for n
// outside 1 to 300. Loads the record first (LoadSysCtl), so it can end
// the program the same way.
std::string GetSysField(int16_t n) noexcept;
// Sets field n in memory: value cut or blank-padded to 10 characters; n
// outside 1 to 300 changes no field. Mode "W" (any case) then also writes
// the whole record over its file in one atomic step (WriteSysCtlFile), when
// it was loaded from one; a record never loaded is never written. Any
// other mode changes memory only, and the change travels to the next
// program in the shared block. A failed write ends the program through
// SysCtlFatal.
void PutSysField(int16_t n, std::string_view value, std::string_view mode) noexcept;
// Writes a 3000-byte record over the control file name in one atomic step
// (a missing file is created). Bytes the file holds past its record stay
// as they were. A DOS error number, 0 when written.
[[nodiscard]] int WriteSysCtlFile(std::string_view name, std::string_view record) noexcept;

// ---- directory builders: DOS paths ending in "\" joined from a drive field
// and two directory fields of the record. They only join texts (they are
// called many times per screen); SystemDir, WorkDir, DirFromFields,
// CommonDir and ProductTitle give "" when no record is loaded. A failed
// allocation ends the program through SysCtlFatal, never a shortened or
// empty name.
// System directory: field 52 ":\" 50 51 (product "UT" puts a "\" between
// the parts).
std::string SystemDir() noexcept;
// Work directory: drive "WK" (first character), else field 61; fields 59,
// 60 (the first part only on the system drive, field 52).
std::string WorkDir() noexcept;
// Group data directory: drive field 55, fields 53, 54, the same rule.
std::string GroupDataDir() noexcept;
// Laser work-file directory: drive "SP", else field 74; fields 72, 73.
std::string LaserWorkDir() noexcept;
// Laser-forms directory: 67 ":\" 65 66.
std::string LaserFormsDir() noexcept;
// Prior year's system directory: 70 ":\" 68 69.
std::string PriorYearDir() noexcept;
// The common software's directory: 89 ":\" 87 88 when CommonInOwnDir,
// else SystemDir.
std::string CommonDir() noexcept;
// Common laser-forms directory: 83 ":\" 81 82.
std::string CommonFormsDir() noexcept;
// "TMP", else "TEMP" (with a "\" added); WorkDir when both are empty or
// the value is longer than 17 characters.
std::string TempDir() noexcept;
// The triple at fields n, n+1, n+2 with the work-directory rule; the drive
// used (argument, else "WK", else field n+2) goes back into drive.
std::string DirFromFields(std::string& drive, int16_t n) noexcept;
// Fields 151 to 154 joined, trailing blanks removed; "" unloaded.
std::string ProductTitle() noexcept;
// -1 when the first stored character of field 139 is not a blank (the
// common software has its own directory), 0 otherwise.
int16_t CommonInOwnDir() noexcept;  // -1 true, 0 false
// Field 18, the product code.
std::string ProductCode() noexcept;

// ---- another control file (the product's master "TL", the common
// software's master): dir + prod + "FDSC" + ws, cached, one at a time.
// Errors go to the module's handler ("TXSYOTHR") and are not returned: a
// field of a file that cannot be read reads as blanks, and a record that
// could not be read whole is never written back.
void LoadOtherSysCtl(std::string_view dir, std::string_view prod, std::string_view ws) noexcept;
void LoadOtherSysCtl(std::string_view dir, std::string_view prod, std::string_view ws) noexcept;
// Field n of that file, trailing blanks removed (loads it when another
// file is cached).
std::string GetOtherSysField(std::string_view dir, std::string_view prod, std::string_view ws,
                             int16_t n) noexcept;
// Writes field n into the file as it stands now, under the file's update
// lock (another workstation's fields written meanwhile stay); a missing
// file is created from the cached record.
void PutOtherSysField(std::string_view dir, std::string_view prod, std::string_view ws, int16_t n,
                      std::string_view value) noexcept;
// Sets several fields of that record as PutOtherSysField sets one: each
// field goes into the file as it stands, those that differ from it in one
// replace under the file's update lock; a file that already holds every
// value is not written. A missing file is created whole.
void PutOtherSysFields(std::string_view dir, std::string_view prod, std::string_view ws,
                       const std::vector<std::pair<int16_t, std::string>>& fields) noexcept;

// The fatal control-file screen: two beeps, from row 2 "PROGRAM EXCEPTION
// OCCURED IN TXSYSCIO", "ERROR PROCESSING SYSTEM CONTROL " + SysCtlName +
// "/" + file number, error and line in print zones, "Press any Key to
// Exit"; a key, and the end of the program with exit code 1. The screen
// cells are used when the screen can be started, and the lines also go to
// stderr. No wait in a run without an operator (field 98 holds a run id)
// or without a terminal (headless with no key left, or stdin not a tty).
[[noreturn]] void SysCtlFatal(int err, int line) noexcept;
// The display-type program's variant of that screen: one beep, no
// "PROGRAM EXCEPTION" line.
void SetSysCtlFatalBrief(bool brief) noexcept;

}  // namespace lib::system
