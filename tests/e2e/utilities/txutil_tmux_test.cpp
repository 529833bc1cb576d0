// TXUTIL through the real terminal: the prior year's removal runs the
// system log program, which gets the terminal in its ordinary mode, reads
// a line from it, and gives it back; the program then ends on its own
// screen. Skipped when tmux is not installed.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "txutil_run.h"

namespace {

using namespace txutil_run;
using demo_install::read_file;

class Pane {
 public:
  explicit Pane(fs::path dir) : dir_(std::move(dir)) {
    static int serial = 0;
    socket_ = "txutil" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  }
  ~Pane() { tmux({"kill-server"}); }
  int tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return demo_install::run(args, {"PATH=/usr/bin:/bin", "TERM=xterm-256color"}, dir_ / "tmux.out",
                             dir_ / "tmux.err");
  }
  std::string capture() {
    tmux({"capture-pane", "-p", "-t", "util"});
    return read_file(dir_ / "tmux.out");
  }
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 150; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void keys(std::vector<std::string> k) {
    k.insert(k.begin(), {"send-keys", "-t", "util"});
    tmux(k);
  }

 private:
  fs::path dir_;
  std::string socket_;
};

bool have_tmux() {
  return demo_install::run({"tmux", "-V"}, {"PATH=/usr/bin:/bin"}, "/dev/null", "/dev/null") == 0;
}

TEST_F(TxUtil, LogProgramGetsTheTerminalAndGivesItBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  fs::copy_file(TERMINAL_CHILD_PATH, c_ / "VELTAX/TXSYCL92.EXE",
                fs::copy_options::overwrite_existing);
  Pane p(dir_);
  const std::string command =
      "cd '" + (c_ / "VELTAX/PTPG92").string() + "' && env TXDRIVES='C=" + c_.string() +
      "' 'TXCURDIR=C:\\VELTAX\\PTPG92' WSID=01 '" + (c_ / "VELTAX/PTPG92/TXUTIL.EXE").string() +
      "' 408; echo EXIT=$?; sleep 60";
  ASSERT_EQ(p.tmux({"new-session", "-d", "-s", "util", "-x", "80", "-y", "25", command}), 0);
  ASSERT_TRUE(p.wait_for("permanently deleted from drive C:")) << p.capture();
  p.keys({"Tab", "Enter"});
  ASSERT_TRUE(p.wait_for("CHILD RUNNING tty=1")) << p.capture();
  p.keys({"hello", "Enter"});
  ASSERT_TRUE(p.wait_for("EXIT=0")) << p.capture();
  const std::string screen = p.capture();
  EXPECT_NE(screen.find("CHILD GOT [hello]"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(c_ / "VELTAX/PTPG91"));
}

}  // namespace
