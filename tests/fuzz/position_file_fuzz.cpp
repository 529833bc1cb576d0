// position_file_fuzz.cpp: a PX file as a tax program, an old copy or a
// cut-off transfer may leave it (any length, pages in any order, repeated
// pages), read record by record, searched by page in memory and record by
// record, and one record rewritten. Every answer is 0, -1, -2 or a
// status; the reads give the records in file order; a rewrite changes
// only the 40 firm-position bytes of the first record of its page.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"
#include "programs/setup/page_files.h"
#include "tests/fuzz/fuzz_support.h"

using namespace programs::setup;

namespace {

std::string file_bytes() {
  std::ifstream in(fuzz::scratch_dir() / "PTXXPX", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int16_t page_at(const std::string& image, size_t record) {
  return static_cast<int16_t>(platform::memory::get_u16_le(image, record * kPXRecordBytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mapped = [] {
    return platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) == 0;
  }();
  FUZZ_CHECK(mapped);
  const std::string image(fuzz::as_text(data, size));
  std::ofstream(fuzz::scratch_dir() / "PTXXPX", std::ios::binary | std::ios::trunc) << image;
  std::string path = "C:\\PTXXPX";
  int16_t px = 0;
  int16_t created = 0;
  FUZZ_CHECK(OpenClosePXFile(kPXOpenExisting, "XX", path, px, created) == 0);

  // In file order: the whole records, then -1.
  const size_t whole = size / kPXRecordBytes;
  PositionPairs pos;
  for (size_t r = 0; r <= whole + 1; ++r) {
    int16_t page = 0;
    const ProcStatus rc = GetPXRecord(px, pos, page, r == 0 ? "F" : "+", 0);
    FUZZ_CHECK(pos.size() == kPositionPairs + 1);
    if (r < whole) {
      FUZZ_CHECK(rc == 0 && page == page_at(image, r));
    } else {
      FUZZ_CHECK(rc == -1 || (r == whole && size % kPXRecordBytes >= 2 && rc == 0));
      if (rc != 0) break;
    }
  }

  // By page, in memory and record by record.
  const int16_t wanted = whole > 0 ? page_at(image, whole - 1) : 7;
  for (int32_t space : {kDefaultStringSpace, int32_t{0}}) {
    PXStringSpace = space;
    int16_t page = wanted;
    const ProcStatus rc = GetPXRecord(px, pos, page, "=", 0);
    FUZZ_CHECK(rc == 0 || rc == -1 || rc == -2);
    if (whole > 0) FUZZ_CHECK(rc == 0);
  }
  PXStringSpace = kDefaultStringSpace;

  // One record rewritten: only its firm block changes.
  PositionPairs put(kPositionPairs + 1);
  for (size_t k = 1; k <= kPositionPairs; ++k) put[k] = {static_cast<int16_t>(k), 200};
  const ProcStatus rc = PutPXRecord(px, put, 5, wanted);
  const std::string after = file_bytes();
  FUZZ_CHECK(after.size() == image.size());
  if (whole > 0) {
    FUZZ_CHECK(rc == 0);
    size_t first = 0;
    while (page_at(image, first) != wanted) ++first;
    const size_t at = first * kPXRecordBytes + 42;
    FUZZ_CHECK(after.substr(0, at) == image.substr(0, at));
    FUZZ_CHECK(after.substr(at + 40) == image.substr(at + 40));
    FUZZ_CHECK(static_cast<uint8_t>(after[at + 1]) == 200);
  } else {
    FUZZ_CHECK(rc != 0 || size >= 2);
  }
  FUZZ_CHECK(OpenClosePXFile(kPXClose, "XX", path, px, created) == 0);
  return 0;
}
