// print_fixture.h: the scratch installation of the print tests: drive C:
// with the system, group data, work, laser work-file and common
// directories, a control record in memory, every port sent to a file
// under the scratch folder, the network journal, and dialogs that record
// what they were asked and answer from a list.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/print/print.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/ports/ports.h"

namespace print_test {

namespace fs = std::filesystem;

// What the program asked and what it will be told, for one test. The callbacks below capture
// nothing and reach it through the global instance, so a test can load answers or keys at any
// point, or assign a fresh Dialogs to start its counts again between two cases.
struct Dialogs {
  std::vector<std::string> asked;       // every yes/no question
  std::deque<std::string> answers;      // "N" when used up
  std::vector<std::string> boxes;       // error boxes
  std::vector<std::string> exceptions;  // "message|status|module"
  std::deque<std::string> keys;         // keys waiting for the key poll
};
inline Dialogs dialogs;

inline void install_test_dialogs() {
  // Members not assigned here keep what a new PrintDialogs gives them. A test that needs another
  // one, such as the clock, copies the installed set, changes that member and installs it again.
  lib::print::PrintDialogs d;
  d.ask_yn = [](std::string_view prompt, std::string_view, std::string_view) noexcept {
    dialogs.asked.emplace_back(prompt);
    // An unplanned question gets a refusal, so a retry loop ends instead of asking for ever: with
    // answers {"Y"}, a second question receives "N".
    if (dialogs.answers.empty()) return std::string("N");
    std::string a = dialogs.answers.front();
    dialogs.answers.pop_front();
    return a;
  };
  d.error_box = [](std::string_view m) noexcept { dialogs.boxes.emplace_back(m); };
  d.program_exception = [](std::string_view m, int16_t status, std::string_view module) noexcept {
    dialogs.exceptions.push_back(std::string(m) + "|" + std::to_string(status) + "|" +
                                 std::string(module));
  };
  d.poll_key = []() noexcept {
    // An empty string means that no key is waiting. A test can therefore queue "" to let one poll
    // pass before a real key.
    if (dialogs.keys.empty()) return std::string();
    std::string k = dialogs.keys.front();
    dialogs.keys.pop_front();
    return k;
  };
  lib::print::SetPrintDialogs(d);
}

// Environment variables outlive a test within the process, so these are cleared both before and
// after each one.
inline const char* const kPortSettings[] = {"TXLPT1",      "TXLPT2",        "TXCOM1",
                                            "TXCOM2",      "TXSPOOLDIR",    "TXQUEUES",
                                            "TXPORTFAULT", "TXPORTJOURNAL", "SYSOPEN"};
// Indexed by slot number less one: slot 1 is field 36 and slot 3 is field 117. Only slots 1 to 5
// exist, and set_slot does not check the range.
inline constexpr int16_t kSlotFields[] = {36, 40, 117, 121, 125};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace sys = lib::system;
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process number together keep tests that run at the same time out of
    // each other's folders.
    root_ = fs::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name() + "." +
                             std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* d : {"PTPG92", "PTDT92", "PTWK92", "PTLW92", "TXPG92"})
      fs::create_directories(root_ / "c/VELTAX" / d);
    // A DOS path such as C:\VELTAX\PTWK92\REPORT.TMP is thus found by read() as
    // c/VELTAX/PTWK92/REPORT.TMP.
    ASSERT_EQ(platform::dos::set_drive_map("C=" + (root_ / "c").string()), 0);
    sys::ChainCommon = sys::ChainCommonBlock{};
    // The record needs its full length in blanks before any field is put; fields not listed below
    // stay blank.
    sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
    sys::ChainCommon.SysCtlFileNo = 1;
    sys::TraceBlock = sys::TraceBlockRecord{};
    // The directories are groups of three fields, as in 50 to 52: name, subdirectory and drive.
    // They must match the folders created above.
    const std::pair<int16_t, const char*> fields[] = {
        {4, "1"},         {8, "123"}, {9, "92"},      {18, "PT"},       {21, "ABC"}, {50, "VELTAX"},
        {51, "\\PTPG92"}, {52, "C"},  {53, "VELTAX"}, {54, "\\PTDT92"}, {55, "C"},   {59, "VELTAX"},
        {60, "\\PTWK92"}, {61, "C"},  {72, "VELTAX"}, {73, "\\PTLW92"}, {74, "C"},   {87, "VELTAX"},
        {88, "\\TXPG92"}, {89, "C"},  {139, "X"}};
    for (const auto& [n, v] : fields) sys::PutSysField(n, v, "");
    sys::PutSysField(151, "Individual", "");
    sys::PutSysField(152, " Tax 1992", "");
    setenv("WSID", "01", 1);
    for (const char* s : kPortSettings) unsetenv(s);
    for (const char* port : {"LPT1", "LPT2", "COM1", "COM2"})
      setenv((std::string("TX") + port).c_str(), ("file:" + path(port)).c_str(), 1);
    // This must follow the clearing loop, which also removes the journal setting.
    setenv("TXPORTJOURNAL", path("journal").c_str(), 1);
    platform::ports::end_all_captures();
    lib::print::PrinterState = lib::print::PrinterStateRecord{};
    dialogs = Dialogs{};
    install_test_dialogs();
  }
  void TearDown() override {
    // The printer is closed first, while its port settings and folder still exist. The result is
    // ignored because a test has usually closed it already.
    std::string mode = "D", device;
    int16_t width = 10, lpi = 6, action = 1;
    (void)lib::print::SetPrinter(mode, width, lpi, device, action);
    platform::dos::close_all_files();
    for (const char* s : kPortSettings) unsetenv(s);
    fs::remove_all(root_);
  }

  std::string path(const std::string& rel) const { return (root_ / rel).string(); }
  std::string read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  void write_common(const std::string& name, const std::string& bytes) const {
    write("c/VELTAX/TXPG92/" + name, bytes);
  }
  // The two blanks fill characters 1 and 2, so "40   *00" puts "40" at 3 and 4, the asterisk at 8
  // and the digits at 9 and 10.
  static void set_slot(int slot, const std::string& chars_3_to_10) {
    lib::system::PutSysField(kSlotFields[slot - 1], "  " + chars_3_to_10, "");
  }
  // The arguments are taken by value to give SetPrinter variables of its own; whatever it changes
  // in them is dropped. Action 0 opens the slot's port, and action 2 with a device opens a report
  // file.
  static int open(std::string mode = "D", int16_t width = 10, int16_t lpi = 6,
                  std::string device = "", int16_t action = 0) {
    return lib::print::SetPrinter(mode, width, lpi, device, action);
  }
  static int close_printer() {
    std::string mode = "D", device;
    int16_t width = 10, lpi = 6, action = 1;
    return lib::print::SetPrinter(mode, width, lpi, device, action);
  }

  fs::path root_;
};

}  // namespace print_test
