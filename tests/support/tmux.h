// tmux.h: a program driven through a real terminal: a tmux server of its
// own, one session in it, keys sent as a terminal sends them and the
// pane's text read back, or every byte the program sent to the terminal
// recorded (a frame that was shown only for a moment is in the record).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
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

  // Recording what reaches the terminal: the session's command is made to
  // wait at a gate (a fifo) so that record() starts before the program
  // writes anything; open_gate() lets it go on.
  std::string gated(const std::string& command) {
    const fs::path gate = dir_ / "gate";
    fs::remove(gate);
    (void)mkfifo(gate.c_str(), 0600);
    return "cat '" + gate.string() + "' >/dev/null; " + command;
  }
  void record() {
    const fs::path part = dir_ / "terminal.part";
    (void)tmux({"pipe-pane", "-t", session_,
                "cat > '" + part.string() + "' && mv '" + part.string() + "' '" +
                    (dir_ / "terminal.bytes").string() + "'"});
  }
  bool open_gate() {
    const fs::path gate = dir_ / "gate";
    for (int i = 0; i < wait_seconds_ * 10; ++i) {
      int fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until the reader is there
      if (fd >= 0) {
        close(fd);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Ends the recording and returns its text: the characters sent, without
  // the control sequences between them.
  std::string recorded() {
    (void)tmux({"pipe-pane", "-t", session_});
    const fs::path done = dir_ / "terminal.bytes";
    for (int i = 0; i < wait_seconds_ * 10 && !fs::exists(done); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return terminal_text(read_file(done));
  }
  static std::string terminal_text(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b && i + 1 < bytes.size()) {
        char kind = bytes[++i];
        if (kind == '[') {  // CSI: parameters up to a final byte
          while (i + 1 < bytes.size() && (bytes[i + 1] < 0x40 || bytes[i + 1] > 0x7e)) ++i;
          ++i;
        } else if (kind == ']') {  // OSC: up to BEL or ESC backslash
          while (i + 1 < bytes.size() && bytes[i + 1] != '\a' && bytes[i + 1] != 0x1b) ++i;
          ++i;
        } else if (kind == '(' || kind == ')') {
          ++i;
        }
        continue;
      }
      if (c >= 0x20) text += static_cast<char>(c);
    }
    return text;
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
