// bc_file.h: the BC list file, a per-workstation list of returns that the
// tax programs write in the work directory (a 3-character return code and
// a 32-bit value each): opening and closing it (OpenCloseBCFile, trace
// module "TXDBBCIO") and reading it (GetBCHeader, GetBCEntry, GetBCList,
// trace name "txdbbcin").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/system/status.h"

namespace lib::data {

using lib::system::ProcStatus;

inline constexpr int kBCHeaderBytes = 20;

// Action 1 closes fileNo. Any other action opens name (empty: WorkDir +
// "BC" + field 8 + "_" + workstation id + ".TMP", handed back in name) for
// binary reading and writing through OpenCloseDOSFile; action 2 needs the
// file to exist (53 otherwise, nothing opened), any other creates it.
// The result is OpenCloseDOSFile's.
[[nodiscard]] ProcStatus OpenCloseBCFile(int16_t action, int16_t& fileNo,
                                         std::string& name) noexcept;
// The 20 header bytes. 0, 62 for a file shorter than the header, or the
// read's error.
[[nodiscard]] ProcStatus GetBCHeader(int16_t fileNo, std::string& header) noexcept;
// Entry index (from 1): its value and code. -1 when index is above the
// entry count N (nothing else read), 63 for an index below 1, 62 when the
// entry lies beyond the file's end, or the read's error.
[[nodiscard]] ProcStatus GetBCEntry(int16_t fileNo, int16_t index, int32_t& value,
                                    std::string& code) noexcept;
// The whole list: values and codes dimensioned 1 to N (index 0 unused).
// 9 (subscript out of range) when N is 0 or less, 62 when the list runs
// beyond the file's end; the lists are not to be used then.
[[nodiscard]] ProcStatus GetBCList(int16_t fileNo, std::vector<int32_t>& values,
                                   std::vector<std::string>& codes) noexcept;

}  // namespace lib::data
