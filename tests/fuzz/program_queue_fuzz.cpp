// program_queue_fuzz.cpp: the program-control queue as a damaged or
// hostile shared block can hold it. The first 250 input bytes are fields
// 168 to 192; each byte after them is one queue operation (with the two
// bytes after an add or a remove as its process number). Whatever the
// fields hold, no operation touches a field outside the queue, the count
// stays within 25 and every result is one the operations promise.
#include <cstdint>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/program_queue.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace sys = lib::system;

constexpr size_t kQueueBytes = 250;  // fields 168 to 192
constexpr size_t kQueueAt = 1670;

int16_t number_at(const uint8_t* data, size_t size, size_t& at) {
  uint16_t n = 0;
  if (at < size) n = data[at++];
  if (at < size) n = static_cast<uint16_t>(n | data[at++] << 8);
  return static_cast<int16_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string record(sys::kSysCtlBytes, '\0');
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('A' + i % 23);
  const size_t queue_bytes = size < kQueueBytes ? size : kQueueBytes;
  record.replace(kQueueAt, queue_bytes, fuzz::as_text(data, queue_bytes));
  sys::ChainCommon.SysCtlRecord = record;
  sys::ChainCommon.SysCtlFileNo = 1;
  const std::string outside = record.substr(0, kQueueAt) + record.substr(kQueueAt + kQueueBytes);
  size_t at = queue_bytes;
  while (at < size) {
    const uint8_t op = data[at++];
    sys::ProcessEntry entry;
    int16_t rc = 0;
    switch (op % 6) {
      case 0:
        entry.Number = number_at(data, size, at);
        entry.FlagA = static_cast<char>(op);
        rc = sys::AddProcess(entry);
        FUZZ_CHECK(rc == 0 || rc == -1);
        FUZZ_CHECK(rc != 0 || (entry.Number >= -999 && entry.Number <= 9999));  // 4 characters
        break;
      case 1:
        rc = sys::GetCurrentProcess(entry);
        FUZZ_CHECK(rc == 0 || rc == -1 || rc == -2);
        break;
      case 2:
        rc = sys::NextProcess(static_cast<int16_t>(op & 0x80), entry);
        FUZZ_CHECK(rc == 0 || rc == -1 || rc == -2);
        break;
      case 3:
        sys::StepForwardProcess();
        break;
      case 4:
        sys::StepBackProcess();
        break;
      default:
        rc = sys::RemoveProcess(number_at(data, size, at));
        FUZZ_CHECK(rc == 0 || rc == -1 || rc == -2);
        break;
    }
    const std::string& now = sys::ChainCommon.SysCtlRecord;
    FUZZ_CHECK(now.size() == static_cast<size_t>(sys::kSysCtlBytes));
    FUZZ_CHECK(now.substr(0, kQueueAt) + now.substr(kQueueAt + kQueueBytes) == outside);
    int16_t current = 0;
    int16_t count = 0;
    sys::QueueNumbers(current, count);
    FUZZ_CHECK(current >= 0 && current <= 25 && count >= 0 && count <= 25);
  }
  return 0;
}
