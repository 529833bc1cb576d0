// screens_fixture.h: the harness of the set-up screens' tests: the headless
// screen with typed keys (ui_fixture.h) over a demo installation written
// by mkinstall's families into the test's scratch folder, its drive C:
// mapped, and the workstation's control record loaded from it. Program
// exceptions go to the unattended log instead of waiting for keys.
#pragma once

#include <filesystem>
#include <string>

#include "lib/data/dos_file_registry.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/ui/code_list.h"
#include "lib/ui/forms.h"
#include "lib/ui/select_list.h"
#include "platform/dos/dos.h"
#include "programs/setup/page_files.h"
#include "tests/lib/ui/ui_fixture.h"
#include "tests/support/process.h"
#include "tools/mkinstall/installation.h"

namespace screens_test {

namespace fs = std::filesystem;

using test_support::read_file;

class ScreensTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    tools::mkinstall::InstallOptions options;
    options.dir = dir_.string();
    options.build_dir = (dir_ / "no-build").string();  // an empty tree: no programs
    fs::create_directories(options.build_dir);
    std::string error;
    ASSERT_EQ(tools::mkinstall::make_layout(options, layout_, error), 0) << error;
    ASSERT_EQ(tools::mkinstall::write_installation(layout_, error), 0) << error;
    ASSERT_EQ(platform::dos::set_drive_map("C=" + layout_.drive_root), 0);
    ASSERT_EQ(platform::dos::change_dir(layout_.system_dir()), 0);
    setenv("WSID", "01", 1);
    unsetenv("TMP");
    unsetenv("TEMP");
    namespace sys = lib::system;
    sys::ChainCommon.DOSFileTable = {};
    sys::ChainCommon.SysCtlRecord = read_file(system_dir() / "PTFDSC01");
    sys::ChainCommon.SysCtlFileNo = 1;
    ui_test::set_field(98, "12340");  // exceptions go to the log
    lib::ui::CodeListBlock = lib::ui::CodeListBlockRecord{};
    lib::ui::SetFormHooks({});
    lib::ui::SetSelectListHooks({});
    programs::setup::ResetPageFiles();
    programs::setup::PXStringSpace = programs::setup::kDefaultStringSpace;
  }
  void TearDown() override {
    platform::dos::close_all_files();
    lib::system::ChainCommon.DOSFileTable = {};
    lib::ui::SetFormHooks({});
    UiTest::TearDown();
  }
  fs::path system_dir() const { return layout_.host_path(layout_.system_dir()); }
  std::string read_system(const std::string& name) const { return read_file(system_dir() / name); }
  void write_system(const std::string& name, const std::string& bytes) const {
    test_support::write_file(system_dir() / name, bytes);
  }
  // The unattended exception log ("" when nothing was reported).
  std::string reports() const {
    return read_file(layout_.host_path(layout_.common_dir()) + "/WK1234__.TMP");
  }

  fs::path dir_;
  tools::mkinstall::InstallLayout layout_;
};

}  // namespace screens_test
