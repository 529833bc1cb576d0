// signon.h: the modules of TXSIGNON, the start-up and sign-on program, as
// they call one another: the main module TXSYOPSN (start-up, CleanUp and
// the hand-over to the menu program), the operator sign-on, the release
// check and installed-module options, and the sign-on's own help viewer
// and background. The operator configuration files are cfg_file.h and
// d0_file.h, the selections window signon_selections.h, the code lists on
// record-manager work files code_list_btrieve.h.
#pragma once

#include <cstdint>
#include <string>

namespace programs::signon {

// ---- the run (txsignon.cpp) ----
struct SignOnRun {
  std::string CommandLine;   // the command tail, as typed
  bool Interactive = true;   // the command line, right-trimmed, is shorter than 10
  bool ProductEW = false;    // field 18 is "EW" (an entity product)
  bool ProductFA = false;    // field 18 is "FA" (an entity product)
  std::string OperatorCode;  // the operator that signed on
};
extern SignOnRun Run;

// Reports a pending error, closes every file, then transfers control to
// the menu program (status 0; returns only when that failed) or ends the
// program with exit code 2.
void CleanUp(int16_t& status) noexcept;

// ---- the operator sign-on (operator_signon.cpp) ----
// 0 signed on; -1 refused, cancelled or failed; 1 or -1 from the release
// check; or the status of the module update. The workstation is marked in
// use afterwards, by RecordSignOn.
[[nodiscard]] int16_t OperatorSignOn() noexcept;
// Field 126 and field 21 become the operator code; field 21 with mode "W"
// writes the whole record to the workstation control file. Called once
// every check that can refuse the sign-on has passed.
void RecordSignOn() noexcept;
// The checks of a command line (operator code, drive and group, TIN,
// menu option); one error box per invalid part. 0 or -1.
[[nodiscard]] int16_t CheckCommandLine(const std::string& command_line) noexcept;

// ---- access password and operator (oper_initials.cpp) ----
[[nodiscard]] int16_t GetOperInitials(std::string& operator_code) noexcept;
[[nodiscard]] int16_t ValidateOperPassword(int16_t& dc_file) noexcept;
// Registers the program's form hooks.
void InstallFormHooks() noexcept;

// ---- release check and installed modules (releases.cpp) ----
[[nodiscard]] int16_t SetTLCustOpts() noexcept;
void SetInstalledProducts() noexcept;
[[nodiscard]] int16_t CheckReleases() noexcept;

// ---- help viewer and background (signon_help.cpp) ----
void SignOnShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept;
void FillBackground() noexcept;

}  // namespace programs::signon
