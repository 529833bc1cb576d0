// bench_video.cpp: the cost of the terminal renderer: a full repaint (every
// cell changed) and a one-cell change, each flushed through curses, against
// writing the same output bytes straight to /dev/null. The renderer starts
// on a pseudo-terminal, then its output is sent to /dev/null, so the
// figures are the program's own work, not the terminal's. Usage:
// bench_video [figures.md]
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/video/video.h"

namespace video = platform::video;

namespace {

using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point start, int times) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / times;
}

// Fills every cell, with a character and colour that differ from round to
// round so that each round changes all cells.
void fill_all(int round) {
  uint8_t* c = video::cells();
  for (size_t i = 0; i < video::cells_size(); i += 2) {
    size_t cell = i / 2;
    c[i] = static_cast<uint8_t>(0x41 + (cell + static_cast<size_t>(round)) % 26 +
                                ((cell % 7 == 0) ? 0x70 : 0));
    c[i + 1] = static_cast<uint8_t>(((cell / 80 + static_cast<size_t>(round)) % 8) << 4 |
                                    ((cell / 9) % 16));
  }
}

std::string read_all(const char* path) {
  std::string out;
  if (FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// The bytes one flush sends after change() alters the cells.
template <typename Change>
std::string capture_flush(const char* path, Change change) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::fflush(stdout);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  change();
  video::flush();
  std::fflush(stdout);
  return read_all(path);
}

double direct_writes(int null_fd, const std::string& bytes, int times) {
  auto start = Clock::now();
  for (int i = 0; i < times; ++i) {
    ssize_t n = write(null_fd, bytes.data(), bytes.size());
    (void)n;
  }
  return micros_since(start, times);
}

// A pseudo-terminal on standard input and output, its other side drained.
struct PtyTerminal {
  int saved_in = -1;
  int saved_out = -1;
  int master = -1;
  int slave = -1;
  std::atomic<bool> draining{true};
  std::thread drain;
};

bool open_terminal(PtyTerminal& t) {
  t.saved_in = dup(STDIN_FILENO);
  t.saved_out = dup(STDOUT_FILENO);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&t.master, &t.slave, nullptr, nullptr, &size) != 0) return false;
  t.drain = std::thread([&t] {
    char buf[4096];
    while (t.draining && read(t.master, buf, sizeof buf) > 0) {
    }
  });
  dup2(t.slave, STDIN_FILENO);
  dup2(t.slave, STDOUT_FILENO);
  return true;
}

void close_terminal(PtyTerminal& t) {
  t.draining = false;
  // The drain thread's read ends once no descriptor holds the slave side.
  dup2(t.saved_out, STDOUT_FILENO);
  dup2(t.saved_in, STDIN_FILENO);
  close(t.slave);
  t.drain.join();
  close(t.master);
}

struct Figures {
  size_t full_bytes = 0, one_bytes = 0;
  double full_us = 0, one_us = 0, full_direct_us = 0, one_direct_us = 0;
};

// Runs on the started renderer; output goes to /dev/null.
Figures measure() {
  std::string scratch =
      std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
      "/bench_video." + std::to_string(getpid());
  int round = 0;
  std::string full = capture_flush(scratch.c_str(), [&] { fill_all(++round); });
  std::string one = capture_flush(scratch.c_str(), [&] { video::cells()[2 * 1000] ^= 1; });
  std::remove(scratch.c_str());
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, STDOUT_FILENO);
  constexpr int kFull = 2000, kOne = 50000;
  Figures f;
  f.full_bytes = full.size();
  f.one_bytes = one.size();
  auto start = Clock::now();
  for (int i = 0; i < kFull; ++i) {
    fill_all(++round);
    video::flush();
  }
  f.full_us = micros_since(start, kFull);
  start = Clock::now();
  for (int i = 0; i < kOne; ++i) {
    video::cells()[2 * 1000] ^= 1;
    video::flush();
  }
  f.one_us = micros_since(start, kOne);
  f.full_direct_us = direct_writes(null_fd, full, kFull * 10);
  f.one_direct_us = direct_writes(null_fd, one, kOne);
  close(null_fd);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  PtyTerminal pty;
  if (!open_terminal(pty)) return 1;
  setenv("TERM", "xterm-256color", 1);
  unsetenv("TXKEYS");
  if (video::start() != 0) return 1;
  video::flush();
  std::fflush(stdout);
  Figures f = measure();
  std::fflush(stdout);
  dup2(pty.slave, STDOUT_FILENO);
  video::stop();
  close_terminal(pty);

  char report[1024];
  std::snprintf(
      report, sizeof report,
      "| case | bytes sent | renderer (us per flush) | direct write of the same bytes (us) |\n"
      "|---|---|---|---|\n"
      "| full repaint, 2000 cells changed | %zu | %.1f | %.2f |\n"
      "| one cell changed | %zu | %.2f | %.2f |\n",
      f.full_bytes, f.full_us, f.full_direct_us, f.one_bytes, f.one_us, f.one_direct_us);
  std::fputs(report, stdout);
  // With a file name: the figures also go there, as a note.
  if (argc < 2) return 0;
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(
        out,
        "# Terminal renderer: measured figures\n\n"
        "bench_video, xterm-256color, 80 x 25, output to /dev/null after start on a pty.\n\n%s",
        report);
    std::fclose(out);
  }
  return 0;
}
