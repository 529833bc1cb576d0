// btrieve_far.cpp: BtrieveFar and BtrieveCall. BtrieveFar owns the 21
// record-manager slots of ChainCommon (slot 0 scratch), the choice of open
// mode by drive and "BIO", the repeat on a locked file, the record-manager
// half of LastErrorBlock and the call and timing traces. The record manager
// is platform/btrieve; the message line is whatever lib/system's hook shows.
//
// Divisions: the replaceable entry; BtrieveCall; slots and open modes;
// traces; BtrieveFar.

#include "lib/data/btrieve_far.h"

#include <chrono>
#include <cmath>
#include <string_view>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/dos_search.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace lib::data {

namespace sys = lib::system;
namespace btr = platform::btrieve;

namespace {

// ------------------------------------------------------ replaceable entry
RecordManagerCall g_record_manager = &btr::call;

constexpr int kLastSlot = sys::kBtrieveSlots - 1;  // slots 1 to 20; 0 is scratch

}  // namespace

RecordManagerCall set_record_manager_call(RecordManagerCall call) noexcept {
  RecordManagerCall previous = g_record_manager;
  g_record_manager = call != nullptr ? call : &btr::call;
  return previous;
}

// ------------------------------------------------------------ BtrieveCall
void BtrieveCall(int16_t& op, int16_t& status, std::string& posBlock, void* data, int16_t& dataLen,
                 std::string& key, int16_t& keyNum) noexcept {
  // Whether the record manager is there at all comes first, as the check
  // of its interrupt did.
  if (!btr::loaded()) {
    status = 20;
    return;
  }
  if (posBlock.size() < static_cast<size_t>(btr::kPosBlockBytes)) {
    status = 23;
    return;
  }
  uint16_t len = static_cast<uint16_t>(dataLen);
  // The record manager takes the low 8 bits of the key number, on every
  // operation (0x101 is key 1; 0xFF is -1, the accelerated open).
  const int low_byte = keyNum & 0xFF;
  const int key_byte = low_byte >= 0x80 ? low_byte - 0x100 : low_byte;
  const int rc = g_record_manager(op, posBlock, static_cast<uint8_t*>(data), len, key, key_byte);
  dataLen = static_cast<int16_t>(len);
  status = static_cast<int16_t>(rc);
}

namespace {

// ---------------------------------------------------- slots and open modes
bool is_open_op(int16_t op) {
  return op == btr::kOpen || op == 200;
}

bool slot_in_use(int slot) {
  return !sys::ChainCommon.BtrieveFileTable[slot].PosBlock.empty();
}

void free_slot(int slot) {
  sys::BtrieveSlot& s = sys::ChainCommon.BtrieveFileTable[slot];
  s.FileName.clear();
  s.PosBlock.clear();
}

// The slot that holds this exact name (letter case and trailing blanks
// count), searched from the top; 0 when none.
int16_t slot_of_name(const std::string& name) {
  for (int slot = kLastSlot; slot >= 1; --slot) {
    if (slot_in_use(slot) && sys::ChainCommon.BtrieveFileTable[slot].FileName == name) {
      return static_cast<int16_t>(slot);
    }
  }
  return 0;
}

// An open is complete without a call when the caller passes a slot in
// use, or the name is in the table already (fileNo then names its slot).
// A slot passed in that is free again (a reset since) is not an open file:
// the name is looked up as for a fresh open.
bool already_open(int16_t& fileNo, const std::string& key) {
  if (fileNo != 0 && !slot_in_use(fileNo)) fileNo = 0;
  if (fileNo == 0) fileNo = slot_of_name(key);
  return fileNo != 0;
}

// The highest free slot; 0 when all twenty are in use.
int16_t free_slot_number() {
  for (int slot = kLastSlot; slot >= 1; --slot) {
    if (!slot_in_use(slot)) return static_cast<int16_t>(slot);
  }
  return 0;
}

// The mode an open actually uses. Files outside the shared system and
// common directories on a local drive are opened accelerated: nobody else
// uses them, and the record manager then skips its safety writes. While no
// control record is loaded both directories are "", which every name
// contains, so the caller's mode is kept.
int16_t open_mode(const std::string& key, int16_t keyNum) {
  const std::string bio = platform::dos::getenv_text("BIO");
  const bool shared_dir = key.find(sys::SystemDir()) != std::string::npos ||
                          key.find(sys::CommonDir()) != std::string::npos;
  if (keyNum == kOpenNormal && !shared_dir) {
    // A lower-case letter gives a number DOS rejects: such a drive counts
    // as local, as it always did.
    int16_t drive = 0;
    if (key.size() >= 2 && key[1] == ':')
      drive = static_cast<int16_t>(static_cast<uint8_t>(key[0]) - 64);
    if (sys::IsRemoteDrive(drive) == 0) keyNum = kOpenAccelerated;
    if (bio == "V")
      keyNum = kOpenVerify;
    else if (bio == "A")
      keyNum = kOpenAccelerated;
    else if (bio == "R" || bio == "RR")
      keyNum = kOpenNormal;
    return keyNum;
  }
  if (keyNum == kOpenAccelerated && bio == "RR") keyNum = kOpenNormal;
  if (keyNum == kOpenNormalKept) keyNum = kOpenNormal;
  return keyNum;
}

// Repeats the call while the file is locked by another workstation, with
// no pause, up to kLockedFileCalls calls in all.
ProcStatus call_with_retry(int16_t op, int slot, void* data, int16_t& dataLen, std::string& key,
                           int16_t keyNum) {
  ProcStatus result = 0;
  for (int calls = 0; calls < kLockedFileCalls; ++calls) {
    int16_t status = 0;
    int16_t op_arg = op;
    int16_t key_no = keyNum;
    BtrieveCall(op_arg, status, sys::ChainCommon.BtrieveFileTable[slot].PosBlock, data, dataLen,
                key, key_no);
    result = status == 0 ? ProcStatus{0} : static_cast<ProcStatus>(sys::kBtrieveBase + status);
    if (result != kBtrFileLocked) break;
  }
  return result;
}

// A file opened through the scratch slot cannot be reached again once the
// slot is released, so it is closed at once rather than left holding its
// handle (and an exclusive open's lock) until the next reset.
void close_unreachable(int slot) {
  std::string& pos_block = sys::ChainCommon.BtrieveFileTable[slot].PosBlock;
  std::string key;
  uint16_t len = 0;
  (void)g_record_manager(btr::kClose, pos_block, nullptr, len, key, 0);
}

// ----------------------------------------------------------------- traces
// "Btv(19004):5 0`KEY' 3C:\DATA\FILE.BTV "
void trace_call(ProcStatus result, int16_t op, int16_t keyNum, const std::string& key,
                int16_t fileNo, int slot) {
  const std::string text = "Btv(" + std::to_string(result) + "):" + std::to_string(op) +
                           sys::NumText(long{keyNum}) + '`' + key + '\'' +
                           sys::NumText(long{fileNo}) +
                           sys::ChainCommon.BtrieveFileTable[slot].FileName;
  // At 19002 the test trace pauses on a failing call: it is shown at 19001.
  // A short buffer is expected by the readers of variable-length records.
  int16_t& level = sys::TraceBlock.TraceLevel;
  if (level == 19002 && result != 0 && result != kBtrBufferTooShort) {
    level = 19001;
    sys::SystemMessage(text);
    level = 19002;
  } else {
    sys::SystemMessage(text);
  }
}

void trace_timing(int16_t fileNo, double seconds, int16_t op, ProcStatus result) {
  const double rounded = std::round(seconds * 1000.0) / 1000.0;
  sys::SystemMessage("BtrieveFar:\t" + sys::ChainCommon.BtrieveFileTable[fileNo].FileName +
                     "\tTime:" + sys::NumText(rounded) + "\tOP:" + sys::NumText(long{op}) +
                     "\tstatus:" + sys::NumText(long{result}));
}

void record_failure(ProcStatus result, const std::string& file) {
  sys::LastErrorBlock.LastBtrieveError = result;
  sys::LastErrorBlock.LastBtrieveFile = file;
}

double seconds_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// -------------------------------------------------------------- BtrieveFar
ProcStatus BtrieveFar(int16_t op, int16_t& fileNo, void* data, int16_t& dataLen, std::string& key,
                      int16_t keyNum) noexcept {
  try {
    const double started = sys::TraceBlock.TraceLevel != 0 ? seconds_now() : 0.0;
    if (fileNo < 0 || fileNo > kLastSlot) {
      record_failure(kBtrFileNotOpen, key);
      return kBtrFileNotOpen;
    }
    const bool open = is_open_op(op);
    if (open) {
      if (already_open(fileNo, key)) return 0;  // costs no call
      fileNo = free_slot_number();
      keyNum = open_mode(key, keyNum);
    } else if (op == btr::kReset) {
      for (int slot = 0; slot <= kLastSlot; ++slot) free_slot(slot);
      fileNo = 0;  // a reset is a call without a file
    }
    const int slot = fileNo;
    if (open || slot == 0) {
      sys::ChainCommon.BtrieveFileTable[slot].PosBlock.assign(btr::kPosBlockBytes, ' ');
      sys::ChainCommon.BtrieveFileTable[slot].FileName = key;
    }

    const ProcStatus result = call_with_retry(op, slot, data, dataLen, key, keyNum);
    if (result != 0) {
      record_failure(result, sys::ChainCommon.BtrieveFileTable[slot].FileName);
      if (open) {
        free_slot(slot);
        fileNo = 0;
      }
    } else if (open && slot == 0) {
      close_unreachable(slot);
    }

    if (sys::TraceBlock.TraceLevel >= 19000) trace_call(result, op, keyNum, key, fileNo, slot);
    if (op == btr::kClose || slot == 0) {
      free_slot(slot);
      fileNo = 0;
    }
    const int16_t level = sys::TraceBlock.TraceLevel;
    if (level >= -1999 && level <= -1990) trace_timing(fileNo, seconds_now() - started, op, result);
    return result;
  } catch (...) {
    // Only an allocation can throw here.
    return sys::kOutOfStringSpace;
  }
}

}  // namespace lib::data
