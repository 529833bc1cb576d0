// trace.h: the trace block, ModuleErr, the local error-handler convention,
// the entry traces and the message-line hook through which the system's
// traces reach the screen. lib/ui installs the hook when the screen starts;
// until then messages go nowhere (tests may install their own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::system {

struct TraceBlockRecord {
  int16_t TraceLevel = 0;
  int16_t TraceCode = 0;
  std::string ProcTraceName;
  int16_t TraceProc = 0;
  std::string ModuleName;
  int16_t LastErr = 0;
  int16_t LastErl = 0;
  std::string ErrProcName;
};
extern TraceBlockRecord TraceBlock;

// Trace levels (TraceBlock.TraceLevel) that switch diagnostics on. A level
// other than 0 and 1 whose last digit is not 0 also sends every message
// line to the test trace (its mode is that digit).
inline constexpr int16_t kTraceLevelErrors = 1000;    // error and entry traces, "Stack Unused:"
inline constexpr int16_t kTraceLevelDosFiles = 1500;  // every DOS file open and close
inline constexpr int16_t kTraceLevelDcDump = 2000;    // module list of the DC file writer
inline constexpr int16_t kTraceLevelBtrieve = 19000;  // every record-manager call
extern int16_t ModuleErr;

// The record of the last file failures (and the field editor's transfer
// text), read by the program-exception screen.
struct LastErrorRecord {
  int16_t LastBtrieveError = 0;
  std::string LastBtrieveFile;
  int16_t LastDOSError = 0;
  std::string LastDOSFile;
  std::string FieldTransfer;
};
extern LastErrorRecord LastErrorBlock;

// The message line. ShowMessage of lib/ui installs itself here; the system
// calls SystemMessage for its traces.
using MessageHook = void (*)(std::string_view text);
void SetMessageHook(MessageHook hook) noexcept;
void SystemMessage(std::string_view text) noexcept;

// A procedure's local error handler: records err, line and trace_name in
// the trace block, shows "Error Trace, proc:" + trace_name + " line" +
// " err" on the message line at trace level 1000 or more, and returns err
// so the caller can make it the procedure's result:
//   if (rc != 0) result = TraceError(rc, __LINE__, "TXSETATR(SetRAttrs)");
ProcStatus TraceError(int err, int line, std::string_view trace_name) noexcept;

// A module-level handler: as TraceError, and also sets ModuleErr; the
// trace name is the module's (TraceBlock.ModuleName when empty).
ProcStatus ModuleError(int err, int line, std::string_view module_name = {}) noexcept;

// Entry traces: "Proc Trace:" + ProcTraceName (ModuleName) + " Unused
// stack=" + the never-used stack bytes.
void ProcTrace() noexcept;
void ModuleTrace() noexcept;

// The never-used part of the program's reserved stack. The system's own
// calls run on the host stack, never on this reserve, so the figure is the
// reserve itself: a constant for the run, and the entry traces never find
// it low (they never beep or raise the trace level).
int16_t StackUnused() noexcept;
// Sets the reserve of this run (StartProgram: 5120 or 4096 bytes). Before
// any call it is 4096.
void ReserveStack(int16_t bytes) noexcept;

}  // namespace lib::system
