// dc_writer.cpp: the DC file's writers (module "TXDBDCOT"). The layout
// table is beside the readers in dc_file.cpp; in short, positions from 1:
//   BYTES       CONTENT
//   1-3, 4-6    operator and supervisor password, blank-padded
//   7-126       60 state codes of 2 characters, packed from slot 1
//   127-1326    60 state names of 20 characters, slot i beside code i
//   1327-end    39-byte module entries: 4 code, 35 description
// Each writer reads the whole file, changes its part of the image and
// replaces the file whole (platform::dos::update_contents), keeping the
// bits of owner and group only.
#include "lib/data/dc_writer.h"

#include <algorithm>
#include <functional>

#include "lib/data/dc_file.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace lib::data {

namespace sys = lib::system;
namespace dos = platform::dos;

namespace {

constexpr const char* kPasswordTrace = "TXDBDCOT/PutDCPasswords";
constexpr const char* kStateTrace = "TXDBDCOT/PutDCStateList";
constexpr const char* kModuleTrace = "TXDBDCOT/PutDCModuleList";

constexpr size_t kPasswordsBytes = 2 * kDCPasswordBytes;
constexpr size_t kStatesAt = kPasswordsBytes;  // 0-based
constexpr size_t kCodeBytes = 2;
constexpr size_t kNameBytes = 20;
constexpr size_t kNamesInBlock = kDCStateSlots * kCodeBytes;  // names after the codes
constexpr size_t kStateBlockBytes = kDCStateSlots * (kCodeBytes + kNameBytes);
constexpr size_t kModuleCodeBytes = 4;
constexpr size_t kModuleDescBytes = 35;
static_assert(kStatesAt + kStateBlockBytes == kDCModuleListAt);
static_assert(kModuleCodeBytes + kModuleDescBytes == kDCModuleEntryBytes);

// Files mode bits kept: owner and group, never others.
constexpr unsigned kOwnerGroupOnly = 0770;

std::string fit(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

bool entry_empty(const std::string& code) {
  return sys::TrimRight(code).empty();
}

// Reads the whole file as it stands now, changes it and replaces it
// (platform::dos::update_contents); a file shorter than at_least is first
// padded with blanks, as writes behind its end would have left it
// readable. The result: 0 or the run-time error of the failing step.
int rewrite(int16_t file_no, size_t at_least, const std::function<void(std::string&)>& change) {
  return dos::update_contents(
      file_no,
      [&](std::string& image, bool&) {
        if (image.size() < at_least) image.resize(at_least, ' ');
        change(image);
        return 0;
      },
      kOwnerGroupOnly);
}

}  // namespace

std::string DCPasswordBytes(std::string_view operatorPassword,
                            std::string_view supervisorPassword) {
  std::string bytes = fit(sys::TrimRight(operatorPassword), kPasswordsBytes);
  const std::string supervisor = sys::TrimRight(supervisorPassword);
  bytes.replace(kDCPasswordBytes, std::min(supervisor.size(), size_t{kDCPasswordBytes}),
                supervisor.substr(0, size_t{kDCPasswordBytes}));
  return bytes;
}

void SortDCStates(std::vector<std::string>& codes, std::vector<std::string>& names) {
  if (names.size() < codes.size()) names.resize(codes.size());
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 1; i + 1 < codes.size(); ++i) {
      if (codes[i] > codes[i + 1] && !entry_empty(codes[i + 1])) {
        std::swap(codes[i], codes[i + 1]);
        std::swap(names[i], names[i + 1]);
        exchanged = true;
      }
    }
  }
}

ProcStatus DCStateBlock(const std::vector<std::string>& codes,
                        const std::vector<std::string>& names, std::string& block) {
  block.assign(kStateBlockBytes, ' ');
  size_t k = 0;
  for (size_t i = 1; i < codes.size(); ++i) {
    if (entry_empty(codes[i])) continue;
    if (k == kDCStateSlots) return sys::kIllegalFunctionCall;
    block.replace(k * kCodeBytes, kCodeBytes, fit(codes[i], kCodeBytes));
    const std::string name = i < names.size() ? names[i] : std::string();
    block.replace(kNamesInBlock + k * kNameBytes, kNameBytes, fit(name, kNameBytes));
    ++k;
  }
  return 0;
}

std::string DCModuleBlock(const std::vector<std::string>& codes,
                          const std::vector<std::string>& descriptions) {
  std::string block;
  for (size_t i = 1; i < codes.size(); ++i) {
    if (entry_empty(codes[i])) continue;
    block += fit(codes[i], kModuleCodeBytes);
    block += fit(i < descriptions.size() ? descriptions[i] : std::string(), kModuleDescBytes);
  }
  return block;
}

ProcStatus PutDCPasswords(int16_t fileNo, std::string_view operatorPassword,
                          std::string_view supervisorPassword) noexcept {
  try {
    const std::string bytes = DCPasswordBytes(operatorPassword, supervisorPassword);
    const int rc = rewrite(fileNo, kPasswordsBytes,
                           [&](std::string& image) { image.replace(0, kPasswordsBytes, bytes); });
    return rc == 0 ? 0 : sys::TraceError(rc, __LINE__, kPasswordTrace);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kPasswordTrace);
  }
}

ProcStatus PutDCStateList(int16_t fileNo, std::vector<std::string>& codes,
                          std::vector<std::string>& names) noexcept {
  try {
    SortDCStates(codes, names);
    std::string block;
    int rc = DCStateBlock(codes, names, block);
    if (rc == 0) {
      rc = rewrite(fileNo, kDCModuleListAt,
                   [&](std::string& image) { image.replace(kStatesAt, kStateBlockBytes, block); });
    }
    return rc == 0 ? 0 : sys::TraceError(rc, __LINE__, kStateTrace);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kStateTrace);
  }
}

ProcStatus PutDCModuleList(int16_t& fileNo, const std::vector<std::string>& codes,
                           const std::vector<std::string>& descriptions) noexcept {
  try {
    const std::string block = DCModuleBlock(codes, descriptions);
    if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelDcDump) sys::SystemMessage(block);
    const int rc = rewrite(fileNo, kDCModuleListAt, [&](std::string& image) {
      // Whatever stood behind byte 1326 goes: the file ends with the list.
      image.resize(kDCModuleListAt);
      image += block;
    });
    return rc == 0 ? 0 : sys::TraceError(rc, __LINE__, kModuleTrace);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kModuleTrace);
  }
}

ProcStatus AddDCState(int16_t fileNo, std::string_view code, std::string_view name) noexcept {
  try {
    std::vector<std::string> codes;
    std::vector<std::string> names;
    const ProcStatus rc = GetDCStateList(fileNo, 0, codes, names);
    if (rc != 0 && rc != -1) return rc;
    if (rc == -1) {
      codes.assign(1, std::string());
      names.assign(1, std::string());
    }
    // Walking one behind the last entry grows the arrays by the new code,
    // which then matches and takes the name.
    for (size_t i = 1; i <= codes.size(); ++i) {
      if (i == codes.size()) {
        codes.emplace_back(code);
        names.emplace_back();
      }
      if (codes[i] == code) {
        names[i] = std::string(name);
        break;
      }
    }
    if (codes.size() - 1 > static_cast<size_t>(kDCStateSlots)) return kDCTooManyStates;
    return PutDCStateList(fileNo, codes, names);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kStateTrace);
  }
}

ProcStatus AddDCModule(int16_t fileNo, std::string_view code,
                       std::string_view description) noexcept {
  try {
    std::vector<std::string> codes;
    std::vector<std::string> descriptions;
    const ProcStatus rc = GetDCModuleList(fileNo, codes, descriptions);
    if (rc != 0 && rc != -1) return rc;
    if (rc == -1) {
      codes.assign(1, std::string());
      descriptions.assign(1, std::string());
    }
    for (size_t i = 1; i <= codes.size(); ++i) {
      if (i == codes.size()) {
        codes.emplace_back();
        descriptions.emplace_back();
      }
      if (codes[i] == code || entry_empty(codes[i])) {
        codes[i] = std::string(code);
        descriptions[i] = std::string(description);
        break;
      }
    }
    return PutDCModuleList(fileNo, codes, descriptions);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kModuleTrace);
  }
}

}  // namespace lib::data
