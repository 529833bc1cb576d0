// bench_signon.cpp: a command-line sign-on on an installation of
// mkinstall, as whole processes: TXSIGNON checks the command line, opens
// the DC, menu-option and control files, creates the operator's
// configuration file, queues option 12 and hands over to the menu
// stand-in, which draws its first screen and ends there (headless, the
// key script empty). The peer is a bare chain of the same number of
// trivial programs (2) handing over with exec, run in the same loop. It
// prints the mean wall time of each, their ratio, and the largest
// resident set of one run of each.
//   usage: bench_signon <build-dir> <scratch-dir> [runs]
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

using test_support::read_file;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench_signon <build-dir> <scratch-dir> [runs]\n", stderr);
    return 2;
  }
  const fs::path build = fs::absolute(argv[1]);
  const fs::path dir = fs::absolute(argv[2]) / "signon-bench";
  const int runs = argc > 3 ? std::atoi(argv[3]) : 50;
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
  double signon_s = 0, chain_s = 0;
  long signon_rss = 0, chain_rss = 0;
  for (int i = 0; i < runs; ++i) {
    std::ofstream(system / "PTFDSC01", std::ios::binary | std::ios::trunc) << fresh;
    const Outcome s = run({signon, "ABC", "C123", "12"}, env);
    if (s.exit_code != 3) {  // 3: the menu waited on its first screen
      std::fprintf(stderr, "bench_signon: the sign-on ended with %d\n", s.exit_code);
      return 1;
    }
    const Outcome c = run({chain, "1"}, env);  // two programs: itself, then one exec
    signon_s += s.seconds;
    chain_s += c.seconds;
    signon_rss = std::max(signon_rss, s.max_rss_kb);
    chain_rss = std::max(chain_rss, c.max_rss_kb);
  }
  std::printf(
      "%d runs: sign-on to the menu's first screen %8.2f ms   bare exec chain of 2 %6.2f ms"
      "   ratio %6.1f\n",
      runs, 1000 * signon_s / runs, 1000 * chain_s / runs, signon_s / chain_s);
  std::printf("largest resident set: sign-on chain %ld KiB   bare exec chain %ld KiB\n", signon_rss,
              chain_rss);
  fs::remove_all(dir);
  return 0;
}
