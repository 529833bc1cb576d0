// printer_codes_fuzz.cpp: a printer definition file ("EXTRPRNT") as any
// editor or a damaged disk may leave it, looked up for every printer type
// and string. Each look-up answers a status it documents, and a control
// string is never longer than one counted string can be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/print/print.h"
#include "tests/fuzz/print_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  fuzz::put_file("COMMON/EXTRPRNT", fuzz::as_text(data, size));
  fuzz::put_file("COMMON/EXTRUNSP", fuzz::as_text(data, size));
  for (int16_t type : {0, 1, 2, 3, 7, 28, 29, 30, 31, 32}) {
    for (int16_t pitch : {10, 12, 15}) {
      for (int16_t lpi : {6, 8}) {
        std::string name = "-";
        std::string control = "-";
        const int rc =
            lib::print::GetPrinterCodes(type, pitch, lpi, lpi == 8 ? "Q" : "D", name, control, 1);
        FUZZ_CHECK(rc == 0 || rc == 5 || rc == 14);
        FUZZ_CHECK(control.size() <= 255);
        FUZZ_CHECK(name == "-" || name.size() == 32 || name == "CUSTOMIZABLE");
        if (type < 1 || type > 31) FUZZ_CHECK(name == "-" && control == "-");
      }
    }
  }
  return 0;
}
