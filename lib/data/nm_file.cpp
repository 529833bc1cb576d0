// nm_file.cpp: opening, closing and reading the menu-option file (layout
// in nm_file.h). Every call goes through BtrieveFar; the module keeps the
// key of its last read for the "+" and "-" conditions.
#include "lib/data/nm_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/make_dir.h"
#include "lib/system/text_helpers.h"
#include "platform/memory/byte_layout.h"

namespace lib::data {

namespace {

namespace sys = lib::system;

constexpr size_t kKeyBytes = 5;
constexpr size_t kLengthAt = 5;  // bytes 6-7

std::string last_key(kKeyBytes, ' ');

// The record-manager operation of a condition; -1 for an unknown one.
int16_t operation_of(const std::string& condition) {
  if (condition == "=") return 5;
  if (condition == "<") return 10;
  if (condition == ">") return 8;
  if (condition == "<=") return 11;
  if (condition == ">=") return 9;
  if (condition == "+") return sys::GetSysField(18) == "UT" ? Op::kGetNext : Op::kStepNext;
  if (condition == "-") return Op::kGetPrevious;
  return -1;
}

int16_t lock_bias(int16_t lock) {
  return lock == 1 ? int16_t{100} : lock == 2 ? int16_t{200} : int16_t{0};
}

// Bytes 1-5 in the key's form: the record type as one digit, the option
// number as 4 digits zero-padded.
void canonical_key(std::string& record) {
  const int type = std::clamp<int>(sys::NumericValue16(record.substr(0, 1)), 0, 9);
  const int option = std::clamp<int>(sys::NumericValue16(record.substr(1, 4)), 0, 9999);
  std::string digits = std::to_string(option);
  digits.insert(0, 4 - digits.size(), '0');
  record.replace(0, kKeyBytes, std::to_string(type) + digits);
}

// Processes and text from the bytes of a whole record. Bytes a record
// does not have read as 0 and blank.
void split_record(const std::string& bytes, NMProcessList& processes, std::string& text) {
  processes = NMProcessList{};
  text.clear();
  if (bytes.size() <= kNMProcessesAt) return;
  for (int k = 0; k < kNMProcesses; ++k) {
    const size_t at = kNMProcessesAt + 2 * static_cast<size_t>(k);
    if (at + 2 <= bytes.size())
      processes.Numbers[k] = static_cast<int16_t>(platform::memory::get_u16_le(bytes, at));
    if (kNMFlagsAAt + k < bytes.size()) processes.FlagsA[k] = bytes[kNMFlagsAAt + k];
    if (kNMFlagsBAt + k < bytes.size()) processes.FlagsB[k] = bytes[kNMFlagsBAt + k];
  }
  if (bytes.size() > kNMTextAt) text = bytes.substr(kNMTextAt);
}

// The whole record again, by its position: get-position, then get-direct
// into a buffer of the record's length. 0 with bytes, or the status.
ProcStatus read_whole(int16_t file, int16_t lock, int16_t length, std::string& bytes) {
  std::string key = last_key;
  std::vector<char> position(4, '\0');
  int16_t len = 4;
  ProcStatus rc = BtrieveFar(Op::kGetPosition, file, position.data(), len, key, 0);
  if (rc != 0) return rc;
  std::vector<char> buffer(static_cast<size_t>(length), '\0');
  std::copy(position.begin(), position.end(), buffer.begin());
  len = length;
  rc = BtrieveFar(static_cast<int16_t>(Op::kGetDirect + lock_bias(lock)), file, buffer.data(), len,
                  key, 0);
  if (rc == kBtrBufferTooShort) rc = 0;
  if (rc == 0)
    bytes.assign(buffer.data(), static_cast<size_t>(std::clamp<int16_t>(len, 0, length)));
  return rc;
}

}  // namespace

std::string NMFileName() noexcept {
  try {
    return sys::RamDirPath(0, sys::GetSysField(18) + "FSNM" + sys::GetSysField(7) + ".BTV");
  } catch (...) {
    return {};
  }
}

ProcStatus OpenCloseNMFile(int16_t op, int16_t& file, std::string& name, int16_t mode) noexcept {
  try {
    int16_t len = 0;
    if (op == Op::kOpen) {
      if (name.empty()) name = NMFileName();
      std::string key = name + " ";
      return BtrieveFar(Op::kOpen, file, nullptr, len, key, mode);
    }
    std::string key;
    return BtrieveFar(Op::kClose, file, nullptr, len, key, 0);
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

ProcStatus GetNMRecord(int16_t file, std::string& record, NMProcessList& processes,
                       std::string& text, int16_t read_all, const std::string& condition,
                       int16_t lock) noexcept {
  try {
    record.resize(static_cast<size_t>(kNMFixedBytes), ' ');
    const int16_t op = operation_of(condition);
    if (op < 0) return 5;  // illegal function call
    if (op != Op::kGetNext && op != Op::kGetPrevious) {
      canonical_key(record);
      last_key = record.substr(0, kKeyBytes);
    }
    std::string key = last_key;
    std::vector<char> fixed(static_cast<size_t>(kNMFixedBytes), '\0');
    std::copy(record.begin(), record.end(), fixed.begin());
    int16_t len = kNMFixedBytes;
    ProcStatus rc =
        BtrieveFar(static_cast<int16_t>(op + lock_bias(lock)), file, fixed.data(), len, key, 0);
    if (rc == kBtrBufferTooShort) rc = 0;
    if (rc != 0) return rc;
    last_key = key.substr(0, kKeyBytes);
    last_key.resize(kKeyBytes, ' ');
    const int16_t got = std::clamp<int16_t>(len, 0, kNMFixedBytes);
    std::string bytes(fixed.data(), static_cast<size_t>(got));
    record.replace(0, bytes.size(), bytes);
    if (read_all <= 1) return 0;
    const auto length = static_cast<int16_t>(platform::memory::get_u16_le(record, kLengthAt));
    if (length > got) {
      rc = read_whole(file, lock, length, bytes);
      if (rc != 0) return rc;
      record.replace(0, std::min(bytes.size(), record.size()), bytes.substr(0, record.size()));
    }
    split_record(bytes, processes, text);
    return 0;
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

}  // namespace lib::data
