// record_writer.cpp: the record-manager file writer of mkinstall: the
// creation block (the layout is tabled in record_writer.h) and the create,
// open, inserts and close through platform/btrieve's one call.

#include "tools/mkinstall/record_writer.h"

#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace tools::mkinstall {

namespace {

namespace btr = platform::btrieve;

constexpr size_t kSpecBytes = 16;
constexpr int kKeyBufferBytes = 255;  // the longest key the record manager takes
constexpr int kModeAccelerated = -1;  // fail if exists, for the create

// Overwrites two bytes that must already exist in block, low byte first: 512 goes in as 00 02.
// Only the low 16 bits of value survive.
void put_u16_le(std::string& block, size_t offset, int value) {
  const auto v = static_cast<uint16_t>(value);
  block[offset] = static_cast<char>(v & 0xFF);
  block[offset + 1] = static_cast<char>(v >> 8);
}

// The 16 bytes start as zeros, so what the segment doesn't set stays 0. An ext_type of 0 leaves
// both flag 0x100 and byte 10 alone; the automatic key's 15 gives flags 0x100 and byte 10 = 15.
std::string key_spec(const RecordKeySegment& seg) {
  std::string block(kSpecBytes, '\0');
  put_u16_le(block, 0, seg.position);
  put_u16_le(block, 2, seg.length);
  int flags = 0;
  if (seg.ext_type != 0) {
    flags |= 0x100;
    block[10] = static_cast<char>(seg.ext_type & 0xFF);
  }
  if (seg.duplicates) flags |= 1;
  if (seg.modifiable) flags |= 2;
  if (seg.segmented) flags |= 0x10;
  put_u16_le(block, 4, flags);
  return block;
}

std::string status_text(const char* what, int status) {
  return std::string(what) + ": record manager status " + std::to_string(status);
}

// Needs pos_block from a successful open. Stops at the first failure and leaves closing and
// deleting the file to the caller.
int insert_all(std::string& pos_block, const std::vector<std::string>& records,
               std::string& error) {
  std::string data;
  for (size_t i = 0; i < records.size(); ++i) {
    data = records[i];
    // The length goes to the record manager in 16 bits, so a longer record would be passed with a
    // cut-off length.
    if (data.size() > 0xFFFF) {
      error = "record " + std::to_string(i + 1) + " is longer than 65535 bytes";
      return 1;
    }
    auto len = static_cast<uint16_t>(data.size());
    std::string key(kKeyBufferBytes, '\0');
    const int rc =
        btr::call(btr::kInsert, pos_block, reinterpret_cast<uint8_t*>(data.data()), len, key, 0);
    if (rc != 0) {
      error = status_text(("insert of record " + std::to_string(i + 1)).c_str(), rc);
      return 1;
    }
  }
  return 0;
}

}  // namespace

std::string creation_block(const RecordFileSpec& spec) {
  std::string block(kSpecBytes, '\0');
  int page = spec.record_length + 8 * spec.duplicate_keys + 6 + (spec.variable_length ? 4 : 0);
  // Rounds up to whole 512-byte pages: a 13-byte variable-length record without duplicate keys
  // needs 13 + 6 + 4 = 23, so 512; a sum of 513 would give 1024.
  if (page > 0) page = (page + 511) / 512 * 512;
  put_u16_le(block, 0, spec.record_length);
  put_u16_le(block, 2, page);
  put_u16_le(block, 4, spec.keys + (spec.auto_key ? 1 : 0));
  put_u16_le(block, 10, spec.variable_length ? 9 : 8);
  // Placed before the caller's segments, this becomes key 0 and the caller's keys count from 1. It
  // covers bytes 1-4, so each record has to begin with the 4-byte number.
  if (spec.auto_key) block += key_spec(RecordKeySegment{1, 4, false, false, false, 15});
  for (const RecordKeySegment& seg : spec.segments) block += key_spec(seg);
  return block;
}

int write_record_file(std::string_view dos_path, const RecordFileSpec& spec,
                      const std::vector<std::string>& records, std::string& error) noexcept {
  try {
    const std::string path(dos_path);
    // The create below refuses an existing file, so the old one has to go first.
    if (platform::dos::file_exists(path)) {
      if (const int rc = platform::dos::delete_file(path); rc != 0) {
        error = path + ": cannot replace the existing file (error " + std::to_string(rc) + ")";
        return 1;
      }
    }
    std::string pos_block(btr::kPosBlockBytes, ' ');
    std::string block = creation_block(spec);
    auto len = static_cast<uint16_t>(block.size());
    // The blank marks the end of the path in the key buffer.
    std::string key = path + ' ';
    int rc = btr::call(btr::kCreate, pos_block, reinterpret_cast<uint8_t*>(block.data()), len, key,
                       kModeAccelerated);
    if (rc != 0) {
      error = path + ": " + status_text("create", rc);
      return 1;
    }
    // Path and length are set afresh, so the open doesn't depend on what the create left in them.
    key = path + ' ';
    len = 0;
    rc = btr::call(btr::kOpen, pos_block, nullptr, len, key, kModeAccelerated);
    if (rc != 0) {
      error = path + ": " + status_text("open", rc);
      (void)platform::dos::delete_file(path);
      return 1;
    }
    // The close runs even after a failed insert, so that the file is no longer open when it is
    // deleted below.
    int failed = insert_all(pos_block, records, error);
    std::string close_key;
    len = 0;
    rc = btr::call(btr::kClose, pos_block, nullptr, len, close_key, 0);
    // A close error is reported only if the inserts went well; otherwise the first failure's
    // reason is kept.
    if (failed == 0 && rc != 0) {
      error = status_text("close", rc);
      failed = 1;
    }
    if (failed != 0) {
      error = path + ": " + error;
      (void)platform::dos::delete_file(path);
    }
    return failed;
  } catch (...) {
    error = std::string(dos_path) + ": out of memory";
    return 1;
  }
}

}  // namespace tools::mkinstall
