// help_file_fuzz.cpp: a help file as a damaged or foreign copy may hold
// it. The input is cut into records of 83 bytes (the last one shorter)
// and written into a help file named with "PH" + field 7, so Print offers
// the list of topics; then the viewer shows the first record's topic and
// field, headless, with a fixed round of keys: every moving key, the
// buttons, a search, the print list with all marked. Every header value
// comes from the input, so none may take the drawing outside its window
// or the walk of the file past its end. Promises: no crash; the viewer
// ends within a bounded number of keys; afterwards no window is open,
// the hot keys are the caller's again, the help file is closed, and the
// caller's topic and file come back unchanged.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/print/print.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;

constexpr const char* kFile = "C:\\TXPH32";

std::string ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// The round of keys: move through the pages, run the ring of buttons,
// search for "A" (again: for what is remembered), then Print with every
// topic marked (F6) and accepted.
const std::vector<std::string> kKeys = {
    ext(79), ext(73), ext(80), ext(81), ext(72), ext(71),  // the moving keys
    ext(75), "\t",    ext(77), ext(77), ext(75), ext(75),  // the ring, back to Search
    "\r",    "A",     "\r",                                // search for "A"
    "\t",    "\r",    "\r",                                // and again
    "\t",    ext(77), "\r",    ext(64), ext(63),           // Print: all marked
    "\x1b"};

size_t next_index = 0;
size_t drained = 0;

// After the round: Esc leaves a dialog or the viewer, Enter closes a box.
std::string next_key() noexcept {
  if (next_index < kKeys.size()) return kKeys[next_index++];
  FUZZ_CHECK(drained < 200);
  return drained++ % 2 == 0 ? "\x1b" : "\r";
}
void no_beep() noexcept {}

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  const std::string dir = fuzz::scratch_dir().string();
  FUZZ_CHECK(platform::dos::set_drive_map("C=" + dir) == 0);
  std::ofstream(dir + "/no-keys.txt").close();
  setenv("TXKEYS", (dir + "/no-keys.txt").c_str(), 1);
  setenv("TXSCREENDUMP", "/dev/null", 1);
  setenv("TXLPT1", "null", 1);
  setenv("TMP", "C:\\", 1);
  setenv("WSID", "01", 1);
  unsetenv("TXVIDEO");
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  sys::ChainCommon.SysCtlName = "PTFDSC01";
  sys::TraceBlock.TraceLevel = 0;
  const std::pair<int16_t, const char*> fields[] = {
      {2, "   3"},    {7, "32"},        {18, "PT"}, {36, "  40   *00"},
      {50, "VELTAX"}, {51, "\\PTPG92"}, {52, "C"},  {98, "12340"}};
  for (const auto& [n, v] : fields) sys::PutSysField(n, v, "");
  lib::ui::InitScreen();
  lib::ui::ui_host.wait_key = next_key;
  lib::ui::ui_host.beep = no_beep;
  // No key is ever waiting while a topic prints: the headless keyboard
  // would count each poll against its empty script and end the run.
  lib::print::PrintDialogs dialogs = lib::print::print_dialogs();
  dialogs.poll_key = []() noexcept { return std::string(); };
  lib::print::SetPrintDialogs(dialogs);
}

// The input's records in a fresh help file; records the record manager
// refuses (a key already there) are left out.
void write_file(std::string_view bytes) {
  const std::string spec =
      lib::data::BtrieveFileSpec(83, 1, 0, 0, 0) + lib::data::BtrieveKeySpec(1, 7, 0, 0, 0, 0);
  FUZZ_CHECK(lib::data::CreateBtrieveFile(kFile, spec, 0) == 0);
  int16_t file_no = 0;
  int16_t len = 0;
  std::string key = std::string(kFile) + " ";
  FUZZ_CHECK(BtrieveFar(0, file_no, nullptr, len, key, 0) == 0);
  for (size_t at = 0; at < bytes.size(); at += 83) {
    std::string record(bytes.substr(at, 83));
    if (record.size() < 7) record.resize(7, '\0');
    len = static_cast<int16_t>(record.size());
    key.assign(7, '\0');
    (void)BtrieveFar(2, file_no, record.data(), len, key, 0);
  }
  len = 0;
  FUZZ_CHECK(BtrieveFar(1, file_no, nullptr, len, key, 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 83 * 300) return 0;  // a longer file reaches nothing new
  start();
  const std::string_view bytes = fuzz::as_text(data, size);
  write_file(bytes);
  next_index = 0;
  drained = 0;
  lib::ui::HotKeyTable = lib::ui::HotKeySet{};
  lib::ui::SetHotKey("\r", 13, "Enter=Done");
  const lib::ui::HotKeySet before = lib::ui::HotKeyTable;
  for (auto& slot : lib::ui::WindowSlots) slot = lib::ui::WindowSlot{};
  lib::ui::CodeListBlock = lib::ui::CodeListBlockRecord{};

  const lib::ui::HelpRecord first = lib::ui::decode_help_record(bytes.substr(0, 83));
  std::string topic = first.Topic;
  const std::string topic_before = topic;
  int16_t field = first.FieldNo;
  std::string file = kFile;
  lib::ui::ShowHelp(topic, field, file);

  FUZZ_CHECK(topic == topic_before);
  FUZZ_CHECK(file == kFile);
  for (const auto& slot : lib::ui::WindowSlots) FUZZ_CHECK(slot.InUse == 0);
  for (int s = 1; s <= lib::ui::kHotKeySlots; ++s) {
    FUZZ_CHECK(lib::ui::HotKeyTable[s].Code == before[s].Code);
    FUZZ_CHECK(lib::ui::HotKeyTable[s].Value == before[s].Value);
  }
  for (const auto& slot : sys::ChainCommon.BtrieveFileTable) FUZZ_CHECK(slot.FileName.empty());
  for (int t = 1; t <= lib::ui::kCodeLists; ++t) {
    FUZZ_CHECK(lib::ui::CodeListBlock.Tables[t].State == 0);
  }
  return 0;
}
