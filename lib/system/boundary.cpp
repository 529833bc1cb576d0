// boundary.cpp: the exception boundary's one answer (boundary.h).
#include "lib/system/boundary.h"

#include "lib/system/trace.h"

namespace lib::system {

ProcStatus CaughtError(int line, std::string_view trace_name) noexcept {
  return TraceError(kOutOfMemory, line, trace_name);
}

ProcStatus CaughtModuleError(int line, std::string_view module_name) noexcept {
  return ModuleError(kOutOfMemory, line, module_name);
}

}  // namespace lib::system
