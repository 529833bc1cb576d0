// boundary.h: the one exception boundary of the system's procedures, and
// the guard that puts back what a procedure changed on every way out.
//
// Every public procedure is noexcept and answers a status; no exception
// crosses it. What can throw inside one is a failed allocation (the run
// time's "Out of memory", status 7). A procedure that answers a status
// ends its try block with
//   } catch (...) {
//     return CaughtError(__LINE__, kTraceName);
//   }
// (CaughtModuleError through a module's handler). What the procedure
// changed for the time of its run (the current drive, an open window, a
// setting) is put back by a ScopeExit declared right after the change, so
// the catch path restores it as every return does.
#pragma once

#include <string_view>
#include <utility>

#include "lib/system/status.h"

namespace lib::system {

// The exception being handled, as the procedure's status: 7 (kOutOfMemory),
// recorded by the procedure's error handler (TraceError) under its trace
// name and line. Call it only inside a catch block.
ProcStatus CaughtError(int line, std::string_view trace_name) noexcept;
// As CaughtError, through the module's handler (ModuleError, which also
// sets ModuleErr).
ProcStatus CaughtModuleError(int line, std::string_view module_name) noexcept;

// Runs a clean-up when the scope is left, however it is left. The clean-up
// must not throw (it runs while an exception may be on its way to the
// boundary). Dismiss() when the change was made permanent.
template <class CleanUp>
class ScopeExit {
 public:
  explicit ScopeExit(CleanUp clean_up) noexcept : clean_up_(std::move(clean_up)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() {
    if (armed_) clean_up_();
  }
  void Dismiss() noexcept { armed_ = false; }

 private:
  CleanUp clean_up_;
  bool armed_ = true;
};

}  // namespace lib::system
