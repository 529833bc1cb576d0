// page_file_fuzz.cpp: a P file as the laser-form installation, a bad copy
// or a cut-off transfer may leave it, read page by page (narrow, or wide
// when the first input byte is odd) and turned into a PX file. Every
// answer is 0, -1 at the end or a status; a page gives 200 entries in the
// narrow form; the PX file holds one whole record per signature page, in
// page order.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"
#include "programs/setup/page_files.h"
#include "tests/fuzz/fuzz_support.h"

using namespace programs::setup;

namespace {

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  const std::string dir = fuzz::scratch_dir().string();
  FUZZ_CHECK(platform::dos::set_drive_map("C=" + dir) == 0);
  std::ofstream(dir + "/no-keys.txt").close();
  setenv("TXKEYS", (dir + "/no-keys.txt").c_str(), 1);
  setenv("TXSCREENDUMP", (dir + "/dump.txt").c_str(), 1);
  lib::system::ChainCommon.SysCtlRecord.assign(lib::system::kSysCtlBytes, ' ');
  lib::system::ChainCommon.SysCtlFileNo = 1;
  lib::system::PutSysField(2, "   3", "");
  lib::ui::InitScreen();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start();
  const bool wide = size > 0 && (data[0] & 1) != 0;
  const std::string bytes(fuzz::as_text(data, size).substr(size > 0 ? 1 : 0));
  std::ofstream(fuzz::scratch_dir() / "PTXXP", std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(fuzz::scratch_dir() / "PTXXPX", std::ios::binary | std::ios::trunc).close();
  const std::string kind = wide ? "1" : "5";
  std::string path = "C:\\PTXXP";
  int16_t p = 0;
  FUZZ_CHECK(OpenClosePFile(kind, "XX", kPFileOpen, path, p) == 0);

  const size_t length = wide ? kWidePageBytes : kNarrowPageBytes;
  const size_t pages = (bytes.size() + length - 1) / length;
  std::vector<int16_t> signatures;
  for (size_t page = 1; page <= pages + 1; ++page) {
    PFileHeader h;
    std::vector<PFileEntry> entries;
    std::vector<int16_t> values;
    const ProcStatus rc = GetPFileInfo(p, static_cast<int16_t>(page), h, entries, values, 2);
    FUZZ_CHECK(rc == (page <= pages ? 0 : -1));
    if (rc != 0) break;
    FUZZ_CHECK(entries.size() == kPFileEntries + 1 && h.Description.size() == 20);
    FUZZ_CHECK(values.size() == (wide ? kPFileEntries + 1u : 0u));
    if (wide) {
      for (size_t i = 1; i <= kPFileEntries; ++i) FUZZ_CHECK(entries[i].Bytes[1] == 0);
    }
    if ((h.Flags & 1) != 0) signatures.push_back(static_cast<int16_t>(page));
  }

  std::string px_path = "C:\\PTXXPX";
  int16_t px = 0;
  int16_t created = 0;
  FUZZ_CHECK(OpenClosePXFile(kPXOpenExisting, "XX", px_path, px, created) == 0);
  FUZZ_CHECK(CreatePXFromPFile(px, p) == 0);
  std::string image;
  {
    std::ifstream in(fuzz::scratch_dir() / "PTXXPX", std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  FUZZ_CHECK(image.size() == signatures.size() * kPXRecordBytes);
  for (size_t r = 0; r < signatures.size(); ++r) {
    FUZZ_CHECK(static_cast<int16_t>(platform::memory::get_u16_le(image, r * kPXRecordBytes)) ==
               signatures[r]);
    FUZZ_CHECK(image.substr(r * kPXRecordBytes + 2, 40) == std::string(40, '\0'));
  }
  FUZZ_CHECK(OpenClosePXFile(kPXClose, "XX", px_path, px, created) == 0);
  FUZZ_CHECK(OpenClosePFile(kind, "XX", kPFileClose, path, p) == 0);
  return 0;
}
