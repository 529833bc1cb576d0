// txutil_run.h: TXUTIL end to end on an installation that mkinstall
// wrote with the built programs: a key script in, the screen dumps out,
// started from DOS in the system directory with a command line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/ui/demo_install.h"
#include "tests/e2e/ui/screen_dumps.h"
#include "tools/mkinstall/installation.h"

namespace txutil_run {

namespace fs = std::filesystem;
using screen_dumps::Dump;

struct Result {
  int exit_code = -1;
  std::string err;
  std::vector<Dump> dumps;
};

class TxUtil : public ::testing::Test {
 protected:
  void SetUp() override { install(); }

  // Writes the installation afresh into an emptied scratch folder.
  void install() {
    dir_ = demo_install::scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    more_drives_.clear();
    tools::mkinstall::InstallOptions options;
    options.dir = dir_.string();
    const char* build = std::getenv("TX_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    options.build_dir = build;
    tools::mkinstall::InstallLayout layout;
    std::string error;
    ASSERT_EQ(tools::mkinstall::make_layout(options, layout, error), 0) << error;
    ASSERT_EQ(tools::mkinstall::write_installation(layout, error), 0) << error;
    c_ = dir_ / "c";
  }

  // Runs TXUTIL.EXE with the command line args and the key script.
  Result run(const std::vector<std::string>& args, const std::string& script,
             const std::vector<std::string>& extra_env = {}) {
    const fs::path keys = dir_ / "keys.txt";
    const fs::path dump = dir_ / "dump.txt";
    std::ofstream(keys) << script << "\n";
    fs::remove(dump);
    // F: is a network drive holding the work directories at its root, as
    // the directory builders name them on a drive other than the system's
    // (F:\PTWK92, F:\PTLW92): the folder of C:\VELTAX.
    std::vector<std::string> env = {
        "TXDRIVES=C=" + c_.string() + ";F=" + (c_ / "VELTAX").string() + ",remote" + more_drives_,
        "TXCURDIR=C:\\VELTAX\\PTPG92",
        "WSID=01",
        "PATH=/usr/bin:/bin",
        "TXKEYS=" + keys.string(),
        "TXSCREENDUMP=" + dump.string(),
        "TXVIDEO=colour",
        "TXSYSLOG=" + (dir_ / "journal.txt").string()};
    for (const std::string& e : extra_env) {  // a setting given again replaces the fixture's
      const std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
      env.push_back(e);
    }
    std::vector<std::string> argv = {(c_ / "VELTAX/PTPG92/TXUTIL.EXE").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.exit_code = demo_install::run(argv, env, dir_ / "out.txt", dir_ / "err.txt");
    r.err = demo_install::read_file(dir_ / "err.txt");
    r.dumps = screen_dumps::parse_dumps(demo_install::read_file(dump));
    return r;
  }

  bool has(const std::string& below_c) const { return fs::exists(c_ / below_c); }
  std::string file(const std::string& below_c) const {
    return demo_install::read_file(c_ / below_c);
  }
  // Every run ends on the program's own screen with the end message.
  static void ends_on_menu_message(const Result& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(r.dumps.empty());
    EXPECT_TRUE(screen_dumps::shows(r.dumps.back(), " RETURNING TO MENU"));
  }

  fs::path dir_;
  fs::path c_;
  std::string more_drives_;  // ";D=/host/dir" entries added to the drive map
};

}  // namespace txutil_run
