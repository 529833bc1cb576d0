// sd_cache_directory_fuzz.cpp: the directory page of the format cache as
// another program (or a damaged state file) may have left it in expanded
// memory. The input becomes the start of the page of handle "TXSDF" + id
// + 0; the cache loads the directory from it, follows every entry, and
// stores a format after it. Whatever the page holds, each copy stays
// inside the page, a header comes back only for the format asked for, a
// format only as whole as its field counts say, and a store lands inside
// a page or is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "lib/data/sd_cache.h"
#include "lib/data/sd_format.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/ems_handles.h"
#include "platform/ems/ems.h"
#include "platform/memory/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace ems = platform::ems;
namespace sys = lib::system;
using namespace lib::data;

void start() {
  static const bool started = [] {
    const std::filesystem::path dir = fuzz::scratch_dir() / "ems";
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    setenv("TXEMSDIR", dir.c_str(), 1);
    setenv("TXEMSPAGES", "16", 1);
    setenv("WSID", "F1", 1);
    sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
    sys::ChainCommon.SysCtlFileNo = 1;
    sys::PutSysField(99, "4", "");
    return true;
  }();
  (void)started;
}

// A fresh directory page holding the input; false when the driver cannot
// give one.
bool page_with(std::string_view bytes) {
  (void)sys::FreeSDFHandles();
  uint16_t h = 0;
  if (ems::allocate(1, h) != ems::kOk) return false;
  if (ems::set_handle_name(h, sys::SDFHandleName(0)) != ems::kOk) return false;
  if (ems::map(0, 0, h) != ems::kOk) return false;
  size_t size = 0;
  uint8_t* p = platform::memory::far_pointer(ems::kFrameSegment, 0, size);
  FUZZ_CHECK(p != nullptr && size >= ems::kPageBytes);
  std::memcpy(p, bytes.data(), std::min<size_t>(bytes.size(), ems::kPageBytes));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start();
  FUZZ_CHECK(page_with(fuzz::as_text(data, size)));
  ResetSDFCache();
  ResetSDFormat();
  PrepareSDFDirectory();
  FUZZ_CHECK(SDFCache.DirectoryLoaded);
  for (int16_t n = 1; n <= kSDFDirEntries; ++n) {
    const SDFDirEntry e = SDFCache.SDFDirectory[static_cast<size_t>(n - 1)];
    SDHeader h;
    h.Type = "FD";
    h.Number = n;
    // A header read back is the format asked for, or none.
    SDHeader c = h;
    FUZZ_CHECK(!CachedSDFHeader(c) || (c.Type == "FD" && c.Number == n && e.Offset != 0));
    // Another file's tag: never taken, however the entry looks.
    FUZZ_CHECK(!TakeSDFFromCache(h, 2, "C:\\NONE.BTV", "") || h.Number == n);
    if (e.Offset == 0) continue;
    const ProcStatus rc = GetSDFFromEMS(h, e.HandleNo, e.Offset, 2);
    FUZZ_CHECK(rc == 0 || rc == kSDFNoHandleMap || rc == kSDFBadOffset);
    if (rc == 0) {
      const int32_t count = int32_t{h.Count1} + h.Count2;
      FUZZ_CHECK(count >= 0);
      FUZZ_CHECK(SDFormat.Fields.size() == static_cast<size_t>(count));
      FUZZ_CHECK(e.Offset + 106 + 27 * count <= kSDFPageBytes);
    }
  }
  // A small format stored after whatever the page holds.
  SDFormat.Fields.assign(3, SDFieldDescriptor{});
  SDHeader h;
  h.Type = "FD";
  h.Number = 1;
  h.Count1 = 3;
  int16_t handle = -1, offset = -1;
  FUZZ_CHECK(StoreSDFToEMS(h, handle, offset) == 0);
  FUZZ_CHECK(offset == 0 || (handle >= 0 && offset >= 2 && offset + 106 + 81 <= kSDFPageBytes));
  FUZZ_CHECK(offset == 0 || handle != 0 || offset >= 802);
  FUZZ_CHECK(PutSDFToCache(h, "C:\\NONE.BTV", "") == 0);
  return 0;
}
