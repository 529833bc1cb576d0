// fake_txutil.cpp: the utilities program of the road-of-a-day tests, until
// the real one is built: it takes over the shared block, notes the
// function number of field 198 and the program to return to in the menu's
// journal (TXMENUJOURNAL), and transfers control back at once.
#include <cstdio>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/program_start.h"
#include "platform/dos/dos.h"

int main() {
  namespace sys = lib::system;
  if (sys::StartProgram("TXULVERS", 5120) != 0) return 1;
  const std::string path = platform::dos::getenv_text("TXMENUJOURNAL");
  if (FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "utility function %s return %s\n", sys::GetSysField(198).c_str(),
                 sys::ChainCommon.ReturnProgram.c_str());
    std::fclose(f);
  }
  const sys::ProcStatus rc = sys::TransferControl(sys::ChainCommon.ReturnProgram);
  std::fprintf(stderr, "fake TXUTIL: cannot return (%d)\n", rc);
  return 1;
}
