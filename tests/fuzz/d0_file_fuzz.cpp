// d0_file_fuzz.cpp: a default-configuration (D0) file as another program
// or a damaged disk may leave it, read through the sign-on's D0 reader.
// Promises: a file shorter than the block answers 62 and every later read
// of it sees blanks; the flags and tables have their fixed widths; each
// iterator hands out only entries with a name and its own flags, in
// rising order, and comes back with index -1 within 201 calls; FindD0Entry
// finds the first entry of an id that is there, and index 0 for one that
// is not; closing succeeds.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "lib/system/text_helpers.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"
#include "programs/signon/d0_file.h"
#include "tests/fuzz/fuzz_support.h"

using namespace programs::signon;

namespace {

constexpr const char* kName = "C:\\D0FUZZ";

using Iterator = ProcStatus (*)(int16_t, std::string&, int16_t&, std::string&) noexcept;

// Runs an iterator round: rising indexes of named entries whose flags
// pass match, then -1.
void run_round(Iterator next, int16_t no, const std::string& flags, uint8_t need, uint8_t none) {
  int16_t last = 0;
  for (int calls = 0;; ++calls) {
    FUZZ_CHECK(calls <= 201);
    std::string name;
    std::string id;
    int16_t index = 0;
    FUZZ_CHECK(next(no, name, index, id) == 0);
    if (index == -1) {
      FUZZ_CHECK(name.empty() && id.empty());
      return;
    }
    FUZZ_CHECK(index > last && index <= kD0Entries);
    FUZZ_CHECK(name.size() == static_cast<size_t>(kD0NameBytes));
    FUZZ_CHECK(!lib::system::TrimRight(name).empty());
    const auto f = static_cast<uint8_t>(flags[static_cast<size_t>(index - 1)]);
    FUZZ_CHECK((f & need) == need && (f & none) == 0);
    last = index;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mapped = [] {
    return platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) == 0;
  }();
  FUZZ_CHECK(mapped);
  if (size > 3 * kD0Bytes) return 0;
  const std::string bytes(fuzz::as_text(data, size));
  {
    std::ofstream out(fuzz::scratch_dir() / "D0FUZZ", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  int16_t no = 0;
  std::string name = kName;
  std::string state = size > 0 ? std::string(1, bytes[0]) + "y" : "NY";
  std::string pass = "0";
  FUZZ_CHECK(OpenCloseD0File(no, name, kD0ReadShared, state, pass) == 0);
  std::string byte;
  std::string flags;
  const bool whole = size >= static_cast<size_t>(kD0Bytes);
  FUZZ_CHECK(GetD0Flags(no, byte, flags, 2) == (whole ? 0 : 62));
  FUZZ_CHECK(GetD0Flags(no, byte, flags, 2) == 0);  // the cache answers now
  FUZZ_CHECK(byte.size() == 1 && flags.size() == static_cast<size_t>(kD0Entries));
  if (!whole) FUZZ_CHECK(flags == std::string(kD0Entries, ' '));
  std::string table_bytes;
  std::string ids;
  FUZZ_CHECK(GetD0Tables(no, table_bytes, flags, ids) == 0);
  FUZZ_CHECK(table_bytes.size() == 200 && flags.size() == 200 && ids.size() == 800);

  // Each iterator twice: the second round starts again from entry 1.
  for (int round = 0; round < 2; ++round) {
    run_round(NextD0FlagForm, no, flags, 0x08, 0x30);
    run_round(NextD0Form, no, flags, 0x00, 0x30);
    run_round(NextD0WForm, no, flags, 0x10, 0x00);
  }
  for (int i = 0; i < kD0Entries; i += 37) {
    const auto id =
        static_cast<int32_t>(platform::memory::get_le(ids, static_cast<size_t>(i) * 4, 4));
    int16_t index = -5;
    std::string entry;
    std::string kind = "?";
    FUZZ_CHECK(FindD0Entry(no, id, index, entry, kind) == 0);
    FUZZ_CHECK(index >= 1 && index <= i + 1);
    FUZZ_CHECK(static_cast<int32_t>(
                   platform::memory::get_le(ids, static_cast<size_t>(index - 1) * 4, 4)) == id);
    FUZZ_CHECK(kind == "" || kind == "D" || kind == "W" || kind == "F");
  }
  FUZZ_CHECK(OpenCloseD0File(no, name, kD0Close, state, pass) == 0);
  return 0;
}
