// ems_state_fuzz.cpp: the expanded-memory state file as a crash, another
// version or a damaged disk may leave it. The first input byte says how
// the rest is laid down as the workstation's state file: bit 0 puts the
// right checksum in (so the bookkeeping itself is tried, not only the
// checksum), bit 1 gives the file the size its header asks for (else it
// is exactly the input: a file cut short or too long), bit 2 frees every
// handle at the end. The driver then refuses the file or works from it:
// counts, allocation, mapping, names, the frame; freeing every handle
// gives back every page.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ems/ems.h"
#include "platform/memory/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace ems = platform::ems;
namespace fs = std::filesystem;

namespace {

// State file head: magic (8), version (2), total pages (2) at 10, ...,
// checksum (4) at 20 over the 3100 + 4 * pages bookkeeping bytes.
constexpr size_t kPagesAt = 10;
constexpr size_t kChecksumAt = 20;
constexpr uint32_t kOwnersAt = 3100;

uint16_t get_u16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

// FNV-1a of the bookkeeping with the checksum's own bytes taken as 0.
void put_checksum(std::string& b, size_t meta) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < meta; ++i) {
    uint8_t c = (i >= kChecksumAt && i < kChecksumAt + 4) ? 0 : static_cast<uint8_t>(b[i]);
    h = (h ^ c) * 16777619u;
  }
  for (int i = 0; i < 4; ++i) b[kChecksumAt + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

const fs::path& state_dir() {
  static const fs::path dir = [] {
    fs::path d = fuzz::scratch_dir() / "ems";
    fs::create_directories(d);
    chmod(d.c_str(), 0700);
    setenv("TXEMSDIR", d.c_str(), 1);
    setenv("WSID", "01", 1);
    return d;
  }();
  return dir;
}

void exercise_driver(bool free_all) {
  if (!ems::present()) return;
  uint16_t free_pages = 0;
  uint16_t total = 0;
  FUZZ_CHECK(ems::page_counts(free_pages, total) == ems::kOk);
  FUZZ_CHECK(free_pages <= total && total >= 1 && total <= ems::kMaxPages);

  // What the last program left mapped, and a page of our own over it.
  for (int p = 0; p < ems::kPhysicalPages; ++p) {
    const uint16_t segment = static_cast<uint16_t>(ems::kFrameSegment + p * 0x400);
    platform::memory::PokeWord(segment, 2,
                               static_cast<uint16_t>(platform::memory::PeekWord(segment, 0) + 1));
  }
  uint16_t mine = 0;
  if (ems::allocate(1, mine) == ems::kOk) {
    FUZZ_CHECK(mine >= 1 && mine <= 254);
    FUZZ_CHECK(ems::map(0, 0, mine) == ems::kOk);
    platform::memory::PokeWord(ems::kFrameSegment, 0, 0xA55A);
    FUZZ_CHECK(platform::memory::PeekWord(ems::kFrameSegment, 0) == 0xA55A);
    (void)ems::set_handle_name(mine, "FUZZNAME");
  }
  uint16_t found = 0;
  (void)ems::search_handle_name("FUZZNAME", found);
  for (uint16_t h = 1; h <= 8; ++h) (void)ems::map(static_cast<int>(h % 4), h - 1, h);
  if (!free_all) return;
  for (uint16_t h = 0; h <= 255; ++h) (void)ems::deallocate(h);
  FUZZ_CHECK(ems::page_counts(free_pages, total) == ems::kOk);
  FUZZ_CHECK(free_pages == total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t how = data[0];
  std::string file(fuzz::as_text(data + 1, size - 1));
  uint16_t pages = file.size() >= kPagesAt + 2 ? get_u16(file, kPagesAt) : 0;
  if (pages < 1 || pages > ems::kMaxPages) pages = 4;
  const size_t meta = kOwnersAt + 4u * pages;
  if ((how & 1) != 0 && file.size() >= meta) put_checksum(file, meta);

  const fs::path path = state_dir() / "ws-01.ems";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  if ((how & 2) != 0) {
    const uint64_t data_at = (meta + ems::kPageBytes - 1) / ems::kPageBytes * ems::kPageBytes;
    fs::resize_file(path, data_at + uint64_t{ems::kPageBytes} * pages);
  }
  setenv("TXEMSPAGES", std::to_string(pages).c_str(), 1);
  ems::shutdown();
  exercise_driver((how & 4) != 0);
  ems::shutdown();
  fs::remove(path);
  return 0;
}
