// sd_reader.cpp: the format file's reader: OpenSDFile (trace name
// "TXDBSDIN"), GetSDScreenInfo ("TXDBSDSI") and ReadSDFormat ("TXDBSDFI")
// with its one-format cache and the expanded-memory cache of "FD"
// formats. A record is read in two steps, as the record manager allows
// for variable-length records: its fixed part by key (a longer record
// answers 22, which counts as success there), then the whole record by
// its position.
#include <algorithm>
#include <cstring>

#include "lib/data/btrieve_far.h"
#include "lib/data/sd_cache.h"
#include "lib/data/sd_format.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/make_dir.h"
#include "lib/system/trace.h"

namespace lib::data {

namespace sys = lib::system;

SDFormatBlock SDFormat;

namespace {

constexpr int16_t kGetPosition = 22;
constexpr int16_t kGetDirect = 23;

int16_t lock_bias(int16_t lock) {
  return lock == 1 ? int16_t{100} : lock == 2 ? int16_t{200} : int16_t{0};
}

// Key 0 of a format record: type, number, kind, and the blank the readers
// have always added (the key itself is the first 4 bytes).
std::string format_key(const std::string& type, int16_t number, char kind) {
  std::string key = type.substr(0, 2);
  key.resize(2, ' ');
  return key + static_cast<char>(number & 0xFF) + kind + ' ';
}

// The name of the file in slot fileNo ("" for a slot not in use).
std::string slot_file(int16_t fileNo) {
  if (fileNo < 1 || fileNo >= sys::kBtrieveSlots) return {};
  return sys::ChainCommon.BtrieveFileTable[static_cast<size_t>(fileNo)].FileName;
}

// Reads a record of `bytes` bytes by key into out; 19022 (the record is
// longer) counts as success.
ProcStatus read_fixed(int16_t op, int16_t fileNo, std::string& key, size_t bytes,
                      std::string& out) {
  out.assign(bytes, '\0');
  auto len = static_cast<int16_t>(bytes);
  ProcStatus rc = BtrieveFar(op, fileNo, out.data(), len, key, 0);
  if (rc == kBtrBufferTooShort) rc = 0;
  if (rc == 0) out.resize(std::clamp<size_t>(static_cast<uint16_t>(len), 0, bytes));
  return rc;
}

// The whole record that the last read stood on: its position, then the
// record by position with its total length.
ProcStatus read_whole(int16_t fileNo, int16_t bias, int16_t total, std::string& key,
                      std::string& out) {
  const uint16_t length = static_cast<uint16_t>(total);
  if (length >= kStringSpace) return kOutOfStringSpace;
  std::string pos(4, '\0');
  int16_t len = 4;
  ProcStatus rc = BtrieveFar(kGetPosition, fileNo, pos.data(), len, key, 0);
  if (rc != 0) return rc;
  out.assign(std::max<size_t>(length, 4), '\0');
  std::memcpy(out.data(), pos.data(), 4);
  len = static_cast<int16_t>(out.size());
  rc = BtrieveFar(static_cast<int16_t>(kGetDirect + bias), fileNo, out.data(), len, key, 0);
  if (rc == 0) out.resize(std::min<size_t>(static_cast<uint16_t>(len), out.size()));
  out.resize(length);
  return rc;
}

}  // namespace

ProcStatus OpenSDFile(int16_t op, int16_t& fileNo, std::string& name, int16_t openMode) noexcept {
  try {
    if (name.empty()) {
      const std::string alt = sys::GetSysField(105);
      const std::string product = sys::GetSysField(18);
      const std::string suffix = sys::GetSysField(7);
      name = alt.empty() ? sys::RamDirPath(0, product + "FSSD" + suffix + ".BTV")
                         : sys::RamDirPath(0, product + sys::GetSysField(17) + "SD" +
                                                  alt.substr(1) + "." + suffix);
    }
    std::string key = name + ' ';
    int16_t len = 0;
    const ProcStatus rc = BtrieveFar(op, fileNo, nullptr, len, key, openMode);
    if (op == 1 && rc == 0) fileNo = 0;
    return rc;
  } catch (...) {
    return sys::TraceError(kOutOfStringSpace, __LINE__, "TXDBSDIN");
  }
}

ProcStatus GetSDScreenInfo(SDScreenInfo& screenInfo, std::string& text, int16_t fileNo,
                           int16_t lock) noexcept {
  try {
    const int16_t bias = lock_bias(lock);
    if (screenInfo.Number < 0 || screenInfo.Number > 255) return kBtrKeyNotFound;
    std::string key = format_key(screenInfo.Type, screenInfo.Number, 'S');
    std::string fixed;
    ProcStatus rc = read_fixed(static_cast<int16_t>(Op::kGetEqual + bias), fileNo, key,
                               kSDScreenFixedBytes, fixed);
    if (rc != 0) return rc;
    screenInfo = UnpackScreenInfo(fixed);
    return read_whole(fileNo, bias, screenInfo.TotalLength, key, text);
  } catch (...) {
    return sys::TraceError(kOutOfStringSpace, __LINE__, "TXDBSDSI");
  }
}

ProcStatus ReadSDFormat(SDHeader& header, int16_t fileNo, int16_t lock, int16_t mode) noexcept {
  try {
    SDFormatBlock& f = SDFormat;
    const std::string file = slot_file(fileNo);
    const bool again = header.Number != f.CachedHeader.Number || mode > f.CachedMode ||
                       header.Type != f.CachedHeader.Type || fileNo != f.CachedFileNo ||
                       file != f.CachedFileName || lock != 0;
    if (!again) {
      header = f.CachedHeader;
      return 0;
    }
    if (header.Number < 0 || header.Number > 255) {
      f.CachedMode = 0;
      f.CachedHeader = header;
      return kBtrKeyNotFound;
    }
    PrepareSDFDirectory();
    const int16_t bias = lock_bias(lock);
    std::string key = format_key(header.Type, header.Number, 'F');
    std::string record;
    bool cached = false;
    SDHeader copy = header;
    if (header.Type == "FD" && CachedSDFHeader(copy)) {
      // A copy is taken only while the file's "F" record is the one it was
      // made from: the whole record by key, as long as the copy says.
      const uint16_t total = static_cast<uint16_t>(copy.TotalLength);
      if (total < kStringSpace &&
          read_fixed(static_cast<int16_t>(Op::kGetEqual + bias), fileNo, key, total, record) == 0) {
        record.resize(total, '\0');
        cached = TakeSDFFromCache(header, mode, file, record);
      }
    }
    f.CachedFileNo = fileNo;
    f.CachedFileName = file;
    ProcStatus rc = 0;
    if (!cached) {
      rc = read_fixed(static_cast<int16_t>(Op::kGetEqual + bias), fileNo, key, kSDFixedBytes,
                      record);
      if (rc == 0) header = HeaderFromFRecord(record);
      if (rc == 0 && int32_t{header.Count1} + header.Count2 > kMaxSDFields) rc = kOutOfStringSpace;
      if (rc == 0 && mode > 1) {
        rc = read_whole(fileNo, bias, header.TotalLength, key, record);
        if (rc == 0) {
          const int32_t count = std::max(0, int32_t{header.Count1} + header.Count2);
          UnpackPosRecords(static_cast<int16_t>(count), record, f.Fields);
          if (header.Type == "FD") rc = PutSDFToCache(header, file, record);
        }
      }
    }
    // The layout and the edit lists are never cached: they come from the
    // record, which the cache's check has read too.
    if (mode == 3 && rc == 0) (void)UnpackLayoutAndLists(header, record);
    f.CachedMode = rc == 0 ? mode : int16_t{0};
    f.CachedHeader = header;
    return rc;
  } catch (...) {
    SDFormat.CachedMode = 0;
    return sys::TraceError(kOutOfStringSpace, __LINE__, "TXDBSDFI");
  }
}

void ResetSDFormat() noexcept {
  SDFormat = SDFormatBlock{};
}

}  // namespace lib::data
