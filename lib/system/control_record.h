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

void LoadSysCtl() noexcept;
std::string GetSysField(int16_t n) noexcept;
void PutSysField(int16_t n, std::string_view value, std::string_view mode) noexcept;
// Writes a 3000-byte record over the control file name in one atomic step
// (a missing file is created). Bytes the file holds past its record stay
// as they were. A DOS error number, 0 when written.
[[nodiscard]] int WriteSysCtlFile(std::string_view name, std::string_view record) noexcept;

std::string SystemDir() noexcept;
std::string WorkDir() noexcept;
std::string GroupDataDir() noexcept;
std::string LaserWorkDir() noexcept;
std::string LaserFormsDir() noexcept;
std::string PriorYearDir() noexcept;
std::string CommonDir() noexcept;
std::string CommonFormsDir() noexcept;
std::string TempDir() noexcept;
std::string DirFromFields(std::string& drive, int16_t n) noexcept;
std::string ProductTitle() noexcept;
int16_t CommonInOwnDir() noexcept;  // -1 true, 0 false
// Field 18, the product code.
std::string ProductCode() noexcept;

void LoadOtherSysCtl(std::string_view dir, std::string_view prod, std::string_view ws) noexcept;
std::string GetOtherSysField(std::string_view dir, std::string_view prod, std::string_view ws,
                             int16_t n) noexcept;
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
