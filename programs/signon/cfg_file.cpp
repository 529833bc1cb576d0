// cfg_file.cpp: the CFG file's creation ("TXDBCFCR") and record access
// ("TXDBCFIO"), and the empty BE file of a new tax group ("TXDBBECR"). The
// record layouts are tabled in cfg_file.h. Every procedure here hands back
// BtrieveFar's or CreateBtrieveFile's status; none shows anything.
#include "programs/signon/cfg_file.h"

#include "lib/data/be_file.h"
#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace data = lib::data;
using data::Op;

constexpr ProcStatus kInvalidOperation = 19001;
using lib::system::kOutOfMemory;

// Record-manager operations.
constexpr int16_t kWaitLock = 100;
constexpr int16_t kNoWaitLock = 200;

int16_t lock_bias(int16_t lock) {
  if (lock == 1) return kWaitLock;
  if (lock == 2) return kNoWaitLock;
  return 0;
}

// pass + state, 3 bytes: the key of a CFGRecord.
std::string cfg_key(const std::string& state, const std::string& pass) {
  std::string key = pass.substr(0, 1);
  key.resize(1, ' ');
  std::string st = state.substr(0, 2);
  st.resize(2, ' ');
  return key + st;
}

// Get equal on key into a buffer of length bytes. record receives what
// was read (length bytes, NULs past a shorter record) and is left as it
// was when nothing was read, as the record manager leaves a buffer.
ProcStatus get_equal(int16_t file_no, std::string key, int16_t lock, int16_t length,
                     std::string& record) {
  std::string buffer(static_cast<size_t>(length), '\0');
  int16_t len = length;
  const ProcStatus rc = data::BtrieveFar(static_cast<int16_t>(Op::kGetEqual + lock_bias(lock)),
                                         file_no, buffer.data(), len, key, 0);
  if (rc == 0 || rc == data::kBtrBufferTooShort) record = std::move(buffer);
  return rc;
}

ProcStatus write_record(int16_t op, int16_t file_no, std::string& record) {
  int16_t len = kCFGRecordBytes;
  std::string key = record.substr(0, 3);
  return data::BtrieveFar(op, file_no, record.data(), len, key, 0);
}

bool missing(ProcStatus rc) {
  return rc == data::kBtrKeyNotFound || rc == data::kBtrEndOfFile;
}

// Reads key with the wait lock, then updates or inserts record (204 bytes
// whose first 3 are key). update_on_any: every outcome but "missing"
// updates (the processing options); otherwise a failed read is returned.
// A missing record cannot be locked: another workstation signing on as
// the same operator may insert it between the read and the insert, which
// then meets a duplicate key. The record is there now, so it is read
// again and updated, as one the read had found.
ProcStatus put_keyed(int16_t file_no, std::string& record, bool update_on_any) {
  std::string scratch;
  ProcStatus found = get_equal(file_no, record.substr(0, 3), 1, kCFGRecordBytes, scratch);
  if (missing(found)) {
    const ProcStatus inserted = write_record(Op::kInsert, file_no, record);
    if (inserted != data::kBtrDuplicateKey) return inserted;
    found = get_equal(file_no, record.substr(0, 3), 1, kCFGRecordBytes, scratch);
    if (missing(found)) return inserted;
  }
  if (found == 0 || update_on_any) return write_record(Op::kUpdate, file_no, record);
  return found;
}

}  // namespace

std::string CFGFileName(const std::string& operator_code) noexcept {
  try {
    return sys::SystemDir() + sys::GetSysField(18) + "CFG" + operator_code + ".BTV";
  } catch (...) {
    return {};
  }
}

ProcStatus CreateCFGFile(std::string& name) noexcept {
  try {
    if (name.empty()) name = CFGFileName(sys::GetSysField(21));
    const data::BtrieveSpec spec =
        data::BtrieveFileSpec(kCFGRecordBytes, 1, 0, 0, 0) + data::BtrieveKeySpec(1, 3, 0, 0, 0, 0);
    return data::CreateBtrieveFile(name, spec, 1);
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFCR");
  }
}

ProcStatus CreateBEFile(const std::string& directory, const std::string& group,
                        const std::string& suffix) noexcept {
  try {
    const std::string name = directory + "BE" + group + suffix + ".BTV";
    return data::CreateBtrieveFile(name, data::BEFileSpec(), 1);
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBBECR");
  }
}

ProcStatus OpenCloseCFGFile(int16_t open_mode, int16_t& file_no, std::string& name,
                            int16_t operation) noexcept {
  try {
    int16_t len = 0;
    if (operation == kCFGOpen) {
      if (name.empty()) {
        const std::string f105 = sys::GetSysField(105);
        const std::string type =
            sys::NumericValue(f105) == 0 ? std::string("CFG") : "C" + f105.substr(1, 2);
        name = sys::SystemDir() + sys::GetSysField(18) + type + sys::GetSysField(21) + ".BTV";
      }
      std::string key = name + " ";
      return data::BtrieveFar(Op::kOpen, file_no, nullptr, len, key, open_mode);
    }
    if (operation == kCFGClose) {
      std::string key;
      return data::BtrieveFar(Op::kClose, file_no, nullptr, len, key, 0);
    }
    return kInvalidOperation;
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

ProcStatus GetCFGRecord(int16_t file_no, const std::string& state, const std::string& pass,
                        int16_t lock, std::string& record) noexcept {
  try {
    return get_equal(file_no, cfg_key(state, pass), lock, kCFGRecordBytes, record);
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

ProcStatus PutCFGRecord(int16_t file_no, const std::string& state, const std::string& pass,
                        std::string& record) noexcept {
  try {
    record.resize(kCFGRecordBytes, '\0');
    record.replace(0, 3, cfg_key(state, pass));
    return put_keyed(file_no, record, false);
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

ProcStatus GetPORecord(int16_t file_no, int16_t lock, std::string& record) noexcept {
  try {
    const ProcStatus rc = get_equal(file_no, "0PO", lock, kPORecordBytes, record);
    return rc == data::kBtrBufferTooShort ? ProcStatus{0} : rc;
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

ProcStatus GetCVRecord(int16_t file_no, int16_t lock, std::string& record) noexcept {
  try {
    const ProcStatus rc = get_equal(file_no, "0CV", lock, kCVRecordBytes, record);
    return rc == data::kBtrBufferTooShort ? ProcStatus{0} : rc;
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

ProcStatus PutPORecord(int16_t file_no, const std::string& record) noexcept {
  try {
    std::string full(kCFGRecordBytes, '\0');
    full.replace(0, kPORecordBytes, record.substr(0, kPORecordBytes));
    full.replace(0, 3, "0PO");
    return put_keyed(file_no, full, true);
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

ProcStatus PutCVRecord(int16_t file_no, const std::string& record) noexcept {
  try {
    std::string full(kCFGRecordBytes, ' ');
    std::string head = record.substr(0, kCVRecordBytes);
    head.resize(kCVRecordBytes, ' ');
    full.replace(0, kCVRecordBytes, head);
    full.replace(0, 3, "0CV");
    return put_keyed(file_no, full, false);
  } catch (...) {
    return sys::CaughtError(__LINE__, "TXDBCFIO");
  }
}

}  // namespace programs::signon
