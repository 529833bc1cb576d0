// tmux.h: a program driven through a real terminal: a tmux server of its
// own, one session in it, keys sent as a terminal sends them and the
// pane's text read back.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace test_support {

class Tmux {
 public:
  // tmux's replies go to dir/tmux.out and dir/tmux.err. The server is one
  // of its own per use (prefix, pid and a serial): one that was just
  // killed may still be closing its socket. wait_for gives up after
  // wait_seconds.
  Tmux(fs::path dir, const std::string& prefix, std::string session, int wait_seconds)
      : dir_(std::move(dir)), session_(std::move(session)), wait_seconds_(wait_seconds) {
    static int serial = 0;
    socket_ = prefix + std::to_string(getpid()) + "-" + std::to_string(++serial);
  }
  ~Tmux() { (void)tmux({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  int tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return run(args, {"PATH=/usr/bin:/bin", "TERM=xterm-256color"}, dir_ / "tmux.out",
               dir_ / "tmux.err");
  }
  std::string capture() {
    (void)tmux({"capture-pane", "-p", "-t", session_});
    return read_file(dir_ / "tmux.out");
  }
  // Waits until the pane shows text.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < wait_seconds_ * 10; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void keys(std::vector<std::string> k) {
    k.insert(k.begin(), {"send-keys", "-t", session_});
    (void)tmux(k);
  }

 private:
  fs::path dir_;
  std::string session_;
  std::string socket_;
  int wait_seconds_ = 15;
};

inline bool have_tmux() {
  return run({"tmux", "-V"}, {"PATH=/usr/bin:/bin"}, "/dev/null", "/dev/null") == 0;
}

}  // namespace test_support
