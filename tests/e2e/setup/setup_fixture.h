// setup_fixture.h: an installation written by mkinstall (with the build
// tree's programs) and TXSETUP run in it headless: a key script in, the
// screen dumps out, and a run that can be held at a wait (its dumps go
// through a FIFO the test reads) so another workstation can meet its
// record lock.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/ui/screen_dumps.h"
#include "tests/support/held_run.h"
#include "tests/support/process.h"

namespace setup_test {

namespace fs = std::filesystem;
using screen_dumps::Dump;

using test_support::read_file;
using test_support::wait_exit;

// stdout and stderr both to out.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const fs::path& out) {
  return test_support::spawn(args, env, out, fs::path());
}

struct SetupRun {
  int rc = -1;
  std::string output;
  std::vector<Dump> dumps;
};

class SetupInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = test_support::scratch(std::string(info->test_suite_name()) + "." + info->name());
    const std::string build = std::getenv("TX_BUILD_DIR");
    std::vector<std::string> args = {build + "/tools/mkinstall/mkinstall", "--build", build,
                                     (dir_ / "inst").string()};
    ASSERT_EQ(wait_exit(spawn(args, {"PATH=/usr/bin:/bin"}, dir_ / "mkinstall.out")), 0)
        << read_file(dir_ / "mkinstall.out");
    // A second workstation of the same installation.
    fs::copy_file(system_dir() / "PTFDSC01", system_dir() / "PTFDSC02");
  }

  fs::path system_dir() const { return dir_ / "inst/c/VELTAX/PTPG92"; }

  std::vector<std::string> env(const std::string& ws, const std::string& keys,
                               const std::string& dump) const {
    std::vector<std::string> e = {"TXDRIVES=C=" + (dir_ / "inst/c").string(),
                                  "TXCURDIR=C:\\VELTAX\\PTPG92",
                                  "WSID=" + ws,
                                  "PATH=/usr/bin:/bin",
                                  "TXKEYS=" + keys,
                                  "TXSCREENDUMP=" + dump,
                                  "TXSPOOLDIR=" + (dir_ / "spool").string()};
    for (const std::string& x : extra_env_) e.push_back(x);
    return e;
  }

  fs::path write_keys(const std::string& name, const std::string& keys) {
    const fs::path p = dir_ / (name + ".keys");
    std::ofstream(p, std::ios::binary) << keys;
    return p;
  }

  // Runs TXSETUP with the command-line words until it ends.
  SetupRun run(const std::vector<std::string>& words, const std::string& keys,
               const std::string& ws = "01") {
    const std::string name = "run" + std::to_string(++runs_);
    const fs::path k = write_keys(name, keys);
    const fs::path d = dir_ / (name + ".dump");
    std::vector<std::string> args = {(system_dir() / "TXSETUP.EXE").string()};
    for (const std::string& w : words) args.push_back(w);
    SetupRun r;
    r.rc = wait_exit(spawn(args, env(ws, k.string(), d.string()), dir_ / (name + ".out")));
    r.output = read_file(dir_ / (name + ".out"));
    r.dumps = screen_dumps::parse_dumps(read_file(d));
    return r;
  }

  fs::path dir_;
  std::vector<std::string> extra_env_;
  int runs_ = 0;
};

// A TXSETUP run held at a wait (see tests/support/held_run.h), so another
// workstation can meet what it holds.
class HeldRun : public test_support::HeldRun {
 public:
  HeldRun(SetupInstall& install, const fs::path& fifo) : test_support::HeldRun(fifo) {
    (void)install;
  }
};

}  // namespace setup_test
