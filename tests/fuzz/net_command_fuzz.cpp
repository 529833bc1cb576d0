// net_command_fuzz.cpp: a network print command line as a printer slot or
// "TXFDNTSP" may hold it, parsed and then emulated with every queue sent
// to the null target. A command is either refused with a message or
// understood with a port of LPT1 to LPT3; nothing is ever run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ports/ports.h"
#include "tests/fuzz/print_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  const std::string line(fuzz::as_text(data, size));
  platform::ports::NetCommand cmd;
  std::string message;
  const int rc = platform::ports::parse_net_command(line, cmd, message);
  FUZZ_CHECK(rc == 0 || rc == 5);
  FUZZ_CHECK((rc == 5) == !message.empty());
  if (rc == 0) {
    FUZZ_CHECK(cmd.lpt >= 1 && cmd.lpt <= 3);
    FUZZ_CHECK(cmd.verb != platform::ports::NetVerb::kNPrint || !cmd.file.empty());
  }
  const int run = platform::ports::run_net_command(line, message);
  if (rc != 0) FUZZ_CHECK(run == 5);
  platform::ports::end_all_captures();
  return 0;
}
