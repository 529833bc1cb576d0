// cfg_file_fuzz.cpp: an operator configuration (CFG) file whose records
// another program (or a damaged copy) wrote, read through the sign-on's
// record interface. The input is cut into records of 204 bytes (a shorter
// last one as it is) and inserted. Promises: every record read by its key
// comes back whole, 204 bytes, as stored; the processing options and the
// "0CV" record come back at their widths, or missing; a record written
// over one read back is found again with its key in bytes 1-3 and the
// rest of the record as given; every answer is 0 or a status.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "platform/dos/dos.h"
#include "programs/signon/cfg_file.h"
#include "tests/fuzz/fuzz_support.h"

using namespace programs::signon;

namespace {

constexpr const char* kName = "C:\\PTCFGFUZ.BTV";

bool missing(ProcStatus rc) {
  return rc == lib::data::kBtrKeyNotFound || rc == lib::data::kBtrEndOfFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool mapped = [] {
    return platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) == 0;
  }();
  FUZZ_CHECK(mapped);
  if (size > 200 * kCFGRecordBytes) return 0;
  const std::string_view bytes = fuzz::as_text(data, size);
  (void)platform::dos::delete_file(kName);
  std::string name = kName;
  FUZZ_CHECK(CreateCFGFile(name) == 0);
  int16_t no = 0;
  FUZZ_CHECK(OpenCloseCFGFile(0, no, name, kCFGOpen) == 0);
  std::vector<std::string> stored;
  for (size_t at = 0; at < bytes.size(); at += kCFGRecordBytes) {
    std::string r(bytes.substr(at, kCFGRecordBytes));
    int16_t len = static_cast<int16_t>(r.size());
    std::string key(3, '\0');
    if (lib::data::BtrieveFar(2, no, r.data(), len, key, 0) == 0) stored.push_back(r);
  }
  for (const std::string& r : stored) {
    std::string back;
    const std::string pass = r.substr(0, 1);
    const std::string state = r.size() >= 3 ? r.substr(1, 2) : r.substr(1);
    const ProcStatus rc = GetCFGRecord(no, state, pass, 0, back);
    if (r.size() < 3) continue;  // a short key reads as padded: maybe another record
    FUZZ_CHECK(rc == 0);
    FUZZ_CHECK(back.size() == static_cast<size_t>(kCFGRecordBytes));
    FUZZ_CHECK(back.substr(0, r.size()) == r);
  }
  std::string po;
  ProcStatus rc = GetPORecord(no, 0, po);
  FUZZ_CHECK(rc == 0 || missing(rc));
  if (rc == 0) FUZZ_CHECK(po.size() == static_cast<size_t>(kPORecordBytes));
  std::string cv;
  rc = GetCVRecord(no, 1, cv);
  FUZZ_CHECK(rc == 0 || missing(rc));
  if (rc == 0) FUZZ_CHECK(cv.size() == static_cast<size_t>(kCVRecordBytes));

  // Written over: the first record found again as given.
  std::string record(bytes.substr(0, kCFGRecordBytes));
  FUZZ_CHECK(PutCFGRecord(no, "FD", "0", record) == 0);
  std::string back;
  FUZZ_CHECK(GetCFGRecord(no, "FD", "0", 1, back) == 0);
  FUZZ_CHECK(back == record);
  FUZZ_CHECK(PutPORecord(no, po.empty() ? std::string(25, '\0') : po) == 0);
  FUZZ_CHECK(GetPORecord(no, 0, back) == 0 && back.substr(0, 3) == "0PO");
  FUZZ_CHECK(OpenCloseCFGFile(0, no, name, kCFGClose) == 0);
  return 0;
}
