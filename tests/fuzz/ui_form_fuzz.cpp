// ui_form_fuzz.cpp: random key scripts typed into ui_demo's client form
// (every field type, a viewport smaller than the page, its hooks). The
// input is read as a key script (TXKEYS); one that does not parse is
// taken byte by byte, low bytes as the special keys. When the keys are
// used up, Esc, Enter and a cleared field follow until the form ends.
// Promises: no crash; the form ends (a bounded number of keys later); no
// cell outside the viewport, the marks, the command, message and key
// lines changes; the arrays keep their sizes, the page and the hidden
// field stay as they were, and no value grows past its field.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "lib/ui/forms.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/key_script.h"
#include "platform/video/video.h"
#include "tests/e2e/ui/demo_form.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// Bytes below 32 are these keys; the others type themselves.
const std::vector<std::string> kSpecial = {
    "\r",    "\x1b",  "\t",    ext(15), ext(72),  ext(80),  ext(75),  ext(77),
    ext(71), ext(79), ext(73), ext(81), ext(119), ext(117), ext(82),  ext(83),
    "\b",    ext(59), ext(60), ext(61), ext(62),  ext(63),  ext(64),  ext(65),
    ext(66), ext(67), ext(68), " ",     "X",      ext(132), ext(118), "\r"};

struct Feed {
  std::vector<std::string> keys;
  size_t next = 0;
  size_t drained = 0;  // keys handed out after the script
  std::function<void()> check;
};
Feed feed;

// The keys after the script: leave the field (Esc), close a box (Enter),
// and clear the field, whose text may be no number yet.
std::string drain_key(size_t i) {
  size_t k = i % 34;
  if (k == 0) return "\x1b";
  if (k == 1) return "\r";
  if (k == 2) return ext(71);
  return ext(83);
}

std::string next_key() noexcept {
  if (feed.check) feed.check();
  if (feed.next < feed.keys.size()) return feed.keys[feed.next++];
  // Every field and box ends within a few rounds of these.
  FUZZ_CHECK(feed.drained < 34 * 6);
  return drain_key(feed.drained++);
}
void no_beep() noexcept {}

void start_screen() {
  static bool started = false;
  if (started) return;
  started = true;
  std::string dir = fuzz::scratch_dir().string();
  std::ofstream(dir + "/no-keys.txt").close();
  setenv("TXKEYS", (dir + "/no-keys.txt").c_str(), 1);
  setenv("TXSCREENDUMP", (dir + "/dump.txt").c_str(), 1);
  unsetenv("TXVIDEO");
  lib::system::ChainCommon.SysCtlRecord.assign(lib::system::kSysCtlBytes, ' ');
  lib::system::ChainCommon.SysCtlFileNo = 1;
  lib::system::ChainCommon.SysCtlName = "PTFDSC01";
  lib::system::TraceBlock.TraceLevel = 0;
  lib::system::PutSysField(2, "   3", "");
  lib::ui::InitScreen();
  lib::ui::ui_host.wait_key = next_key;
  lib::ui::ui_host.beep = no_beep;
}

std::vector<std::string> keys_of(std::string_view text) {
  std::vector<platform::keyboard::ScriptEntry> entries;
  std::string error;
  std::vector<std::string> keys;
  if (platform::keyboard::parse_key_script(text, entries, error) == 0) {
    for (const auto& e : entries) {
      if (!e.key.empty()) keys.push_back(e.key);
    }
    return keys;
  }
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    keys.push_back(b < 32 ? kSpecial[b] : std::string(1, c));
  }
  return keys;
}

// Whether a cell belongs to what the form may draw on.
bool form_cell(int row, int col, int rows) {
  int bottom = rows - 4;                                // the viewport's last row
  if (row >= rows - 3 && row != rows - 2) return true;  // command, message, key lines
  if (row >= 3 && row <= bottom && col >= 2 && col <= 71) return true;
  return col == 72 && (row == 3 || row == bottom);
}

bool windows_open() {
  for (const auto& w : lib::ui::WindowSlots) {
    if (w.InUse != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  start_screen();
  feed = Feed{};
  feed.keys = keys_of(fuzz::as_text(data, size));
  lib::ui::HotKeyTable = lib::ui::HotKeySet{};
  for (auto& slot : lib::ui::WindowSlots) slot = lib::ui::WindowSlot{};
  lib::ui::FormEngine = lib::ui::FormEngineState{};
  lib::ui::FormEngine.FieldNumberOn = size > 0 && (data[0] & 1) != 0 ? 1 : 0;
  lib::ui::ClearScreenTitle("Client Form");
  demo_form::install_hooks();
  demo_form::DemoForm form = demo_form::build();
  const demo_form::DemoForm before = form;
  demo_form::draw_frame(form);

  const int rows = lib::ui::ScreenBlock.ScreenRows;
  std::vector<std::string> screen;
  for (int r = 1; r <= rows; ++r) screen.push_back(lib::ui::read_cells(r, 1, 80));
  auto outside_unchanged = [&] {
    for (int r = 1; r <= rows; ++r) {
      std::string now = lib::ui::read_cells(r, 1, 80);
      for (int c = 1; c <= 80; ++c) {
        if (form_cell(r, c, rows)) continue;
        FUZZ_CHECK(now[static_cast<size_t>(c - 1)] ==
                   screen[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]);
      }
    }
  };
  feed.check = [&] {
    if (!windows_open()) outside_unchanged();
  };

  int16_t key = demo_form::run(form);
  feed.check = nullptr;
  FUZZ_CHECK(key == 27 || key == 63 || key == 68);
  outside_unchanged();
  // The marks gave back the frame's cells.
  FUZZ_CHECK(lib::ui::read_cells(3, 72, 1) == screen[2].substr(71, 1));
  FUZZ_CHECK(lib::ui::read_cells(rows - 4, 72, 1) ==
             screen[static_cast<size_t>(rows - 5)].substr(71, 1));
  FUZZ_CHECK(form.types == before.types);
  FUZZ_CHECK(form.lines == before.lines);
  FUZZ_CHECK(form.positions.size() == before.positions.size());
  FUZZ_CHECK(form.values.size() == before.values.size());
  for (size_t i = 0; i < form.values.size(); ++i) {
    const std::string& type = form.types[i];
    if (type.find('X') != std::string::npos) {
      FUZZ_CHECK(form.values[i] == before.values[i]);
      continue;
    }
    size_t len = static_cast<size_t>(form.positions[i].Len);
    FUZZ_CHECK(form.values[i].size() <= std::max(len, before.values[i].size()));
  }
  FUZZ_CHECK(form.values[19] == "DEMO");  // protected
  return 0;
}
