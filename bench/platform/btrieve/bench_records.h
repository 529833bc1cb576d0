// bench_records.h: what the two record-manager benchmarks share: the
// 204-byte records with one 10-byte string key at position 1, the create
// call for such a file, a clock, and the scratch directory.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/btrieve/btrieve.h"

namespace bench_records {

namespace bt = platform::btrieve;
namespace fs = std::filesystem;

constexpr uint16_t kRecordBytes = 204;
constexpr uint16_t kKeyBytes = 10;

inline double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline std::string key_text(uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010u", n);
  return std::string(buf, kKeyBytes);
}

inline std::string record_for(uint32_t n) {
  std::string r = key_text(n);
  r.resize(kRecordBytes, static_cast<char>('a' + n % 26));
  return r;
}

// Creates the file named by key (name and a blank) with the records'
// layout, then opens it in mode; len is left as the open left it.
inline bool create_and_open(std::string& pos, std::string& key, uint16_t& len, int mode) {
  std::string spec(32, '\0');
  spec[0] = static_cast<char>(kRecordBytes & 0xFF);
  spec[1] = static_cast<char>(kRecordBytes >> 8);
  spec[3] = 2;   // page size 512
  spec[4] = 1;   // one key
  spec[16] = 1;  // position 1
  spec[18] = kKeyBytes;
  len = static_cast<uint16_t>(spec.size());
  return bt::call(bt::kCreate, pos, reinterpret_cast<uint8_t*>(spec.data()), len, key, 0) == 0 &&
         bt::call(bt::kOpen, pos, nullptr, len, key, mode) == 0;
}

// The directory given on the command line, else <TMPDIR or /tmp>/<name>-<pid>.
inline fs::path scratch_dir(int argc, char** argv, int at, const std::string& name) {
  if (argc > at) return fs::path(argv[at]);
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp != nullptr ? tmp : "/tmp") / (name + "-" + std::to_string(::getpid()));
}

}  // namespace bench_records
