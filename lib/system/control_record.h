// control_record.h: the system-control record (300 fields of 10
// characters), the workstation's control file, the field accessors, the
// directory builders, and the cache of another control file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::system {

// The workstation id: the setting WSID, checked at program start (1 or 2
// characters A-Z / 0-9, upper-cased).
std::string WorkstationId();
// Checks WSID: 0, or 1 after a clear message on stderr when it is not 1
// or 2 letters or digits.
[[nodiscard]] int CheckWorkstationId() noexcept;

void LoadSysCtl() noexcept;
std::string GetSysField(int16_t n) noexcept;
void PutSysField(int16_t n, std::string_view value, std::string_view mode) noexcept;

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
void PutOtherSysField(std::string_view dir, std::string_view prod, std::string_view ws,
                      int16_t n, std::string_view value) noexcept;

// The fatal control-file screen: two beeps, the exception lines, "Press
// any Key to Exit", a key, and the end of the program (exit code 1; no
// wait without an operator or a terminal).
[[noreturn]] void SysCtlFatal(int err, int line) noexcept;

}  // namespace lib::system
