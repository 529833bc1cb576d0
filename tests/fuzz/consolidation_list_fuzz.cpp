// consolidation_list_fuzz.cpp: the workstation's consolidation list
// (WorkDir + "BECON" + workstation id + ".BTV") as another program or a
// damaged disk may leave it, deleted by DeleteConsolidationList. The
// answer is 1 exactly when the file is gone, 0 exactly when it is still
// there, and its companion files go with it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "programs/utilities/utilities.h"
#include "tests/fuzz/print_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::print_installation();
  const std::filesystem::path work = fuzz::scratch_dir() / "c/VELTAX/WORK";
  fuzz::put_file("WORK/BECON01.BTV", fuzz::as_text(data, size));
  const int16_t gone = programs::utilities::DeleteConsolidationList();
  const bool exists = std::filesystem::exists(work / "BECON01.BTV");
  FUZZ_CHECK(gone == (exists ? 0 : 1));
  if (!exists) FUZZ_CHECK(!std::filesystem::exists(work / "BECON01.BTV-journal"));
  // What a failed open left is cleared for the next input.
  std::error_code ec;
  for (const char* name : {"BECON01.BTV", "BECON01.BTV-journal", "BECON01.BTV-lock"})
    std::filesystem::remove(work / name, ec);
  FUZZ_CHECK(programs::utilities::DeleteConsolidationList() == 1);  // none there: gone
  return 0;
}
