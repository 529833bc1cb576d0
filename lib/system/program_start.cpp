// program_start.cpp: what every main program of the system does first:
// take over the shared block, read the drive map, check the workstation
// id, name its main module, set the trace level, reserve its stack. The
// screen is started afterwards by the program (lib/ui).

#include "lib/system/program_start.h"

#include <cstdio>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace lib::system {

// TESTFLAG's leading number, rounded; when that is 0, field 12's. Reading
// field 12 is the program's first field access, which loads the record
// unless the shared block already holds it.
void SetTraceLevelFromEnvironment() noexcept {
  try {
    int16_t level = NumericValue16(platform::dos::getenv_text("TESTFLAG"));
    if (level == 0) level = NumericValue16(GetSysField(12));
    TraceBlock.TraceLevel = level;
  } catch (...) {
    TraceBlock.TraceLevel = 0;
  }
}

int CheckStartSettings() noexcept {
  try {
    platform::btrieve::attach_to_dos();
    std::string problem;
    const int rc = platform::dos::init_from_environment(problem);
    if (rc != 0) {
      std::fprintf(stderr,
                   "The drive map cannot be used (error %d): %s. Check the installation's "
                   "settings.\n",
                   rc, PrintableText(problem).c_str());
      return 1;
    }
    return CheckWorkstationId();
  } catch (...) {
    return 1;
  }
}

int StartProgram(std::string_view module_name, int stack_bytes) noexcept {
  if (ReceiveChainCommon() != 0) return 1;
  if (CheckStartSettings() != 0) return 1;
  try {
    TraceBlock.ModuleName = std::string(module_name);
  } catch (...) {
    return 1;
  }
  SetTraceLevelFromEnvironment();
  ReserveStack(static_cast<int16_t>(stack_bytes > 32767 ? 32767 : stack_bytes));
  return 0;
}

}  // namespace lib::system
