// bench_signon.cpp: a command-line sign-on on an installation of
// mkinstall, as whole processes: TXSIGNON checks the command line, opens
// the DC, menu-option and control files, queues option 12 and hands over
// to the menu stand-in, which draws its first screen and ends there
// (headless, the key script empty). The operator exists: one sign-on
// before the timed runs creates the configuration file, as an operator's
// first day does. The peer is a bare chain of the same number of trivial
// programs (2) handing over with exec. The two run alternately, run by
// run, so a change in the machine's load falls on both; it prints the
// median wall time of each, the median of the per-run ratios, and the
// largest resident set of one run of each.
//   usage: bench_signon <build-dir> <scratch-dir> [runs] [--keep]
// --keep leaves the installation in <scratch-dir>/signon-bench and prints
// the settings of a sign-on there (for strace or perf).
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Outcome {
  double seconds = 0;
  long max_rss_kb = 0;
  int exit_code = -1;
};

// Times argv from its start to its end, output thrown away.
Outcome run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Outcome o;
  const auto start = Clock::now();
  const pid_t pid = test_support::spawn(argv, env, "/dev/null", "/dev/null");
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    o.max_rss_kb = usage.ru_maxrss;
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return o;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 != 0 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

using test_support::read_file;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() < 2) {
    std::fputs("usage: bench_signon <build-dir> <scratch-dir> [runs] [--keep]\n", stderr);
    return 2;
  }
  const fs::path build = fs::absolute(args[0]);
  const fs::path dir = fs::absolute(args[1]) / "signon-bench";
  const int runs = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 50;
  fs::remove_all(dir);
  fs::create_directories(dir);
  Outcome made = run({(build / "tools/mkinstall/mkinstall").string(), "--build", build.string(),
                      (dir / "inst").string()},
                     {"PATH=/usr/bin:/bin"});
  if (made.exit_code != 0) {
    std::fputs("bench_signon: mkinstall failed\n", stderr);
    return 1;
  }
  const fs::path system = dir / "inst/c/VELTAX/PTPG92";
  const std::string fresh = read_file(system / "PTFDSC01");
  std::ofstream(dir / "keys").close();
  const std::vector<std::string> env = {"TXDRIVES=C=" + (dir / "inst/c").string(),
                                        "TXCURDIR=C:\\VELTAX\\PTPG92",
                                        "WSID=01",
                                        "PATH=/usr/bin:/bin",
                                        "TXEMSDIR=" + (dir / "ems").string(),
                                        "TXKEYS=" + (dir / "keys").string(),
                                        "TXSCREENDUMP=/dev/null"};
  const std::string signon = (system / "TXSIGNON.EXE").string();
  const std::string chain = (build / "bench/programs/signon/exec_chain").string();
  // Each run starts from the same workstation record; the first one
  // creates the operator's configuration file and is not timed.
  auto sign_on = [&]() {
    std::ofstream(system / "PTFDSC01", std::ios::binary | std::ios::trunc) << fresh;
    return run({signon, "ABC", "C123", "12"}, env);
  };
  auto ended_badly = [](const Outcome& s) {
    if (s.exit_code == 3) return false;  // 3: the menu waited on its first screen
    std::fprintf(stderr, "bench_signon: the sign-on ended with %d\n", s.exit_code);
    return true;
  };
  if (ended_badly(sign_on())) return 1;
  (void)run({chain, "1"}, env);
  std::vector<double> signon_ms, chain_ms, ratios;
  long signon_rss = 0, chain_rss = 0;
  for (int i = 0; i < runs; ++i) {
    // Which goes first alternates too, so neither always follows the other.
    Outcome s, c;
    if (i % 2 == 0) {
      s = sign_on();
      c = run({chain, "1"}, env);  // two programs: itself, then one exec
    } else {
      c = run({chain, "1"}, env);
      s = sign_on();
    }
    if (ended_badly(s)) return 1;
    signon_ms.push_back(1000 * s.seconds);
    chain_ms.push_back(1000 * c.seconds);
    ratios.push_back(s.seconds / c.seconds);
    signon_rss = std::max(signon_rss, s.max_rss_kb);
    chain_rss = std::max(chain_rss, c.max_rss_kb);
  }
  std::printf(
      "%d alternating runs, medians: sign-on to the menu's first screen %7.2f ms   bare exec "
      "chain of 2 %6.2f ms   ratio %5.2f\n",
      runs, median(signon_ms), median(chain_ms), median(ratios));
  std::printf("largest resident set: sign-on chain %ld KiB   bare exec chain %ld KiB\n", signon_rss,
              chain_rss);
  if (keep) {
    std::ofstream(system / "PTFDSC01", std::ios::binary | std::ios::trunc) << fresh;
    std::printf("kept: %s\nsettings:", dir.c_str());
    for (const std::string& e : env) std::printf(" '%s'", e.c_str());
    std::printf("\ncommand: %s ABC C123 12\n", signon.c_str());
  } else {
    fs::remove_all(dir);
  }
  return 0;
}
