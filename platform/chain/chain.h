// chain.h: transfer of control. The shared block, as a list of byte-string
// members, is written into an anonymous memory file that stays open across
// exec; its descriptor number travels in the setting TXCHAINFD. The
// receiver checks the magic, the version and the lengths. The byte layout
// is tabled in chain_block.cpp; what the members mean is lib/system's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::chain {

// The setting that carries the memory file's descriptor number to the next
// program. TXCURDIR (current drive and directory) and TXDRIVES (the drive
// map) are set for it too, so platform/dos starts where this one stopped.
inline constexpr const char* kFdSetting = "TXCHAINFD";

// The seals the sender sets on the memory file: nothing can change its
// bytes or its size once written, and no seal can be taken away.
inline constexpr int kBlockSeals = 0x0001 | 0x0002 | 0x0004 | 0x0008;  // SEAL, SHRINK, GROW, WRITE

// Takes the block handed on by the program that started this one, which
// must hold expected_members members. Returns 0 with the members, 1 when
// there is none (started from DOS), or -1 with a clear text in error when
// the block is damaged or holds another number of members. Only a memory
// file that bears kBlockSeals is read and closed; any other descriptor
// under that number (a pipe, a plain file, a memory file without those
// seals) is refused and left open, as it is someone else's. The setting
// is removed either way.
[[nodiscard]] int receive(size_t expected_members, std::vector<std::string>& members,
                          std::string& error) noexcept;

// Ends this program and starts program (a DOS path of a program file,
// resolved through the drive map; ".EXE" is not added) with the members.
// The next program gets argv[0] = the full DOS name, then args, and this
// program's environment with TXCHAINFD, TXCURDIR and TXDRIVES set.
// Returns only on failure, and nothing has run then: 53 when the file is
// missing or the name is not a program file (".EXE" or ".COM") of a mapped
// drive (host paths such as "/bin/sh", "1", "" are refused), 70 when it
// cannot be executed. The terminal is given back before the exec and taken
// again after a failure.
[[nodiscard]] int transfer(std::string_view program, const std::vector<std::string>& members,
                           const std::vector<std::string>& args = {}) noexcept;

// The block's bytes (magic, version, member count, length-prefixed
// members) and back; decode returns 0, or -1 with a reason when the bytes
// are damaged or announce another number of members than expected (that
// is checked before any member is taken, so a block of millions of empty
// members costs nothing).
std::string encode(const std::vector<std::string>& members);
int decode(std::string_view bytes, size_t expected_members, std::vector<std::string>& members,
           std::string& error);

}  // namespace platform::chain
