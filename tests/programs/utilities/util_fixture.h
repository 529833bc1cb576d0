// util_fixture.h: an installation written by mkinstall (product PT, tax
// year 92, workstation 01) on drive C:, the program's record loaded from
// its system directory, keys typed from a queue and beeps and messages
// counted, so the utilities' functions run in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "programs/utilities/hooks.h"
#include "tests/support/process.h"
#include "tools/mkinstall/installation.h"

namespace util_test {

namespace fs = std::filesystem;

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kTab = "\t";

inline std::deque<std::string>& keys() {
  static std::deque<std::string> queue;
  return queue;
}
inline int& beeps() {
  static int n = 0;
  return n;
}
inline std::vector<std::string>& messages() {
  static std::vector<std::string> all;
  return all;
}
// The screen's 25 rows as each key was asked for (what the operator saw).
inline std::vector<std::string>& screens() {
  static std::vector<std::string> all;
  return all;
}
inline bool ever_showed(const std::string& text) {
  for (const std::string& s : screens())
    if (s.find(text) != std::string::npos) return true;
  return false;
}
// An empty queue answers Esc, so a dialog the test did not expect never
// waits for ever.
inline std::string next_key() noexcept {
  try {
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += lib::ui::read_cells(row, 1, 80) + "\n";
    screens().push_back(rows);
  } catch (...) {
  }
  if (keys().empty()) return kEsc;
  std::string k = keys().front();
  keys().pop_front();
  return k;
}
inline void count_beep() noexcept {
  ++beeps();
}
inline void capture(std::string_view text) {
  messages().emplace_back(text);
}

using test_support::read_file;

class UtilFixture : public ::testing::Test {
 protected:
  // with_programs: install the built programs too (the system log program).
  void Install(bool with_programs = false) {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    dir_ = fs::path(tmp) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    tools::mkinstall::InstallOptions options;
    options.dir = dir_.string();
    const char* build = std::getenv("TX_BUILD_DIR");
    options.build_dir = with_programs && build != nullptr ? build : "/nonexistent-build-tree";
    std::string error;
    ASSERT_EQ(tools::mkinstall::make_layout(options, layout_, error), 0) << error;
    if (!with_programs) layout_.build_dir = dir_.string();  // a folder without programs
    ASSERT_EQ(tools::mkinstall::write_installation(layout_, error), 0) << error;
    c_ = dir_ / "c";
    // F: is the same disk seen as a network drive.
    ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string() + ";F=" + c_.string() + ",remote"),
              0);
    ASSERT_EQ(platform::dos::change_dir("C:\\VELTAX\\PTPG92"), 0);
    setenv("WSID", "01", 1);
    unsetenv("NODEL");
    unsetenv("TMP");
    unsetenv("TEMP");
    unsetenv("WK");
    unsetenv("SP");
    namespace sys = lib::system;
    sys::ChainCommon = sys::ChainCommonBlock{};
    sys::TraceBlock = sys::TraceBlockRecord{};
    sys::LoadSysCtl();
    ASSERT_EQ(sys::GetSysField(18), "PT");
    keys().clear();
    beeps() = 0;
    messages().clear();
    screens().clear();
    sys::SetMessageHook(&capture);
    lib::ui::ui_host.wait_key = &next_key;
    lib::ui::ui_host.beep = &count_beep;
  }
  void TearDown() override { platform::dos::reset_host_calls(); }

  // The screen of a headless run (no key file, a screen dump), with this
  // fixture's keys and beeps and the utilities' hooks.
  void StartScreen() {
    const fs::path no_keys = dir_ / "no-keys.txt";
    std::ofstream(no_keys) << "";
    setenv("TXKEYS", no_keys.c_str(), 1);
    setenv("TXSCREENDUMP", (dir_ / "dump.txt").c_str(), 1);
    (void)lib::ui::InitScreen();
    lib::ui::ui_host.wait_key = &next_key;
    lib::ui::ui_host.beep = &count_beep;
    programs::utilities::InstallUtilityHooks();
  }

  // The host path of a DOS path below C:\ ("VELTAX\PTWK92\X").
  fs::path host(const std::string& below_c) const {
    std::string p = below_c;
    for (char& ch : p)
      if (ch == '\\') ch = '/';
    return c_ / p;
  }
  bool has(const std::string& below_c) const { return fs::exists(host(below_c)); }

  fs::path dir_;
  fs::path c_;
  tools::mkinstall::InstallLayout layout_;
};

}  // namespace util_test
