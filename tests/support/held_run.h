// held_run.h: a whole program run headless whose screen dumps go into a
// FIFO (TXSCREENDUMP names it): while the test does not read, the run
// stops at its next dumps once the pipe is full, so it stays at whatever
// wait it has reached, holding what it holds (a record lock, an open
// question); reading on lets it go on. A key script of many keys that do
// nothing at that wait (each one a wait, so a dump) makes sure the pipe
// fills before the run can get past it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace test_support {

// stdout and stderr of the run both go to out.
class HeldRun {
 public:
  explicit HeldRun(fs::path fifo) : fifo_(std::move(fifo)) {}
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  ~HeldRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      (void)wait_exit(pid_);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const fs::path& out) {
    if (mkfifo(fifo_.c_str(), 0600) != 0) return false;
    fd_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) return false;
    pid_ = spawn(args, env, out, fs::path());
    return pid_ > 0;
  }
  // Reads dumps until one shows text; false when the run ended first.
  bool read_until(const std::string& text) {
    for (;;) {
      const size_t at = seen_.find(text, searched_);
      if (at != std::string::npos) {
        searched_ = at + text.size();
        return true;
      }
      searched_ = seen_.size() > text.size() ? seen_.size() - text.size() : 0;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) {
        seen_.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          pid_ = -1;
          ssize_t got = 0;
          while ((got = read(fd_, buf, sizeof buf)) > 0)
            seen_.append(buf, static_cast<size_t>(got));
          return seen_.find(text, searched_) != std::string::npos;
        }
        usleep(2000);
      } else {
        usleep(2000);
      }
    }
  }
  // Reads on until the run ends; its exit code.
  int finish() {
    (void)read_until("\x01never\x01");
    return exit_code_;
  }
  const std::string& seen() const { return seen_; }

 private:
  fs::path fifo_;
  int fd_ = -1;
  pid_t pid_ = -1;
  int exit_code_ = -1;
  std::string seen_;
  size_t searched_ = 0;
};

}  // namespace test_support
