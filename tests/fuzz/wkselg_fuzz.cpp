// wkselg_fuzz.cpp: the pick list of "Select Group" built from whatever
// file names a work directory holds. The input's first byte chooses the
// mode (work files, saved returns, both) and the product (tax groups or
// entities); the rest, split at newlines, names the files made in the
// work and laser work-file directories of drive F:. The scan takes each
// name's group through the sort file WKSELG into the list. Promises:
// every code in the list is a valid group code of the product's length
// (no wildcard, no path character), the codes are sorted and unique, the
// sort file is gone afterwards, and a scan that lists nothing leaves no
// list behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/select_group.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
namespace sys = lib::system;
using namespace lib::ui;

// Every box waits for a key: Enter closes it.
std::string next_key() noexcept {
  return "\r";
}
void no_beep() noexcept {}

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  const fs::path dir = fuzz::scratch_dir();
  for (const char* d : {"c/VELTAX/PTWK92", "c/TMP"}) fs::create_directories(dir / d);
  FUZZ_CHECK(platform::dos::set_drive_map("C=" + (dir / "c").string() +
                                          ";F=" + (dir / "f").string()) == 0);
  std::ofstream((dir / "no-keys.txt").string()).close();
  setenv("TXKEYS", (dir / "no-keys.txt").c_str(), 1);
  setenv("TXSCREENDUMP", "/dev/null", 1);
  setenv("TMP", "C:\\TMP", 1);
  setenv("WSID", "01", 1);
  unsetenv("WK");
  unsetenv("SP");
  unsetenv("TXVIDEO");
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  sys::ChainCommon.SysCtlName = "PTFDSC01";
  sys::TraceBlock.TraceLevel = 0;
  const std::pair<int16_t, const char*> fields[] = {
      {2, "   3"},      {18, "PT"}, {50, "VELTAX"}, {51, "\\PTPG92"}, {52, "C"}, {59, "VELTAX"},
      {60, "\\PTWK92"}, {61, "C"},  {72, "VELTAX"}, {73, "\\PTLW92"}, {74, "C"}, {98, "12340"}};
  for (const auto& [n, v] : fields) sys::PutSysField(n, v, "");
  InitScreen();
  ui_host.wait_key = next_key;
  ui_host.beep = no_beep;
}

// The input's names as files of both directories of F:.
void make_files(std::string_view names) {
  const fs::path f = fuzz::scratch_dir() / "f";
  fs::remove_all(f);
  for (const char* d : {"PTWK92", "PTLW92"}) fs::create_directories(f / d);
  size_t at = 0;
  int made = 0;
  while (at <= names.size() && made < 64) {
    size_t end = names.find('\n', at);
    if (end == std::string_view::npos) end = names.size();
    const std::string name(names.substr(at, end - at));
    at = end + 1;
    if (name.empty() || name.size() > 12 || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "." || name == "..") {
      continue;
    }
    for (const char* d : {"PTWK92", "PTLW92"}) std::ofstream((f / d / name).string()) << "x";
    ++made;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  start();
  const uint8_t choice = data[0];
  static const int16_t kModes[] = {kSGWorkFiles, kSGSavedReturns, kSGBoth};
  sys::PutSysField(18, (choice & 4) != 0 ? "EW" : "PT", "");
  make_files(fuzz::as_text(data + 1, size - 1));
  CodeListBlock = CodeListBlockRecord{};
  for (auto& slot : WindowSlots) slot = WindowSlot{};
  SelGroup = SelectGroupState{};
  SelGroup.Mode = kModes[choice % 3];
  SelGroup.CodeLen = (choice & 4) != 0 ? 6 : 3;
  SelGroup.ScanDrive = "F";

  std::string drive = "F";
  std::vector<FieldPos> positions = {{5, 18, 1, 0}, {7, 18, SelGroup.CodeLen, 0}};
  std::vector<std::string> values = {"F", ""};
  std::vector<std::string> types = {"VU", "FG"};
  int16_t field = 2;
  const int16_t rc = build_group_list(drive, positions, values, types, field);
  FUZZ_CHECK(!platform::dos::file_exists(sort_file_name()));
  if (rc != 0) {
    FUZZ_CHECK(SelGroup.ListTable == 0);
    FUZZ_CHECK(field == 1);
    return 0;
  }
  FUZZ_CHECK(SelGroup.ListTable >= 1 && SelGroup.ListTable <= kCodeLists);
  std::string code, mark, desc;
  int16_t n = 0;
  int16_t table = SelGroup.ListTable;
  FUZZ_CHECK(SetCodeList(kCLCount, code, mark, desc, n, table) == 0);
  const int16_t count = n;
  FUZZ_CHECK(count >= 1);
  std::string last;
  for (int16_t i = 1; i <= count; ++i) {
    n = i;
    FUZZ_CHECK(SetCodeList(kCLGet, code, mark, desc, n, table) == 0);
    const std::string c = sys::TrimRight(code);
    FUZZ_CHECK(valid_group_code(c, SelGroup.CodeLen));
    FUZZ_CHECK(i == 1 || last < c);
    last = c;
  }
  FUZZ_CHECK(SetCodeList(kCLFree, code, mark, desc, n, table) == 0);
  return 0;
}
