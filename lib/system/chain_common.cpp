// chain_common.cpp: the shared block ChainCommon, its members as bytes and
// back, taking it over at start, and the transfer of control. How the
// bytes cross to the next program (memory file, exec) is platform/chain's;
// closing the files is platform/dos's and platform/btrieve's.

#include "lib/system/chain_common.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/chain/chain.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/memory/byte_layout.h"

namespace lib::system {

ChainCommonBlock ChainCommon;

// The block as eight byte-string members, in this order:
//   MEMBER  CONTENT
//   1       SysCtlRecord, 3000 bytes
//   2       SysCtlFileNo, 2 bytes, signed little-endian
//   3       SysCtlName
//   4       the first text no program of this system uses
//   5       ReturnProgram
//   6       the second text no program of this system uses
//   7       DOSFileTable, entries 1 to 20, each:
//             2 bytes name length n (LE), n bytes FileName,
//             2 bytes FileNo, 2 bytes Mode, 2 bytes RecLen (signed LE)
//   8       BtrieveFileTable, slots 0 to 20, each:
//             2 bytes name length n (LE), n bytes FileName,
//             2 bytes block length p (0 or 128), p bytes PosBlock
// Texts are bytes (NULs allowed).

namespace {

constexpr size_t kMembers = 8;
constexpr size_t kPosBlockBytes = 128;

void put_u16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put_i16(std::string& out, int16_t v) {
  put_u16(out, static_cast<uint16_t>(v));
}
// Table names and position blocks are short; a longer text is cut to the
// 65535 bytes its length can say.
void put_text(std::string& out, const std::string& text) {
  const size_t n = text.size() < 0xFFFF ? text.size() : 0xFFFF;
  put_u16(out, static_cast<uint16_t>(n));
  out.append(text, 0, n);
}

// Reads from bytes at pos, advancing it; false when the bytes run out.
bool get_u16(const std::string& in, size_t& pos, uint16_t& v) {
  if (in.size() - pos < 2) return false;
  v = platform::memory::get_u16_le(in, pos);
  pos += 2;
  return true;
}
bool get_i16(const std::string& in, size_t& pos, int16_t& v) {
  uint16_t u = 0;
  if (!get_u16(in, pos, u)) return false;
  v = static_cast<int16_t>(u);
  return true;
}
bool get_text(const std::string& in, size_t& pos, std::string& text) {
  uint16_t n = 0;
  if (!get_u16(in, pos, n) || in.size() - pos < n) return false;
  text = in.substr(pos, n);
  pos += n;
  return true;
}

bool decode_dos_table(const std::string& in, ChainCommonBlock& block) {
  size_t pos = 0;
  for (int i = 1; i <= kDOSFileEntries; ++i) {
    DOSFileEntry& e = block.DOSFileTable[static_cast<size_t>(i)];
    if (!get_text(in, pos, e.FileName) || !get_i16(in, pos, e.FileNo) ||
        !get_i16(in, pos, e.Mode) || !get_i16(in, pos, e.RecLen)) {
      return false;
    }
  }
  return pos == in.size();
}

bool decode_btrieve_table(const std::string& in, ChainCommonBlock& block) {
  size_t pos = 0;
  for (BtrieveSlot& slot : block.BtrieveFileTable) {
    if (!get_text(in, pos, slot.FileName) || !get_text(in, pos, slot.PosBlock)) return false;
    if (!slot.PosBlock.empty() && slot.PosBlock.size() != kPosBlockBytes) return false;
  }
  return pos == in.size();
}

// What no transfer of control hands on: open files (the sender closes
// them all and empties both tables, since no file survives the exec) and
// a control-file name that is more than a plain DOS file name of the
// current directory (it is rewritten by that name). "" when the block is
// as a sender leaves it.
std::string handed_on_fault(const ChainCommonBlock& block) {
  for (int i = 1; i <= kDOSFileEntries; ++i) {
    const DOSFileEntry& e = block.DOSFileTable[static_cast<size_t>(i)];
    if (!e.FileName.empty() || e.FileNo != 0 || e.Mode != 0 || e.RecLen != 0)
      return "its table of DOS files is not empty (entry " + std::to_string(i) + ")";
  }
  for (size_t i = 0; i < block.BtrieveFileTable.size(); ++i) {
    const BtrieveSlot& slot = block.BtrieveFileTable[i];
    if (!slot.FileName.empty() || !slot.PosBlock.empty())
      return "its table of record-manager files is not empty (slot " + std::to_string(i) + ")";
  }
  const bool loaded = block.SysCtlFileNo != 0;
  if ((loaded || !block.SysCtlName.empty()) && !platform::dos::is_dos_name(block.SysCtlName))
    return "its control-file name is not a plain DOS file name";
  return {};
}

}  // namespace

std::vector<std::string> EncodeChainCommon(const ChainCommonBlock& block) {
  std::vector<std::string> members(kMembers);
  members[0] = block.SysCtlRecord;
  put_i16(members[1], block.SysCtlFileNo);
  members[2] = block.SysCtlName;
  members[3] = block.Unused1;
  members[4] = block.ReturnProgram;
  members[5] = block.Unused2;
  for (int i = 1; i <= kDOSFileEntries; ++i) {
    const DOSFileEntry& e = block.DOSFileTable[static_cast<size_t>(i)];
    put_text(members[6], e.FileName);
    put_i16(members[6], e.FileNo);
    put_i16(members[6], e.Mode);
    put_i16(members[6], e.RecLen);
  }
  for (const BtrieveSlot& slot : block.BtrieveFileTable) {
    put_text(members[7], slot.FileName);
    put_text(members[7], slot.PosBlock);
  }
  return members;
}

// Decodes into a copy first, so a damaged block leaves the caller's as it
// was.
int DecodeChainCommon(const std::vector<std::string>& members, ChainCommonBlock& block) {
  if (members.size() != kMembers) return -1;
  if (members[0].size() != static_cast<size_t>(kSysCtlBytes)) return -1;
  ChainCommonBlock next;
  next.SysCtlRecord = members[0];
  size_t pos = 0;
  if (!get_i16(members[1], pos, next.SysCtlFileNo) || pos != members[1].size()) return -1;
  next.SysCtlName = members[2];
  next.Unused1 = members[3];
  next.ReturnProgram = members[4];
  next.Unused2 = members[5];
  if (!decode_dos_table(members[6], next) || !decode_btrieve_table(members[7], next)) return -1;
  block = std::move(next);
  return 0;
}

int ReceiveChainCommon() noexcept {
  try {
    std::vector<std::string> members;
    std::string error;
    const int rc = platform::chain::receive(kMembers, members, error);
    if (rc == 1) return 0;  // started from DOS: nothing handed on
    ChainCommonBlock next;
    if (rc == 0 && DecodeChainCommon(members, next) != 0) {
      error = "its members do not form the shared block";
    } else if (rc == 0) {
      error = handed_on_fault(next);
      if (error.empty()) {
        ChainCommon = std::move(next);
        return 0;
      }
    }
    std::fprintf(stderr, "The shared block handed on by the previous program is damaged: %s\n",
                 error.c_str());
  } catch (...) {
    std::fputs("The shared block handed on by the previous program cannot be read.\n", stderr);
  }
  return 1;
}

// Open files do not survive the exec: every DOS and record-manager file is
// closed first and both tables go on empty, so the next program never
// finds a registered file that is not open.
ProcStatus TransferControl(std::string_view program) noexcept {
  try {
    platform::dos::close_all_files();
    platform::btrieve::reset_all();
    for (DOSFileEntry& e : ChainCommon.DOSFileTable) e = DOSFileEntry{};
    for (BtrieveSlot& slot : ChainCommon.BtrieveFileTable) slot = BtrieveSlot{};
    // Headless, the next program goes on with the key script from here.
    const std::string keys_at = platform::keyboard::script_position_setting();
    const size_t eq = keys_at.find('=');
    if (eq != std::string::npos)
      setenv(keys_at.substr(0, eq).c_str(), keys_at.substr(eq + 1).c_str(), 1);
    const int rc = platform::chain::transfer(program, EncodeChainCommon(ChainCommon));
    return static_cast<ProcStatus>(rc == 0 ? kFileNotFound : rc);
  } catch (...) {
    return kOutOfMemory;
  }
}

}  // namespace lib::system
