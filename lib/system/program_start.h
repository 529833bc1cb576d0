// program_start.h: what every main program of the system does when it
// starts: take over the shared block, check the workstation id, name the
// main module, set the trace level, reserve its stack.
#pragma once

#include <string_view>

#include "lib/system/status.h"

namespace lib::system {

// The settings every program of the system checks before it does
// anything: the drive map (TXDRIVES, each drive's host folder, TXCURDIR)
// and the workstation id (WSID). Returns 0, or 1 after a message on stderr
// that names the wrong setting: the caller then ends with exit code 1.
// The small programs call it alone; StartProgram calls it too. It also
// lets the DOS layer ask the record manager about a record-manager file's
// journal (platform::btrieve::attach_to_dos).
[[nodiscard]] int CheckStartSettings() noexcept;

// Steps 1 to 4 of the start of a main program. Returns 0, or 1 after a
// clear message on stderr (bad WSID, damaged shared block, bad drive map):
// the caller then ends with exit code 1.
[[nodiscard]] int StartProgram(std::string_view module_name, int stack_bytes) noexcept;

// TraceLevel from TESTFLAG, else from field 12 (loads the record unless the
// shared block holds it).
void SetTraceLevelFromEnvironment() noexcept;

}  // namespace lib::system
