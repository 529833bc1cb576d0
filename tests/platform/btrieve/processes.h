// processes.h: other workstations for the record-manager tests, as forked
// processes that report to the parent through one pipe and take orders
// through another.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace btrieve_test {

inline void send(int fd, int v) {
  (void)!::write(fd, &v, sizeof v);
}
inline int receive(int fd) {
  int v = 0;
  return ::read(fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v) ? v : -1;
}
// True when an order (or the end of the orders) is waiting on fd.
inline bool order_waiting(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLIN;
  return ::poll(&p, 1, 0) > 0;
}

// A child process: it reports to the parent through up and takes orders
// through down; it ends when the parent closes down or kills it.
struct Child {
  pid_t pid = -1;
  int up = -1;
  int down = -1;

  int report() const { return receive(up); }
  // The next report, or -998 when none comes within seconds (the child is
  // stuck: a hang becomes a failure instead of a test that never ends).
  int report_within(int seconds) const {
    struct pollfd p {};
    p.fd = up;
    p.events = POLLIN;
    if (::poll(&p, 1, seconds * 1000) <= 0) return -998;
    return receive(up);
  }
  void order(int v) const { send(down, v); }
  int finish() {
    ::close(down);
    ::close(up);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  void kill() {
    if (pid > 0) ::kill(pid, SIGKILL);
    finish();
  }
};

// Kills the child at the end of a scope unless it was finished: a test that
// stops a child and then fails an assertion leaves no stopped process behind
// (one would keep the test's output open, and the test run waiting).
struct KillAtExit {
  Child& child;
  explicit KillAtExit(Child& c) : child(c) {}
  KillAtExit(const KillAtExit&) = delete;
  KillAtExit& operator=(const KillAtExit&) = delete;
  ~KillAtExit() {
    if (child.pid > 0) child.kill();
  }
};

// Runs body(up, down) in a child process that exits when body returns.
template <class Body>
Child spawn(Body body) {
  int up[2] = {-1, -1};
  int down[2] = {-1, -1};
  if (::pipe(up) != 0 || ::pipe(down) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(up[0]);
    ::close(down[1]);
    body(up[1], down[0]);
    ::_exit(0);
  }
  ::close(up[1]);
  ::close(down[0]);
  return {pid, up[0], down[1]};
}

}  // namespace btrieve_test
