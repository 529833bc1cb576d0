// The screen harness with a scratch drive C:, a control record whose
// directories lie on it, fixed memory figures and clock for the
// diagnostics, a help viewer that records what it was asked, and a shell
// that only counts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/data/dos_file_registry.h"
#include "lib/system/chain_common.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/test_trace.h"
#include "platform/dos/dos.h"
#include "tests/lib/ui/ui_fixture.h"

namespace exception_test {

// Gives the exception screen fixed surroundings, so that its cells and log text can be compared
// whole. SetUp maps C: to a scratch folder, fills the control record in memory, writes it out as
// the workstation's file and then hooks in the functions below for memory, clock, shell and help.
// Help requests land in help_calls, and a test chooses the viewer's answer through help_status.
// These variables are shared by all tests of a program, which is why SetUp resets them.
inline lib::ui::MemoryFigures fixed_figures() noexcept {
  return {512000, 0, 0, 0, 5120, 0};
}
inline std::string fixed_date_time() noexcept {
  return "12-27-1992 09:15:30";
}
inline int shells_run = 0;
inline int counting_shell() noexcept {
  ++shells_run;
  return 0;
}

struct HelpCall {
  std::string topic;
  int16_t field = 0;
  std::string file;
};
inline std::vector<HelpCall> help_calls;
inline int16_t help_status = 0;  // what the viewer puts in field: 0 = shown
inline void recording_help(std::string& topic, int16_t& field, std::string& file) noexcept {
  // Recorded before field is overwritten, so the entry keeps what the caller asked and not the
  // answer.
  help_calls.push_back({topic, field, file});
  field = help_status;
}

class ExceptionTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ =
        std::filesystem::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name());
    // Removes what an earlier run left, such as a log that new entries would be added to.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "VELTAX" / "TXPG92");
    std::filesystem::create_directories(root_ / "TRACE");
    ASSERT_EQ(platform::dos::set_drive_map("C=" + root_.string()), 0);
    setenv("WSID", "01", 1);
    // A DOS path, which the drive map set above turns into the TRACE folder under root_.
    setenv("TMP", "C:\\TRACE", 1);
    unsetenv("TEMP");
    unsetenv("TXALLOWSHELL");
    UiTest::SetUp();
    close_all_files();
    struct Field {
      int16_t n;
      const char* value;
    };
    // Fields 89, 87 and 88 join to C:\VELTAX\TXPG92, the folder created above, and field 7 ends
    // the help file's name, TXFSEH32. Fields 8 and 3 return in the log as ABC/123456789.
    const Field fields[] = {{1, "1.00"},      {3, "123456789"}, {7, "32"},  {8, "ABC"},
                            {53, "VELTAX"},   {54, "\\PTDT92"}, {55, "C"},  {87, "VELTAX"},
                            {88, "\\TXPG92"}, {89, "C"},        {99, "88"}, {139, "X"}};
    for (const Field& f : fields) ui_test::set_field(f.n, f.value);
    lib::system::ChainCommon.SysCtlName = "PTFDSC01";
    // Copies the record as it stands, so it follows the fields. A test that changes a field and
    // needs it in the file must call this again.
    write_control_file();
    lib::system::ChainCommon.ReturnProgram.clear();
    lib::system::LastErrorBlock = lib::system::LastErrorRecord{};
    lib::system::TraceBlock = lib::system::TraceBlockRecord{};
    lib::ui::diagnostics_host.memory_figures = fixed_figures;
    lib::ui::diagnostics_host.date_time = fixed_date_time;
    lib::ui::diagnostics_host.run_shell = counting_shell;
    lib::ui::SetExceptionHelp(recording_help);
    lib::ui::test_filter().clear();
    shells_run = 0;
    help_calls.clear();
    help_status = 0;
  }
  void TearDown() override {
    lib::system::TraceBlock.TraceLevel = 0;
    close_all_files();
    lib::ui::SetExceptionHelp(nullptr);
    unsetenv("TXALLOWSHELL");
    UiTest::TearDown();
  }

  static void close_all_files() {
    // The close-all call takes these by reference, so it needs variables although their values are
    // not used here.
    int16_t no = 0;
    int16_t mode = 0;
    int16_t len = 0;
    std::string name;
    (void)lib::data::OpenCloseDOSFile(lib::data::kDOSCloseAll, no, name, mode, len, 0);
  }
  // The record in memory as the workstation's control file on C:.
  void write_control_file() const {
    std::ofstream out(root_ / "PTFDSC01", std::ios::binary | std::ios::trunc);
    out << lib::system::ChainCommon.SysCtlRecord;
  }
  std::string read_host(const std::string& rel) const {
    // A missing file reads as an empty string and not as an error.
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path root_;
};

}  // namespace exception_test
