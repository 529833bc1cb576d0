// trace.cpp: the trace block, ModuleErr, the last-error record, the
// message-line hook and the error and entry traces every procedure uses.
// What the message line looks like is lib/ui's (it installs the hook);
// the trace level itself is set by program_start.cpp.

#include "lib/system/trace.h"

#include <string>

#include "lib/system/text_helpers.h"

namespace lib::system {

TraceBlockRecord TraceBlock;
int16_t ModuleErr = 0;
LastErrorRecord LastErrorBlock;

namespace {

MessageHook message_hook = nullptr;
int16_t stack_reserve_bytes = 4096;

// Line and error numbers are 16-bit in the trace block; a larger value
// keeps its low 16 bits, as the run time's integer store did.
int16_t low16(int value) noexcept {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(value)));
}

// Records the error in the trace block and shows the error trace:
// "Error Trace, proc:" + name + STR$(line) + STR$(err).
ProcStatus record_error(int err, int line, std::string_view trace_name) noexcept {
  const int16_t status = low16(err);
  TraceBlock.LastErr = status;
  TraceBlock.LastErl = low16(line);
  try {
    TraceBlock.ErrProcName = std::string(trace_name);
    if (TraceBlock.TraceLevel >= kTraceLevelErrors) {
      SystemMessage("Error Trace, proc:" + std::string(trace_name) + NumText(TraceBlock.LastErl) +
                    NumText(status));
    }
  } catch (...) {
    // Out of memory while tracing: the numbers above are kept all the same.
  }
  return status;
}

void entry_trace(const std::string& name) noexcept {
  try {
    SystemMessage("Proc Trace:" + name + " Unused stack=" + NumText(StackUnused()));
  } catch (...) {
  }
}

}  // namespace

void SetMessageHook(MessageHook hook) noexcept {
  message_hook = hook;
}

void SystemMessage(std::string_view text) noexcept {
  if (message_hook != nullptr) message_hook(text);
}

ProcStatus TraceError(int err, int line, std::string_view trace_name) noexcept {
  return record_error(err, line, trace_name);
}

ProcStatus ModuleError(int err, int line, std::string_view module_name) noexcept {
  ModuleErr = low16(err);
  if (module_name.empty()) {
    // Copy first: record_error rewrites the block's strings.
    std::string name;
    try {
      name = TraceBlock.ModuleName;
    } catch (...) {
    }
    return record_error(err, line, name);
  }
  return record_error(err, line, module_name);
}

void ProcTrace() noexcept {
  entry_trace(TraceBlock.ProcTraceName);
}

void ModuleTrace() noexcept {
  entry_trace(TraceBlock.ModuleName);
}

int16_t StackUnused() noexcept {
  return stack_reserve_bytes;
}

void ReserveStack(int16_t bytes) noexcept {
  stack_reserve_bytes = bytes;
}

}  // namespace lib::system
