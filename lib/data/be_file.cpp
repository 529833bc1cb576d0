// be_file.cpp: the BE entity file (trace names "TXDBBEIO" and
// "TXDBBEHI"): its name and creation block, OpenCloseBEFile and
// GetBERecord. Both procedures hand back BtrieveFar's statuses and have no
// error handler of their own; the record layout is tabled in be_file.h.
#include "lib/data/be_file.h"

#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "platform/memory/byte_layout.h"

namespace lib::data {

namespace {

namespace sys = lib::system;

constexpr ProcStatus kInvalidOperation = 19001;
constexpr size_t kHandleNameBytes = 30;

static_assert(kBECalcLockPos + 1 <= kBERecordBytes);
static_assert(1 + 9 + 4 == kBEKeyBytes);

// The key of the last read, for the whole program: "+" and "-" continue
// from it, as the record manager's position does.
std::string& last_key() {
  static std::string key = "E" + std::string(9, '\0') + std::string(4, ' ');
  return key;
}

struct OperatorCode {
  const char* text;
  int16_t op;
};

// "F" and "L" read greater-or-equal / less-or-equal from the lowest and
// highest TIN, so they stay inside the entity records whatever other kinds
// the file holds.
constexpr OperatorCode kOperators[] = {
    {"=", 5}, {"<", 10}, {">", 8}, {"<=", 11}, {">=", 9}, {"+", 6}, {"-", 7}, {"F", 9}, {"L", 11},
};

int16_t operation_of(std::string_view oper) {
  const std::string upper = sys::UpperAscii(oper);
  for (const OperatorCode& c : kOperators) {
    if (upper == c.text) return c.op;
  }
  return -1;
}

int16_t lock_bias(int16_t lock) {
  switch (lock) {
    case 1:
      return 100;
    case 2:
      return 200;
    case 5:
      return 50;
    default:
      return 0;
  }
}

}  // namespace

std::string BEFileName() noexcept {
  try {
    return sys::GroupDataDir() + "BE" + sys::GetSysField(8) + sys::GetSysField(4) + ".BTV";
  } catch (...) {
    return {};
  }
}

BtrieveSpec BEFileSpec() {
  return BtrieveFileSpec(kBEFixedBytes, 1, 0, 0, 1) + BtrieveKeySpec(1, kBEKeyBytes, 0, 1, 0, 0);
}

ProcStatus OpenCloseBEFile(int16_t operation, BEHandle& handle, std::string& name,
                           int16_t openMode) noexcept {
  try {
    int16_t len = 0;
    if (operation == Op::kOpen) {
      if (name.empty()) name = BEFileName();
      std::string key = name + " ";
      const ProcStatus rc = BtrieveFar(Op::kOpen, handle.FileNo, nullptr, len, key, openMode);
      handle.FileName = name.substr(0, kHandleNameBytes);
      handle.FileName.resize(kHandleNameBytes, ' ');
      return rc;
    }
    if (operation == Op::kClose) {
      std::string key;
      return BtrieveFar(Op::kClose, handle.FileNo, nullptr, len, key, openMode);
    }
    return kInvalidOperation;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

ProcStatus GetBERecord(BEHandle& handle, std::string& tin, std::string& record,
                       std::string_view oper, int16_t lock) noexcept {
  try {
    const int16_t op = operation_of(oper);
    if (op < 0) return kInvalidOperation;
    const bool key_only = lock == 5;
    // A read starts from a cleared buffer, so a record shorter than the
    // lock's offset never shows the previous record's lock. A key-only
    // read leaves the buffer to the caller.
    if (key_only) {
      record.resize(kBERecordBytes, '\0');
      record[0] = 'E';
    } else {
      record.assign(kBERecordBytes, '\0');
    }
    tin = sys::PadText(sys::TrimBoth(tin), "0", "L", 9);
    const std::string upper = sys::UpperAscii(oper);
    std::string& key = last_key();
    if (upper == "F") {
      key = "E" + std::string(9, '\0') + std::string(4, ' ');
    } else if (upper == "L") {
      key = "E" + std::string(9, '\xFF') + std::string(4, ' ');
    } else if (upper != "+" && upper != "-") {
      key = "E" + tin + std::string(4, ' ');
    }
    int16_t len = kBERecordBytes;
    ProcStatus rc = BtrieveFar(static_cast<int16_t>(op + lock_bias(lock)), handle.FileNo,
                               record.data(), len, key, 0);
    if (rc == kBtrBufferTooShort) rc = 0;
    if (rc == 0 && record[0] != 'E') rc = kBtrEndOfFile;
    return rc;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

int16_t BECalcLock(const std::string& record) noexcept {
  if (record.size() < static_cast<size_t>(kBECalcLockPos + 1)) return 0;
  return static_cast<int16_t>(platform::memory::get_u16_le(record, kBECalcLockPos - 1));
}

}  // namespace lib::data
