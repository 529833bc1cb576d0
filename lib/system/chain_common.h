// chain_common.h: the shared block that survives every transfer of
// control between the programs of the suite, and the transfer itself.
// The block's bytes travel through platform/chain.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace lib::system {

// One entry of the registry of open DOS files (entries 1 to 20).
struct DOSFileEntry {
  std::string FileName;  // empty = free entry
  int16_t FileNo = 0;
  int16_t Mode = 0;
  int16_t RecLen = 0;
};

// One record-manager file slot (slots 0 to 20; slot 0 is scratch).
struct BtrieveSlot {
  std::string FileName;
  std::string PosBlock;  // 128 bytes while in use, empty when free
};

inline constexpr int kDOSFileEntries = 20;
inline constexpr int kBtrieveSlots = 21;
inline constexpr int kSysCtlBytes = 3000;

struct ChainCommonBlock {
  std::string SysCtlRecord = std::string(kSysCtlBytes, '\0');
  int16_t SysCtlFileNo = 0;
  std::string SysCtlName;
  std::string Unused1;  // carried for the suite's other programs
  std::string ReturnProgram;
  std::string Unused2;  // carried for the suite's other programs
  std::array<DOSFileEntry, kDOSFileEntries + 1> DOSFileTable{};  // [1..20]
  std::array<BtrieveSlot, kBtrieveSlots> BtrieveFileTable{};     // [0..20]
};
extern ChainCommonBlock ChainCommon;

// The block as bytes, member by member, and back. DecodeChainCommon
// returns 0, or -1 when the bytes are not a well-formed block (the block
// is then left unchanged).
std::vector<std::string> EncodeChainCommon(const ChainCommonBlock& block);
int DecodeChainCommon(const std::vector<std::string>& members, ChainCommonBlock& block);

// Takes over the block handed on by the program that started this one.
// Returns 0 (block taken, or none: started from DOS), or 1 after a clear
// message on stderr when the block is damaged or is not one a transfer
// hands on: a file table that is not empty, or a control-file name that
// is not a plain DOS file name. ChainCommon is left alone then.
[[nodiscard]] int ReceiveChainCommon() noexcept;

// Transfers control to program (a DOS program file of the installation,
// such as "TXSETUP.EXE" or "C:\VELTAX\TXPG92\TXSYMENU.EXE"), handing on
// ChainCommon. Every DOS file and record-manager file is closed first and
// both tables are handed on empty. On success it does not return. It
// returns 53 when the program file is missing or the name is not a
// program file of the installation (nothing runs then), or another error
// number when it cannot be started; the screen stays usable.
[[nodiscard]] ProcStatus TransferControl(std::string_view program) noexcept;

}  // namespace lib::system
