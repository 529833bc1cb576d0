// record_files.h: a record-manager file read back whole for the tests:
// every record in the order of key 0, through the wrapper the programs
// use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"

namespace test_support {

// The records of the file name (a DOS name), each at most record_bytes
// long, in key order; none when it does not open. Each get is given a
// fresh key buffer of key_bytes zeros.
inline std::vector<std::string> records_in_key_order(const std::string& name, int16_t record_bytes,
                                                     size_t key_bytes) {
  std::vector<std::string> out;
  int16_t file_no = 0;
  int16_t len = 0;
  std::string key = name + " ";
  if (lib::data::BtrieveFar(0, file_no, nullptr, len, key, 0) != 0) return out;
  for (int16_t op = 12;; op = 6) {  // get first, then get next
    std::string record(static_cast<size_t>(record_bytes), '\0');
    len = record_bytes;
    key.assign(key_bytes, '\0');
    if (lib::data::BtrieveFar(op, file_no, record.data(), len, key, 0) != 0) break;
    out.push_back(record.substr(0, static_cast<size_t>(len)));
  }
  (void)lib::data::BtrieveFar(1, file_no, nullptr, len, key, 0);
  return out;
}

}  // namespace test_support
