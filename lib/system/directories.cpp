// directories.cpp: the directory builders. Each joins a drive field and
// directory fields of the system-control record into a DOS path ending in
// "\", and the product title and the common-directory flag. They only
// join texts (they are called many times per screen); the record itself
// is control_record.cpp's. A failed allocation ends the program with the
// fatal control-file screen, as a failed read of the record does: an
// empty or shortened directory name would send a search, a copy or a
// delete to the current directory.

#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"

namespace lib::system {

namespace {

std::string F(int16_t n) {
  return GetSysField(n);
}

bool loaded() noexcept {
  return ChainCommon.SysCtlFileNo != 0;
}

// Product "UT" keeps its two directory parts apart with a "\"; the others
// store the "\" in the second part.
std::string part_separator() {
  return F(18) == "UT" ? "\\" : "";
}

// The first character of a setting, "" when it is unset or empty.
std::string setting_drive(std::string_view name) {
  return platform::dos::getenv_text(name).substr(0, 1);
}

// head + sep + tail + "\", where the separator of "UT" goes in only when
// no "\" already stands on either side of it: a second part stored with
// its own "\" (as the other products store it), an empty part, or a first
// part ending in "\" must not give a doubled "\". Without the separator
// the path is the one GroupDataDir builds from the same fields.
std::string joined(std::string head, const std::string& sep, const std::string& tail) {
  const bool before = !head.empty() && head.back() == '\\';
  const bool after = tail.empty() || tail.front() == '\\';
  if (!before && !after) head += sep;
  return head + tail + "\\";
}

// A directory triple with the work-directory rule: on the system drive
// (F(52), exactly) the long form with the first part, elsewhere only the
// second part.
std::string triple_path(const std::string& drive, int16_t first, const std::string& sep) {
  if (drive == F(52)) return joined(drive + ":\\" + F(first), sep, F(first + 1));
  return joined(drive + ":", sep, F(first + 1));
}

std::string long_path(int16_t first) {
  return F(first + 2) + ":\\" + F(first) + F(first + 1) + "\\";
}

}  // namespace

std::string SystemDir() noexcept {
  try {
    const std::string drive = F(52);
    if (!loaded()) return {};
    return joined(drive + ":\\" + F(50), part_separator(), F(51));
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string WorkDir() noexcept {
  try {
    std::string drive = setting_drive("WK");
    if (drive.empty()) drive = F(61);
    if (!loaded()) return {};
    return triple_path(drive, 59, part_separator());
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

// The drive chosen (argument, else "WK", else F(n+2)) goes back into the
// caller's argument.
std::string DirFromFields(std::string& drive, int16_t n) noexcept {
  try {
    if (drive.empty()) drive = setting_drive("WK");
    if (drive.empty()) drive = F(static_cast<int16_t>(n + 2));
    if (!loaded()) return {};
    return triple_path(drive, n, part_separator());
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string GroupDataDir() noexcept {
  try {
    return triple_path(F(55), 53, "");
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string LaserWorkDir() noexcept {
  try {
    std::string drive = setting_drive("SP");
    if (drive.empty()) drive = F(74);
    return triple_path(drive, 72, "");
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string CommonDir() noexcept {
  try {
    if (CommonInOwnDir() == 0) return SystemDir();
    if (!loaded()) return {};
    return long_path(87);
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string CommonFormsDir() noexcept {
  try {
    return long_path(81);
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string LaserFormsDir() noexcept {
  try {
    return long_path(65);
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string PriorYearDir() noexcept {
  try {
    return long_path(68);
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

// "TMP" (leading blanks removed), else "TEMP"; an empty value, or one
// longer than 17 characters, leaves the work directory. "TEMP" is not
// asked when "TMP" is merely too long.
std::string TempDir() noexcept {
  try {
    auto setting = [](std::string_view name) {
      std::string v = platform::dos::getenv_text(name);
      v.erase(0,
              v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
      return v;
    };
    std::string dir = setting("TMP");
    if (dir.empty()) dir = setting("TEMP");
    if (dir.empty() || dir.size() > 17) return WorkDir();
    if (dir.back() != '\\') dir += '\\';
    return dir;
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

std::string ProductTitle() noexcept {
  try {
    std::string title(40, ' ');
    for (int16_t i = 0; i < 4; ++i) {
      const std::string part = F(static_cast<int16_t>(151 + i));
      title.replace(static_cast<size_t>(i) * 10, part.size(), part);
    }
    if (!loaded()) return {};
    const size_t end = title.find_last_not_of(' ');
    title.erase(end == std::string::npos ? 0 : end + 1);
    return title;
  } catch (...) {
    SysCtlFatal(kOutOfMemory, __LINE__);
  }
}

// The stored character, not the trimmed field: a field of blanks is false.
int16_t CommonInOwnDir() noexcept {
  LoadSysCtl();
  const std::string& record = ChainCommon.SysCtlRecord;
  constexpr size_t kField139 = 138 * 10;
  if (record.size() <= kField139) return 0;
  return record[kField139] != ' ' ? int16_t{-1} : int16_t{0};
}

}  // namespace lib::system
