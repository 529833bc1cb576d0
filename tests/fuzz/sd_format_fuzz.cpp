// sd_format_fuzz.cpp: a record of a format file as a damaged or foreign
// file may hold it. The input is put in a format file as both the "F" and
// the "S" record of its type and number, read by the reader (header,
// descriptors, layout, edit lists; the screen text), and the format read
// then drives the generic records over a record of its length. Every
// length and position comes from the input, so none may reach outside
// what was read: the arrays keep to the field counts, the lists to their
// own sizes, the screen text to its total length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "lib/data/generic_records.h"
#include "lib/data/sd_format.h"
#include "lib/system/chain_common.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace btr = platform::btrieve;
using namespace lib::data;

constexpr const char* kFile = "C:\\TXUPFMNT.BTV";

// The creation block of the format file: 13-byte fixed part, variable
// length, key 0 bytes 1-4.
std::string creation_block() {
  std::string b(32, '\0');
  b[0] = 13;
  b[2] = 0;
  b[3] = 2;  // page size 512
  b[4] = 1;
  b[10] = 9;
  b[16] = 1;
  b[18] = 4;
  return b;
}

// Position block of this process's own open of the file (kept open, so
// each input only replaces the records).
std::string& writer() {
  static std::string pos = [] {
    if (platform::dos::set_drive_map("C=" + fuzz::scratch_dir().string()) != 0) std::abort();
    std::string p(btr::kPosBlockBytes, ' ');
    std::string block = creation_block();
    auto len = static_cast<uint16_t>(block.size());
    std::string key = std::string(kFile) + ' ';
    FUZZ_CHECK(btr::call(btr::kCreate, p, reinterpret_cast<uint8_t*>(block.data()), len, key, 0) ==
               0);
    len = 0;
    key = std::string(kFile) + ' ';
    FUZZ_CHECK(btr::call(btr::kOpen, p, nullptr, len, key, -1) == 0);  // accelerated
    return p;
  }();
  return pos;
}

void replace_records(const std::string& f_record, const std::string& s_record) {
  std::string& pos = writer();
  std::string data(70000, '\0');
  std::string key(4, '\0');
  for (;;) {
    uint16_t len = 65535;
    if (btr::call(btr::kGetFirst, pos, reinterpret_cast<uint8_t*>(data.data()), len, key, 0) != 0)
      break;
    if (btr::call(btr::kDelete, pos, reinterpret_cast<uint8_t*>(data.data()), len, key, 0) != 0)
      break;
  }
  for (const std::string* r : {&f_record, &s_record}) {
    std::string rec = *r;
    auto len = static_cast<uint16_t>(rec.size());
    FUZZ_CHECK(btr::call(btr::kInsert, pos, reinterpret_cast<uint8_t*>(rec.data()), len, key, 0) ==
               0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  std::string f_record(fuzz::as_text(data, size));
  f_record.resize(std::max<size_t>(f_record.size(), 13), '\0');
  f_record[3] = 'F';
  std::string s_record = f_record;
  s_record[3] = 'S';
  replace_records(f_record, s_record);

  std::string name = kFile;
  int16_t file = 0;
  FUZZ_CHECK(OpenSDFile(0, file, name, 0) == 0);
  ResetSDFormat();
  SDHeader h;
  h.Type = f_record.substr(0, 2);
  h.Number = static_cast<uint8_t>(f_record[2]);
  const ProcStatus rc = ReadSDFormat(h, file, 0, 3);
  if (rc == 0) {
    const int32_t count = std::max(0, int32_t{h.Count1} + h.Count2);
    FUZZ_CHECK(SDFormat.Fields.size() == static_cast<size_t>(count));
    FUZZ_CHECK(SDFormat.Layout.size() == static_cast<size_t>(count));
    FUZZ_CHECK(SDFormat.Lists.size() == SDFormat.ListTexts.size());
    for (size_t k = 0; k < SDFormat.Lists.size(); ++k) {
      const SDListInfo& l = SDFormat.Lists[k];
      const int32_t len = std::max(0, l.Count * (l.Width + 1) - 1);
      FUZZ_CHECK(SDFormat.ListTexts[k].size() == static_cast<size_t>(len));
    }
    // The format over a record of its length: values by field number.
    SetGNFieldList(h);
    std::vector<std::string> values(SDFormat.Fields.size() + 2, "x");
    const std::string record(static_cast<size_t>(std::max<int16_t>(h.SDRecLen, 0)), '\x5a');
    FUZZ_CHECK(UnpackGNRecord(values, 0, record) == 0);
    std::string key;
    const int16_t packed = PackGNKey(values, key);
    FUZZ_CHECK(packed <= 0);
  }
  SDScreenInfo s;
  s.Type = h.Type;
  s.Number = static_cast<uint8_t>(f_record[2]);
  std::string text;
  if (GetSDScreenInfo(s, text, file, 0) == 0) {
    FUZZ_CHECK(text.size() == static_cast<uint16_t>(s.TotalLength));
  }
  FUZZ_CHECK(OpenSDFile(1, file, name, 0) == 0);
  return 0;
}
