// txfdntsp_fuzz.cpp: the network print command file ("TXFDNTSP") as it
// may come, opened and closed through a network printer slot of every
// command letter. The commands are parsed and emulated (never run), so
// every open ends with status 0 and every close leaves the channel shut.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "platform/ports/ports.h"
#include "tests/fuzz/print_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  fuzz::put_file("COMMON/TXFDNTSP", fuzz::as_text(data, size));
  for (char letter = '@'; letter <= 'P'; ++letter) {
    lib::system::PutSysField(36, std::string("  40N") + letter + " *00", "");
    std::string mode = "D";
    std::string device;
    int16_t width = 10, lpi = 6, action = 2;
    FUZZ_CHECK(lib::print::SetPrinter(mode, width, lpi, device, action) == 0);
    FUZZ_CHECK(lib::print::PrinterState.channel != 0);
    action = 1;
    device.clear();
    (void)lib::print::SetPrinter(mode, width, lpi, device, action);
    FUZZ_CHECK(lib::print::PrinterState.channel == 0);
  }
  platform::ports::end_all_captures();
  return 0;
}
