// bench_code_list.cpp: the code-list engine's cost per item as a list
// grows past its window into the work file: appending (op 5, with the
// spill of every full window, then op 8), reading every item in order
// (op 11, the window paged in block by block) and reading items in random
// order (op 11, mostly a window load each). The peer, measured in the same
// run, is the same records written and read with the DOS channel calls
// directly (blocks of a window for writing, one record per read).
// A list holds at most 32767 items (its count is 16-bit); the largest
// size asked for is cut there, and the engine's answer to the next item
// is printed. A benchmark, not a test.
//
//   bench_code_list [scratch directory]    (default $TMPDIR)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/ui/code_list.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;
using namespace lib::ui;

double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Times {
  double append_s = 0;
  double in_order_s = 0;
  double random_s = 0;
  int16_t next_status = 0;  // the answer to one item more than asked
  long checked = 0;
};

std::string code_for(int i) {
  return "C" + std::to_string(i);
}

std::vector<int16_t> probes_for(int items) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, items);
  std::vector<int16_t> probes(static_cast<size_t>(std::min(items, 10000)));
  for (auto& p : probes) p = static_cast<int16_t>(pick(rng));
  return probes;
}

Times run_engine(int items, int16_t window, const std::vector<int16_t>& probes) {
  Times t;
  CodeListBlock = CodeListBlockRecord{};
  std::string code;
  std::string mark;
  std::string desc;
  int16_t n = window;
  int16_t table = 0;
  if (SetCodeList(kCLCreateMemory, code, mark, desc, n, table) != 0) std::exit(1);
  double start = now_s();
  for (int i = 1; i <= items; ++i) {
    code = code_for(i);
    mark = " ";
    desc = "DESCRIPTION OF ITEM";
    if (SetCodeList(kCLAppend, code, mark, desc, n, table) != 0) std::exit(1);
  }
  if (SetCodeList(kCLEndBuild, code, mark, desc, n, table) != 0) std::exit(1);
  t.append_s = now_s() - start;
  start = now_s();
  for (int i = 1; i <= items; ++i) {
    n = static_cast<int16_t>(i);
    if (SetCodeList(kCLGet, code, mark, desc, n, table) != 0) std::exit(1);
    t.checked += code[0];
  }
  t.in_order_s = now_s() - start;
  start = now_s();
  for (int16_t p : probes) {
    n = p;
    if (SetCodeList(kCLGet, code, mark, desc, n, table) != 0) std::exit(1);
    t.checked += code[0];
  }
  t.random_s = now_s() - start;
  code = "ONE MORE";
  t.next_status = SetCodeList(kCLAppend, code, mark, desc, n, table);
  (void)SetCodeList(kCLFree, code, mark, desc, n, table);
  return t;
}

Times run_raw(int items, int16_t window, const std::vector<int16_t>& probes) {
  Times t;
  const int channel = 200;
  const std::string name = "C:\\RAWLIST.TMP";
  (void)platform::dos::delete_file(name);
  if (platform::dos::open_file(channel, name, 0x1320, 0) != 0) std::exit(1);
  double start = now_s();
  std::string block;
  for (int i = 1; i <= items; ++i) {
    block +=
        encode_code_list_item(make_code_list_item(code_for(i), " ", "DESCRIPTION OF ITEM", false));
    if (i % window == 0 || i == items) {
      const int64_t at = static_cast<int64_t>(i - static_cast<int>(block.size() / 102)) * 102;
      if (platform::dos::write_at(channel, at, block) != 0) std::exit(1);
      block.clear();
    }
  }
  t.append_s = now_s() - start;
  std::string record;
  start = now_s();
  for (int i = 1; i <= items; ++i) {
    if (platform::dos::read_at(channel, static_cast<int64_t>(i - 1) * 102, 102, record) != 0) {
      std::exit(1);
    }
    t.checked += record[0];
  }
  t.in_order_s = now_s() - start;
  start = now_s();
  for (int16_t p : probes) {
    if (platform::dos::read_at(channel, static_cast<int64_t>(p - 1) * 102, 102, record) != 0) {
      std::exit(1);
    }
    t.checked += record[0];
  }
  t.random_s = now_s() - start;
  (void)platform::dos::close_file(channel);
  (void)platform::dos::delete_file(name);
  return t;
}

void print_row(const char* what, double engine_s, double raw_s, long count) {
  std::printf("  %-22s %9.3f ms %8.3f us/item   raw %8.3f us/item   ratio %6.2f\n", what,
              engine_s * 1e3, engine_s * 1e6 / static_cast<double>(count),
              raw_s * 1e6 / static_cast<double>(count), raw_s > 0 ? engine_s / raw_s : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = argc > 1 ? argv[1] : (tmp != nullptr ? tmp : "/tmp");
  fs::path dir = base / ("bench_code_list." + std::to_string(getpid()));
  fs::create_directories(dir);
  if (platform::dos::set_drive_map("C=" + dir.string()) != 0) return 1;
  setenv("TMP", "C:\\", 1);
  setenv("WSID", "01", 1);
  unsetenv("TXARRAYMEM");
  // An unattended run: the error report of the full list goes to the
  // exception log in C:\VELTAX\TXPG92 instead of waiting for a key.
  namespace sys = lib::system;
  fs::create_directories(dir / "VELTAX" / "TXPG92");
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  sys::ChainCommon.SysCtlName = "PTFDSC01";
  const std::pair<int16_t, const char*> fields[] = {
      {87, "VELTAX"}, {88, "\\TXPG92"}, {89, "C"}, {139, "X"}, {98, "12340"}};
  for (const auto& [f, value] : fields) sys::PutSysField(f, value, "");
  { std::ofstream(dir / "PTFDSC01", std::ios::binary) << sys::ChainCommon.SysCtlRecord; }
  lib::ui::ui_host.beep = []() noexcept {};

  for (int16_t window : {int16_t{20}, int16_t{642}}) {
    for (int asked : {100, 10000, 100000}) {
      const int items = std::min(asked, 32767);
      const std::vector<int16_t> probes = probes_for(items);
      const Times engine = run_engine(items, window, probes);
      const Times raw = run_raw(items, window, probes);
      std::printf("%d items asked, %d held, window of %d items\n", asked, items, window);
      print_row("append + end building", engine.append_s, raw.append_s, items);
      print_row("get, in order", engine.in_order_s, raw.in_order_s, items);
      print_row("get, random", engine.random_s, raw.random_s, static_cast<long>(probes.size()));
      if (engine.next_status != 0) {
        std::printf("  the next item appended: status %d (the list is full)\n", engine.next_status);
      }
      if (engine.checked != raw.checked) std::printf("  (checksums differ)\n");
    }
  }
  fs::remove_all(dir);
  return 0;
}
