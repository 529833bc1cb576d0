// bench_btrieve_load.cpp: one record-manager file under load from several
// workstations at once: W processes insert into it and R processes read it
// (get equal on random keys), all in normal open mode, for a fixed time.
// Every logical call is repeated while it answers 85, up to 100 calls with
// no pause, as the wrapper does. Prints the throughput of each side, the
// longest single call (retries included), the share of calls that needed a
// retry and of those that still failed, and how evenly the writers got
// their turn; a benchmark, not a test.
//
//   bench_btrieve_load [seconds] [writers] [readers] [scratch directory]
// Defaults: 5, 8, 8, $TMPDIR.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/platform/btrieve/bench_records.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace {

using namespace bench_records;

constexpr uint32_t kPreloaded = 2000;
constexpr int kWrapperCalls = 100;

// What one process measured; sent to the parent through a pipe.
struct Figures {
  long calls = 0;       // logical calls made
  long retried = 0;     // needed more than one call
  long failed = 0;      // still 85 after 100 calls
  long other = 0;       // any other failing status
  int open_status = 0;  // of the open, after the wrapper's repeats
  double longest_s = 0;
};

// One logical call as the wrapper makes it.
template <class Call>
void timed_call(Figures& f, Call call) {
  const double start = now_s();
  int rc = 85;
  int made = 0;
  while (rc == 85 && made < kWrapperCalls) {
    rc = call();
    ++made;
  }
  f.longest_s = std::max(f.longest_s, now_s() - start);
  ++f.calls;
  if (made > 1) ++f.retried;
  if (rc == 85) ++f.failed;
  if (rc != 85 && rc != 0) ++f.other;
}

Figures run_worker(bool writer, int id, double until) {
  Figures f;
  std::string pos(bt::kPosBlockBytes, ' ');
  std::string name = "LOAD.BTV ";
  uint16_t len = 0;
  int rc = 85;
  for (int i = 0; i < kWrapperCalls && rc == 85; ++i)
    rc = bt::call(bt::kOpen, pos, nullptr, len, name, 0);
  if (rc != 0) {
    f.open_status = rc;
    return f;
  }
  std::mt19937 rng(static_cast<unsigned>(1992 + id));
  std::string rec(kRecordBytes, '\0');
  std::string key(kKeyBytes, '\0');
  uint32_t next = 1000000u * static_cast<uint32_t>(id + 1);
  while (now_s() < until) {
    if (writer) {
      const std::string fresh = record_for(next++);
      timed_call(f, [&] {
        rec = fresh;
        len = kRecordBytes;
        return bt::call(bt::kInsert, pos, reinterpret_cast<uint8_t*>(rec.data()), len, key, 0);
      });
    } else {
      const std::string wanted = key_text(static_cast<uint32_t>(rng() % kPreloaded) * 7 + 3);
      timed_call(f, [&] {
        key = wanted;
        len = kRecordBytes;
        return bt::call(bt::kGetEqual, pos, reinterpret_cast<uint8_t*>(rec.data()), len, key, 0);
      });
    }
  }
  (void)bt::call(bt::kClose, pos, nullptr, len, key, 0);
  return f;
}

bool prepare_file() {
  std::string pos(bt::kPosBlockBytes, ' ');
  std::string key = "LOAD.BTV ";
  uint16_t len = 0;
  if (!create_and_open(pos, key, len, -1)) {
    return false;
  }
  std::string k(kKeyBytes, '\0');
  for (uint32_t n = 0; n < kPreloaded; ++n) {
    std::string rec = record_for(n * 7 + 3);
    len = kRecordBytes;
    if (bt::call(bt::kInsert, pos, reinterpret_cast<uint8_t*>(rec.data()), len, k, 0) != 0)
      return false;
  }
  return bt::call(bt::kClose, pos, nullptr, len, k, 0) == 0;
}

void report(const char* side, const std::vector<Figures>& all, double seconds) {
  Figures sum;
  long fewest = -1;
  long most = 0;
  std::string opens;
  for (const Figures& f : all) {
    if (f.open_status != 0) opens += " " + std::to_string(f.open_status);
    sum.calls += f.calls;
    sum.retried += f.retried;
    sum.failed += f.failed;
    sum.other += f.other;
    sum.longest_s = std::max(sum.longest_s, f.longest_s);
    fewest = fewest < 0 ? f.calls : std::min(fewest, f.calls);
    most = std::max(most, f.calls);
  }
  const double calls = static_cast<double>(std::max(sum.calls, 1L));
  std::printf(
      "  %-8s %9.0f calls/s   longest %8.3f s   retried %6.2f %%   failed (85) %6.2f %%   "
      "other %ld   per process %ld to %ld   failed opens:%s\n",
      side, static_cast<double>(sum.calls) / seconds, sum.longest_s,
      100.0 * static_cast<double>(sum.retried) / calls,
      100.0 * static_cast<double>(sum.failed) / calls, sum.other, fewest, most,
      opens.empty() ? " none" : opens.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int writers = argc > 2 ? std::atoi(argv[2]) : 8;
  const int readers = argc > 3 ? std::atoi(argv[3]) : 8;
  const fs::path dir = scratch_dir(argc, argv, 4, "bench_btrieve_load");
  fs::create_directories(dir);
  if (seconds <= 0 || writers < 0 || readers < 0 ||
      platform::dos::set_drive_map("C=" + dir.string()) != 0 || !prepare_file()) {
    std::fprintf(stderr, "usage: bench_btrieve_load [seconds] [writers] [readers] [directory]\n");
    return 2;
  }
  const double until = now_s() + seconds;
  struct Worker {
    pid_t pid;
    int fd;
    bool writer;
  };
  std::vector<Worker> workers;
  for (int i = 0; i < writers + readers; ++i) {
    int p[2];
    if (::pipe(p) != 0) return 1;
    const bool writer = i < writers;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      const Figures f = run_worker(writer, i, until);
      (void)!::write(p[1], &f, sizeof f);
      ::_exit(0);
    }
    ::close(p[1]);
    workers.push_back({pid, p[0], writer});
  }
  std::vector<Figures> wrote, read;
  for (const Worker& w : workers) {
    Figures f;
    if (::read(w.fd, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.open_status = -1;
    ::close(w.fd);
    ::waitpid(w.pid, nullptr, 0);
    (w.writer ? wrote : read).push_back(f);
  }
  std::printf("%d writers (insert) and %d readers (get equal), normal mode, %.1f s:\n", writers,
              readers, seconds);
  if (writers > 0) report("writers", wrote, seconds);
  if (readers > 0) report("readers", read, seconds);
  fs::remove_all(dir);
  return 0;
}
