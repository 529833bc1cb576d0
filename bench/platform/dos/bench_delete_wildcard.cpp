// bench_delete_wildcard.cpp: KILL with a wildcard in a large folder. The
// folder holds n files "W00000.TMP"... and n / 4 others ("W00000.DAT"...)
// that the pattern does not take; delete_file("C:\WORK\*.TMP") deletes
// the n. Once with the host names in upper case, as DOS creates them, and
// once in lower case, as a host tool may leave them (each is then found
// by a scan of the folder, not by its exact name). The peer unlinks the
// same n host files by name in a loop. Each side runs alternately on a
// folder filled afresh, and the median of the rounds is printed per file,
// with the ratio, at each n; then the time of a search that finds nothing
// in the same folder (what Delete Work Files pays per name of a set that
// is not there).
//   usage: bench_delete_wildcard [scratch-dir] [rounds] [n...]
// (defaults $TMPDIR or /tmp, 5 rounds, n = 1000 and 10000)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool g_lower = false;  // host names in lower case
constexpr int kSearches = 20;

std::string name_of(int i, const char* ext) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "W%05d.%s", i, ext);
  std::string name = buf;
  if (g_lower) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

void fill(const fs::path& work, int n) {
  fs::remove_all(work);
  fs::create_directories(work);
  for (int i = 0; i < n; ++i) {
    ::close(::open((work / name_of(i, "TMP")).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
    if (i % 4 == 0) {
      ::close(::open((work / name_of(i, "DAT")).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
    }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 != 0 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = argc > 1 ? argv[1] : tmp != nullptr ? tmp : "/tmp";
  const fs::path scratch = fs::absolute(base) / "delete-bench";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000};
  fs::create_directories(scratch);
  if (platform::dos::set_drive_map("C=" + scratch.string()) != 0) return 1;
  const fs::path work = scratch / "WORK";
  for (const bool lower : {false, true}) {
    g_lower = lower;
    for (const int n : sizes) {
      std::vector<double> kill_us, unlink_us, ratios;
      for (int r = 0; r < rounds; ++r) {
        double kill = 0;
        double unl = 0;
        auto by_wildcard = [&]() {
          fill(work, n);
          const auto start = Clock::now();
          const int rc = platform::dos::delete_file("C:\\WORK\\*.TMP");
          kill = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
          return rc == 0 && std::distance(fs::directory_iterator(work), fs::directory_iterator()) ==
                                (n + 3) / 4;
        };
        auto by_unlink = [&]() {
          fill(work, n);
          const auto start = Clock::now();
          for (int i = 0; i < n; ++i) ::unlink((work / name_of(i, "TMP")).c_str());
          unl = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        };
        // Which goes first alternates, round by round.
        if (r % 2 != 0) by_unlink();
        if (!by_wildcard()) {
          std::fputs("bench_delete_wildcard: the delete failed\n", stderr);
          return 1;
        }
        if (r % 2 == 0) by_unlink();
        kill_us.push_back(kill / n);
        unlink_us.push_back(unl / n);
        ratios.push_back(kill / unl);
      }
      std::printf(
          "%s %6d files (+%d others), %d rounds: KILL *.TMP %8.2f us/file   unlink loop %6.2f "
          "us/file   ratio %6.2f\n",
          lower ? "lower-case names" : "upper-case names", n, (n + 3) / 4, rounds, median(kill_us),
          median(unlink_us), median(ratios));
      // What each name of a work-file set costs in such a folder when none
      // of it is there: one search that finds nothing.
      fill(work, n);
      std::vector<platform::dos::FoundEntry> found;
      const auto start = Clock::now();
      for (int i = 0; i < kSearches; ++i)
        (void)platform::dos::find_files("C:\\WORK\\X*.TMP", 0, found);
      std::printf(
          "%*s a search that finds nothing there: %8.3f ms\n", 16, "",
          std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kSearches);
    }
  }
  fs::remove_all(scratch);
  return 0;
}
