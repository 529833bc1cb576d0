// setup_command_line_fuzz.cpp: the set-up program's command line as an
// operator may type it, read as TXSETUP reads it from DOS and, the same
// bytes, as a billing-code record of the report. The option is one of the
// option words' or a positive number (rounded), or the usage is asked
// for; a billing line is always 80 characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/system/text_helpers.h"
#include "programs/setup/setup.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::as_text(data, size));
  programs::setup::GNHelpNo = 0;
  std::string back;
  const programs::setup::SetupRequest r = programs::setup::ReadSetupOption(text, back, "");
  if (r.usage) {
    FUZZ_CHECK(back.empty());
  } else {
    FUZZ_CHECK(back == "1" || (back.empty() && r.SetupSelect == 0));
    const bool word = r.SetupSelect == 503 || r.SetupSelect == 506 || r.SetupSelect == 508 ||
                      r.SetupSelect == 1112;
    // A number is taken rounded: 0.1 gives option 0 (reported as unknown).
    FUZZ_CHECK(word || r.SetupSelect == lib::system::NumericValue16(text) || back.empty());
  }
  FUZZ_CHECK(programs::setup::GNHelpNo >= 0 && programs::setup::GNHelpNo <= 2);
  FUZZ_CHECK(programs::setup::BillingReportLine(text).size() == 80);
  return 0;
}
