// bench_sd_format.cpp: an "FD" format read from the format file against
// the same format taken from the expanded-memory cache, for a small
// format (6 fields) and one that takes a cache page of its own (585
// fields). Each read is a new ReadSDFormat of header and descriptors (mode
// 2), the program's one-format copy forgotten first; a third line per
// format adds the field layout and edit lists (mode 3), which always come
// from the file. Prints the times and the ratios; a benchmark, not a test.
//
//   bench_sd_format [reads] [scratch directory]      (defaults 2000, $TMPDIR)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/data/sd_cache.h"
#include "lib/data/sd_format.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/sd_formats.h"

namespace {

namespace fs = std::filesystem;
namespace sys = lib::system;
using namespace lib::data;

constexpr const char* kFile = "C:\\VELTAX\\TXPG92\\TXUPFMNT.BTV";

double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Seconds per read of format FD number, with the cache on (field 99 = 8)
// or off (0).
double per_read(int16_t file, int16_t number, int16_t mode, bool cached, int reads) {
  sys::PutSysField(99, cached ? "8" : "0", "");
  ResetSDFCache();
  SDHeader h;
  h.Type = "FD";
  h.Number = number;
  ResetSDFormat();
  if (ReadSDFormat(h, file, 0, 2) != 0) std::exit(1);  // stores it when cached
  const double start = now_s();
  for (int i = 0; i < reads; ++i) {
    ResetSDFormat();
    h.Type = "FD";
    h.Number = number;
    if (ReadSDFormat(h, file, 0, mode) != 0) std::exit(1);
  }
  const double t = (now_s() - start) / reads;
  if (cached && SDFCache.SDFDirectory[static_cast<size_t>(number - 1)].Offset == 0) {
    std::fprintf(stderr, "bench_sd_format: format %d was not cached\n", number);
    std::exit(1);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::atoi(argv[1]) : 2000;
  const char* tmp = std::getenv("TMPDIR");
  fs::path dir = fs::path(argc > 2 ? argv[2] : (tmp != nullptr ? tmp : "/tmp")) /
                 ("bench_sd_format." + std::to_string(getpid()));
  fs::create_directories(dir / "c/VELTAX/TXPG92");
  fs::create_directories(dir / "ems");
  fs::permissions(dir / "ems", fs::perms::owner_all);
  setenv("TXEMSDIR", (dir / "ems").c_str(), 1);
  setenv("TXEMSPAGES", "64", 1);
  setenv("WSID", "B1", 1);
  if (platform::dos::set_drive_map("C=" + (dir / "c").string()) != 0) return 1;
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  tools::mkinstall::InstallLayout layout;
  std::string error;
  if (tools::mkinstall::write_sd_formats(layout, error) != 0) {
    std::fprintf(stderr, "bench_sd_format: %s\n", error.c_str());
    return 1;
  }
  std::string name = kFile;
  int16_t file = 0;
  if (OpenSDFile(0, file, name, 0) != 0) return 1;

  std::printf("%d reads each; us per read\n", reads);
  std::printf("%-34s %10s %10s %8s\n", "format", "file", "cache", "ratio");
  struct Case {
    const char* what;
    int16_t number;
    int16_t mode;
  };
  const Case cases[] = {{"FD 1, 6 fields, mode 2", 1, 2},
                        {"FD 1, 6 fields, mode 3", 1, 3},
                        {"FD 2, 585 fields (own page), mode 2", 2, 2},
                        {"FD 2, 585 fields (own page), mode 3", 2, 3}};
  for (const Case& c : cases) {
    const double from_file = per_read(file, c.number, c.mode, false, reads);
    const double from_cache = per_read(file, c.number, c.mode, true, reads);
    std::printf("%-34s %10.2f %10.2f %8.2f\n", c.what, from_file * 1e6, from_cache * 1e6,
                from_file / from_cache);
  }
  (void)OpenSDFile(1, file, name, 0);
  fs::remove_all(dir);
  return 0;
}
