// shared_block_fuzz.cpp: the shared block as the previous program of the
// chain may have left it: any bytes in the memory file that TXCHAINFD
// names. The receiver takes it over whole or refuses it with a message;
// a block it takes is the one its encoder writes (the layout is
// canonical), and a refused block leaves ChainCommon as it was.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "platform/chain/chain.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lib::system;

namespace {

// A memory file holding the bytes, sealed as the transfer leaves it; -1
// when the machine refuses one.
int memory_file(std::string_view bytes) {
  int fd = memfd_create("txchain-fuzz", MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  if (fcntl(fd, F_ADD_SEALS, platform::chain::kBlockSeals) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

constexpr size_t kMembers = 8;  // the members of ChainCommon

bool same_block(const ChainCommonBlock& a, const ChainCommonBlock& b) {
  return EncodeChainCommon(a) == EncodeChainCommon(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::as_text(data, size);

  // The bytes alone: what decodes is what encodes back.
  std::vector<std::string> members;
  std::string error;
  if (platform::chain::decode(bytes, kMembers, members, error) == 0) {
    FUZZ_CHECK(platform::chain::encode(members) == bytes);
    ChainCommonBlock block;
    if (DecodeChainCommon(members, block) == 0) FUZZ_CHECK(EncodeChainCommon(block) == members);
  } else {
    FUZZ_CHECK(!error.empty());
  }

  // The whole hand-over: the memory file, the setting, the take-over.
  int fd = memory_file(bytes);
  if (fd < 0) return 0;
  setenv(platform::chain::kFdSetting, std::to_string(fd).c_str(), 1);
  ChainCommon = ChainCommonBlock{};
  ChainCommon.ReturnProgram = "BEFORE";
  const ChainCommonBlock before = ChainCommon;
  const int rc = ReceiveChainCommon();
  FUZZ_CHECK(std::getenv(platform::chain::kFdSetting) == nullptr);
  FUZZ_CHECK(fcntl(fd, F_GETFD) < 0);  // the memory file is closed either way
  if (rc != 0) FUZZ_CHECK(same_block(ChainCommon, before));
  FUZZ_CHECK(ChainCommon.SysCtlRecord.size() == static_cast<size_t>(kSysCtlBytes));
  for (const BtrieveSlot& slot : ChainCommon.BtrieveFileTable)
    FUZZ_CHECK(slot.PosBlock.empty() || slot.PosBlock.size() == 128);
  return 0;
}
