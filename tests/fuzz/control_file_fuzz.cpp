// control_file_fuzz.cpp: a control file as any editor, older program or
// damaged disk may leave it, read both ways the system reads one: as the
// workstation's own file (loaded into the shared block, every field and
// directory built from it, a field written back) and as another control
// file (the cached record of a master). A workstation file shorter than
// its record ends the program on the fatal control-file screen by design,
// so the workstation path is fed only inputs of at least one record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lib::system;
namespace fs = std::filesystem;

namespace {

constexpr size_t kRecord = static_cast<size_t>(kSysCtlBytes);

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path& drive_c() {
  static const fs::path dir = [] {
    fs::path c = fuzz::scratch_dir() / "c";
    fs::create_directories(c);
    setenv("WSID", "01", 1);
    for (const char* name : {"WK", "SP", "TMP", "TEMP", "TESTFLAG", "TXCHAINFD"}) unsetenv(name);
    FUZZ_CHECK(platform::dos::set_drive_map("C=" + c.string()) == 0);
    return c;
  }();
  return dir;
}

void workstation_file(std::string_view bytes) {
  const fs::path file = drive_c() / "PTFDSC01";
  write_file(file, bytes);
  ChainCommon = ChainCommonBlock{};
  for (int16_t n = 0; n <= 301; ++n) {
    const std::string field = GetSysField(n);
    FUZZ_CHECK(field.size() <= 10);
    if (n >= 1 && n <= 300)
      FUZZ_CHECK(std::string_view(field) ==
                 bytes.substr(static_cast<size_t>(n - 1) * 10, field.size()));
  }
  FUZZ_CHECK(ChainCommon.SysCtlName == "PTFDSC01");
  for (std::string dir :
       {SystemDir(), WorkDir(), GroupDataDir(), LaserWorkDir(), LaserFormsDir(), PriorYearDir(),
        CommonDir(), CommonFormsDir(), TempDir(), ProductTitle(), ProductCode()})
    (void)dir;
  const int16_t own = CommonInOwnDir();
  FUZZ_CHECK(own == 0 || own == -1);

  // A field written back changes that field only; what follows the
  // record stays.
  PutSysField(5, "FUZZ", "W");
  std::string expected(bytes);
  expected.replace(40, 10, "FUZZ      ");
  FUZZ_CHECK(read_file(file) == expected);
  platform::dos::close_all_files();
  fs::remove(file);
}

// Alternates between two masters, so the one-record cache reads each input.
void other_file(std::string_view bytes) {
  static int turn = 0;
  const char* prod = (turn++ % 2) == 0 ? "PT" : "UT";
  const fs::path file = drive_c() / (std::string(prod) + "FDSCTL");
  write_file(file, bytes);
  for (int16_t n = 0; n <= 301; ++n) {
    const std::string field = GetOtherSysField("C:\\", prod, "TL", n);
    FUZZ_CHECK(field.size() <= 10);
    if (n >= 1 && n <= 300 && bytes.size() >= kRecord)
      FUZZ_CHECK(std::string_view(field) ==
                 bytes.substr(static_cast<size_t>(n - 1) * 10, field.size()));
  }
  // A record that could not be read whole is never written over the file.
  PutOtherSysField("C:\\", prod, "TL", 7, "OTHER");
  const std::string after = read_file(file);
  if (bytes.size() < kRecord) {
    FUZZ_CHECK(after == bytes);
  } else {
    std::string expected(bytes);
    expected.replace(60, 10, "OTHER     ");
    FUZZ_CHECK(after == expected);
  }
  platform::dos::close_all_files();
  fs::remove(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::as_text(data, size);
  if (bytes.size() >= kRecord) workstation_file(bytes);
  other_file(bytes);
  return 0;
}
