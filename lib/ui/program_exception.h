// program_exception.h: the system's last line of error reporting: the
// program-exception screen with its other-information panel, the
// open-files screen, the hidden keys, and the exception log of a run
// without an operator (field 98). The test trace is test_trace.h; both
// share the command shell and the private log files declared here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::ui {

// Reports a failure the caller cannot handle: two beeps and the exception
// screen. In a run without an operator (field 98 holds a run id) six
// lines are appended to CommonDir + "WK" + run id + "__.TMP", character 5
// of field 98 becomes "1" and the record is written, and the call returns
// at once. Otherwise the help for the status is shown and the keys are
// read until Enter: F1 help again, Esc redraws, and the hidden keys Alt-H
// (open files), Alt-S (command shell) and Alt-Q (leave_program). Never
// fails: a log that cannot be written or missing help is passed over.
void ProgramException(std::string_view message, int16_t status, std::string_view module) noexcept;
// Draws the exception screen (rows 2 to 22, and the key text on the
// last row).
void ShowExceptionScreen(std::string_view message, int16_t status,
                         std::string_view module) noexcept;
// Draws the six-row "Other Information" panel from row.
void ShowOtherInfo(int16_t row) noexcept;
// Draws the open DOS and record-manager files over rows 2 to 22; the
// caller redraws afterwards.
void ShowOpenFiles() noexcept;

// The help viewer of the exception screen: ShowHelp (help.h) unless a
// program installs its own (the sign-on program does); nullptr puts
// ShowHelp back. A viewer reports "no help shown" by leaving a status in
// field.
using ExceptionHelpViewer = void (*)(std::string& topic, int16_t& field,
                                     std::string& help_file) noexcept;
void SetExceptionHelp(ExceptionHelpViewer viewer) noexcept;

// ---- shared by the exception screen and the test trace ----

// The run time's free-memory figures shown by the diagnostics, in the
// order of the panel's label "Far/Str/CM/DG/Stk/EMS": free host memory
// in kilobytes, then string space, common and data group (areas this
// run time does not limit: 0), the never-used stack reserve in bytes,
// and free expanded memory in kilobytes.
using MemoryFigures = std::array<long, 6>;

// What the diagnostics take from the host, replaceable by tests.
struct DiagnosticsHost {
  MemoryFigures (*memory_figures)() noexcept = nullptr;
  // The date and time of a log line, "mm-dd-yyyy hh:mm:ss".
  std::string (*date_time)() noexcept = nullptr;
  // Starts the command shell and waits for it: 0, or an error number.
  int (*run_shell)() noexcept = nullptr;
};
extern DiagnosticsHost diagnostics_host;

// Whether the diagnostics may open a command shell: only when the setting
// TXALLOWSHELL is "1", there is an operator (field 98 holds no run id)
// and the screen is a terminal (not headless, stdin a terminal).
bool shell_allowed() noexcept;
// Runs the command shell ($SHELL when it is an absolute path, else
// /bin/sh, with no arguments) and waits for it, the terminal given back
// around it. Refused (one beep, 70) when shell_allowed() says no.
lib::system::ProcStatus command_shell() noexcept;

// Alt-Q and the test trace's "Q": transfers control back to
// ReturnProgram; when that is empty or fails, closes every file and ends
// the program with exit code 1 (it ended on an error).
[[noreturn]] void leave_program() noexcept;

// Opens a log that holds taxpayer data for appending through
// OpenCloseDOSFile (mode 8 with the DOS layer's private bit): a missing
// file is created with mode 0600, and a symbolic link or anything but a
// plain file is refused (70) rather than followed. Returns 0 with file_no,
// or an error number.
[[nodiscard]] lib::system::ProcStatus open_private_log(std::string& name,
                                                       int16_t& file_no) noexcept;

}  // namespace lib::ui
