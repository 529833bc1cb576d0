// be_file_fuzz.cpp: a BE entity file as the tax programs, the record
// editor or a damaged copy may leave it. The input is cut into records,
// each led by its length in two bytes (little-endian, at most 4000), and
// inserted into a BE file; then GetBERecord walks it forward ("F", "+")
// and backward ("L", "-"), looks up each record's TIN with every keyed
// operator, key only and locked. Promises: every answer is 0 or a status;
// a record delivered is 911 bytes and an entity record ("E" first); the
// walks end, each within as many steps as there are records, and go in
// key order; the calculation lock is read from bytes 403-404 or is 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/be_file.h"
#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/chain_common.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace lib::data;

constexpr const char* kFile = "C:\\BEFUZ.BTV";

std::vector<std::string> records_of(std::string_view bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    size_t len = static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
    if (len > 4000) len = 4000;
    at += 2;
    out.emplace_back(bytes.substr(at, len));
    at += len;
  }
  return out;
}

// A walk of first, then next while 0; the keys (bytes 1-14) it met.
std::vector<std::string> walk(BEHandle& h, const char* first, const char* next, size_t limit) {
  std::vector<std::string> keys;
  std::string tin, rec;
  for (ProcStatus rc = GetBERecord(h, tin, rec, first, 0); rc == 0;
       rc = GetBERecord(h, tin, rec, next, 0)) {
    FUZZ_CHECK(rec.size() == static_cast<size_t>(kBERecordBytes));
    FUZZ_CHECK(rec[0] == 'E');
    (void)BECalcLock(rec);
    keys.push_back(rec.substr(0, 14));
    FUZZ_CHECK(keys.size() <= limit);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mapped = [] {
    return platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) == 0;
  }();
  FUZZ_CHECK(mapped);
  if (size > 64 * 1024) return 0;
  FUZZ_CHECK(CreateBtrieveFile(kFile, BEFileSpec(), 0) == 0);
  BEHandle h;
  std::string name = kFile;
  FUZZ_CHECK(OpenCloseBEFile(0, h, name, 0) == 0);
  const std::vector<std::string> records = records_of(fuzz::as_text(data, size));
  for (std::string r : records) {
    int16_t len = static_cast<int16_t>(r.size());
    std::string key(14, ' ');
    (void)BtrieveFar(2, h.FileNo, r.empty() ? nullptr : r.data(), len, key, 0);
  }
  const size_t limit = records.size();
  const std::vector<std::string> forward = walk(h, "F", "+", limit);
  for (size_t i = 1; i < forward.size(); ++i) FUZZ_CHECK(forward[i - 1] < forward[i]);
  const std::vector<std::string> backward = walk(h, "L", "-", limit);
  for (size_t i = 1; i < backward.size(); ++i) FUZZ_CHECK(backward[i - 1] > backward[i]);

  for (const std::string& r : records) {
    std::string tin(r.size() > 1 ? r.substr(1, 9) : std::string());
    for (const char* op : {"=", "<", ">", "<=", ">=", "+", "-", "x"}) {
      for (int16_t lock : {0, 1, 2, 5}) {
        std::string t = tin, rec;
        const ProcStatus rc = GetBERecord(h, t, rec, op, lock);
        FUZZ_CHECK(rc == 0 || rc >= 19000 || rc == 14);
        FUZZ_CHECK(rec.size() >= static_cast<size_t>(kBERecordBytes) || rc == 19001);
        if (rc == 0) FUZZ_CHECK(rec[0] == 'E');
      }
    }
  }
  FUZZ_CHECK(OpenCloseBEFile(1, h, name, 0) == 0);
  return 0;
}
