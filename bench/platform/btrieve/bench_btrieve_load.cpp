// bench_btrieve_load.cpp: one record-manager file under load from several
// workstations at once: W processes insert into it and R processes read it
// (get equal on random keys of 2000 preloaded records), for a fixed time,
// for (W, R) = (1, 0), (1, 8), (8, 0), (8, 8), in normal and in accelerated
// open mode. Each case runs in rounds that alternate with a run of one
// writer alone, so both see the same machine; the figures are medians of
// the rounds. Every logical call is repeated while it answers 85, up to 100
// calls with no pause, as the wrapper does. Prints, per case, the inserts a
// second against one writer alone, the longest single call of either side
// (retries included, the longest of all rounds), the share of calls that
// needed a retry and of those that still failed, the reads a second, and
// the inserts of each writer in the median round; a benchmark, not a test.
//
//   bench_btrieve_load [seconds per run] [rounds] [scratch directory]
//                      [W,R | all] [normal | accelerated | both]
// Defaults: 2, 3, $TMPDIR, all, both.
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

Figures run_worker(bool writer, int id, int mode, double start, double until) {
  Figures f;
  std::string pos(bt::kPosBlockBytes, ' ');
  std::string name = "LOAD.BTV ";
  uint16_t len = 0;
  int rc = 85;
  for (int i = 0; i < kWrapperCalls && rc == 85; ++i)
    rc = bt::call(bt::kOpen, pos, nullptr, len, name, mode);
  if (rc != 0) {
    f.open_status = rc;
    return f;
  }
  std::mt19937 rng(static_cast<unsigned>(1992 + id));
  std::string rec(kRecordBytes, '\0');
  std::string key(kKeyBytes, '\0');
  uint32_t next = 1000000u * static_cast<uint32_t>(id + 1);
  // Every process starts at the same moment, once all are open.
  while (now_s() < start) ::usleep(1000);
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

// One run: the writers' and the readers' figures, process by process.
struct Run {
  std::vector<Figures> wrote, read;
  double seconds = 0;
  bool complete = true;  // every process opened and reported
  long inserts() const {
    long n = 0;
    for (const Figures& f : wrote) n += f.calls;
    return n;
  }
  long reads() const {
    long n = 0;
    for (const Figures& f : read) n += f.calls;
    return n;
  }
};

Run run_case(int writers, int readers, int mode, double seconds) {
  Run run;
  run.seconds = seconds;
  if (!prepare_file()) {
    std::fprintf(stderr, "bench_btrieve_load: cannot create LOAD.BTV\n");
    std::exit(1);
  }
  // Half a second for the processes to start and open the file.
  const double start = now_s() + 0.5;
  const double until = start + seconds;
  struct Worker {
    pid_t pid;
    int fd;
    bool writer;
  };
  std::vector<Worker> workers;
  for (int i = 0; i < writers + readers; ++i) {
    int p[2];
    if (::pipe(p) != 0) std::exit(1);
    const bool writer = i < writers;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      const Figures f = run_worker(writer, i, mode, start, until);
      (void)!::write(p[1], &f, sizeof f);
      ::_exit(0);
    }
    ::close(p[1]);
    workers.push_back({pid, p[0], writer});
  }
  for (const Worker& w : workers) {
    Figures f;
    if (::read(w.fd, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.open_status = -1;
    ::close(w.fd);
    ::waitpid(w.pid, nullptr, 0);
    if (f.open_status != 0) run.complete = false;
    (w.writer ? run.wrote : run.read).push_back(f);
  }
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Side {
  long calls = 0, retried = 0, failed = 0, other = 0;
  double longest_s = 0;
  void add(const std::vector<Figures>& all) {
    for (const Figures& f : all) {
      calls += f.calls;
      retried += f.retried;
      failed += f.failed;
      other += f.other;
      longest_s = std::max(longest_s, f.longest_s);
    }
  }
  double share(long n) const { return calls == 0 ? 0 : 100.0 * static_cast<double>(n) / calls; }
};

// The cases to run: all four, or the one named "W,R" on the command line.
const char* g_only = nullptr;

void measure(const char* mode_name, int mode, double seconds, int rounds) {
  std::printf("%s, %.1f s a run, %d rounds, medians:\n", mode_name, seconds, rounds);
  std::printf(
      "  W  R   inserts/s  alone/s  ratio   longest write  retried  failed   reads/s  "
      "longest read  inserts per writer (median round)\n");
  const int cases[][2] = {{1, 0}, {1, 8}, {8, 0}, {8, 8}};
  for (const auto& c : cases) {
    const int writers = c[0];
    const int readers = c[1];
    if (g_only != nullptr && std::to_string(writers) + "," + std::to_string(readers) != g_only) {
      continue;
    }
    std::vector<double> alone, loaded, reads;
    std::vector<Run> runs;
    Side w, r;
    bool complete = true;
    for (int i = 0; i < rounds; ++i) {
      // Alone first in odd rounds, second in even ones.
      for (int half = 0; half < 2; ++half) {
        if ((half == 0) == (i % 2 == 0)) {
          const Run a = run_case(1, 0, mode, seconds);
          alone.push_back(static_cast<double>(a.inserts()) / seconds);
          complete = complete && a.complete;
        } else {
          Run b = run_case(writers, readers, mode, seconds);
          loaded.push_back(static_cast<double>(b.inserts()) / seconds);
          reads.push_back(static_cast<double>(b.reads()) / seconds);
          w.add(b.wrote);
          r.add(b.read);
          complete = complete && b.complete;
          runs.push_back(std::move(b));
        }
      }
    }
    const double m = median(loaded);
    const double a = median(alone);
    // The round whose inserts/s is nearest the median gives the per-writer counts.
    const Run* shown = &runs.front();
    for (const Run& run : runs) {
      const double d = std::abs(static_cast<double>(run.inserts()) / seconds - m);
      if (d < std::abs(static_cast<double>(shown->inserts()) / seconds - m)) shown = &run;
    }
    std::string per;
    for (const Figures& f : shown->wrote) per += " " + std::to_string(f.calls);
    char longest_read[32] = "-";
    if (readers > 0) std::snprintf(longest_read, sizeof longest_read, "%.3f s", r.longest_s);
    std::printf("  %d  %d  %9.0f  %8.0f  %5.2f   %9.3f s   %5.2f %%  %5.2f %%  %8.0f  %12s %s%s\n",
                writers, readers, m, a, a > 0 ? m / a : 0, w.longest_s, w.share(w.retried),
                w.share(w.failed), median(reads), longest_read, per.c_str(),
                complete ? "" : "  (an open failed)");
    if (w.other + r.other > 0) std::printf("     other failing statuses: %ld\n", w.other + r.other);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const fs::path dir = scratch_dir(argc, argv, 3, "bench_btrieve_load");
  const std::string modes = argc > 5 ? argv[5] : "both";
  if (argc > 4 && std::string(argv[4]) != "all") g_only = argv[4];
  fs::create_directories(dir);
  if (seconds <= 0 || rounds <= 0 || platform::dos::set_drive_map("C=" + dir.string()) != 0) {
    std::fprintf(stderr,
                 "usage: bench_btrieve_load [seconds per run] [rounds] [directory] [W,R | all] "
                 "[normal | accelerated | both]\n");
    return 2;
  }
  if (modes != "accelerated") measure("normal (synchronous=NORMAL)", 0, seconds, rounds);
  if (modes != "normal") measure("accelerated (synchronous=OFF)", -1, seconds, rounds);
  fs::remove_all(dir);
  return 0;
}
