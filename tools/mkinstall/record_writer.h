// record_writer.h: writes whole record-manager files for an installation
// (help, format, menu-option files and the like): the creation block from
// a file description, the create, and the records inserted in order. It
// talks to platform/btrieve directly, so mkinstall needs no library layer;
// paths are DOS paths through platform/dos's drive map, which the caller
// sets (platform::dos::set_drive_map) before writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::mkinstall {

// One key segment, in key order; a key of several segments has segmented
// set on every segment but its last.
struct RecordKeySegment {
  int16_t position = 1;  // in the record, from 1
  int16_t length = 0;
  bool duplicates = false;
  bool modifiable = false;
  bool segmented = false;  // another segment of the same key follows
  int16_t ext_type = 0;    // 0 string, 1 integer, 2 float, 15 auto-increment
};

struct RecordFileSpec {
  int16_t record_length = 0;   // the fixed part for variable-length files
  int16_t keys = 0;            // number of keys (not segments)
  int16_t duplicate_keys = 0;  // number of keys that allow duplicates
  bool auto_key = false;       // add an auto-increment key in front
  bool variable_length = false;
  std::vector<RecordKeySegment> segments;
};

// The creation block the record manager's create takes: a 16-byte file
// description, the automatic key's 16 bytes when auto_key, then 16 bytes
// per segment. The bytes are those the system's own creation procedures
// build (integers 16-bit little-endian, other bytes 0):
//   file block: 0 record length, 2 page size (record + 8 per duplicate key
//               + 6, + 4 variable length, up to a multiple of 512),
//               4 number of keys, 10 flags (8 compression, + 1 variable)
//   key block:  0 position, 2 length, 4 flags (1 duplicates, 2 modifiable,
//               10h segmented, 100h extended type), 10 extended type
std::string creation_block(const RecordFileSpec& spec);

// Creates dos_path (an existing file is replaced) and inserts records in
// order. Returns 0, or 1 with a reason in error (the record manager's
// status, and which record failed); a file that failed part-way is
// removed, so an installation never ships a half-written file.
int write_record_file(std::string_view dos_path, const RecordFileSpec& spec,
                      const std::vector<std::string>& records, std::string& error) noexcept;

}  // namespace tools::mkinstall
