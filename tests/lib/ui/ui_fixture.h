// ui_fixture.h: a small harness for the screen tests: the headless screen
// started once, a control record set field by field in memory, typed keys
// fed to the library in order, beeps counted, and readers for the cells.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/video/video.h"

namespace ui_test {

inline std::deque<std::string> keys;
inline int beeps = 0;
// Called before each key is handed out (to look at the screen mid-dialog).
inline std::function<void()> on_wait;

inline std::string next_key() noexcept {
  if (on_wait) on_wait();
  if (keys.empty()) {
    // A dialog that wants more keys than the test typed would wait for
    // ever: end the test run loudly instead.
    std::fputs("ui_fixture: the typed keys are used up\n", stderr);
    std::_Exit(2);
  }
  std::string k = keys.front();
  keys.pop_front();
  return k;
}
inline void count_beep() noexcept {
  ++beeps;
}

inline std::string ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}
inline const std::string kEnter = "\r", kEsc = "\x1b", kTab = "\t", kBackspace = "\b";
inline const std::string kUp = ext(72), kDown = ext(80), kLeft = ext(75), kRight = ext(77);
inline const std::string kHome = ext(71), kEnd = ext(79), kIns = ext(82), kDel = ext(83);
inline const std::string kShiftTab = ext(15), kF1 = ext(59), kF5 = ext(63);

// Queues the characters of text, each as one key.
inline void type(const std::string& text) {
  for (char c : text) keys.emplace_back(1, c);
}

inline std::string row_text(int row) {
  return lib::ui::read_cells(row, 1, platform::video::kCols);
}
inline std::string cells_text(int row, int col, int len) {
  return lib::ui::read_cells(row, col, len);
}
inline uint8_t attr(int row, int col) {
  size_t off = static_cast<size_t>(row - 1) * 160 + static_cast<size_t>(col - 1) * 2 + 1;
  return platform::video::cells()[off];
}
inline uint8_t class_attr(int colour_class) {
  const auto& e = lib::ui::ScreenBlock.ColourTable[static_cast<size_t>(colour_class)];
  return static_cast<uint8_t>((e.Foreground & 15) | ((e.Background & 7) << 4) |
                              ((e.Foreground & 16) ? 0x80 : 0));
}
inline std::string screen_bytes() {
  return std::string(reinterpret_cast<const char*>(platform::video::cells()),
                     platform::video::cells_size());
}

inline void set_field(int16_t n, const std::string& value) {
  lib::system::PutSysField(n, value, "");
}

// Starts the headless screen once per process (an empty key script: the
// tests type their keys through ui_host instead).
inline void start_headless() {
  static bool started = false;
  if (started) return;
  started = true;
  const char* tmp = std::getenv("TX_TEST_TMP");
  std::string dir = tmp != nullptr ? tmp : "/tmp";
  std::string script = dir + "/no-keys.txt";
  if (FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
  setenv("TXKEYS", script.c_str(), 1);
  setenv("TXSCREENDUMP", (dir + "/dump.txt").c_str(), 1);
}

// The adapter's answers forced through the video setting for one test,
// and the setting given back afterwards.
class AdapterSetting {
 public:
  AdapterSetting() {
    const char* old = std::getenv("TXVIDEO");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  ~AdapterSetting() {
    if (had_) {
      setenv("TXVIDEO", old_.c_str(), 1);
    } else {
      unsetenv("TXVIDEO");
    }
    platform::video::reload_adapter();
  }
  void set(const char* words) {
    setenv("TXVIDEO", words, 1);
    platform::video::reload_adapter();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Each test starts from a colour screen of 25 rows, a record of blanks,
// an empty hot-key table, no open windows and no typed keys.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_headless();
    lib::system::ChainCommon.SysCtlRecord.assign(lib::system::kSysCtlBytes, ' ');
    lib::system::ChainCommon.SysCtlFileNo = 1;
    lib::system::ChainCommon.SysCtlName = "PTFDSC01";
    lib::system::TraceBlock.TraceLevel = 0;
    set_field(2, "   3");
    lib::ui::InitScreen();
    lib::ui::ui_host.wait_key = next_key;
    lib::ui::ui_host.beep = count_beep;
    lib::ui::HotKeyTable = lib::ui::HotKeySet{};
    for (auto& slot : lib::ui::WindowSlots) slot = lib::ui::WindowSlot{};
    lib::system::LastErrorBlock.FieldTransfer.clear();
    keys.clear();
    beeps = 0;
    on_wait = nullptr;
    lib::ui::ClearScreenTitle("");
  }
  void TearDown() override { on_wait = nullptr; }
};

}  // namespace ui_test
