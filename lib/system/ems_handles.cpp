// ems_handles.cpp: the handle names of a workstation ("TXSDF" and "TXBEW"
// series), the three driver calls they need (search by name, free,
// version), the freeing of a series at sign-on, and field 99, the pages
// left to the tax programs. The driver is platform/ems; the format cache
// that fills "TXSDF" pages belongs to the set-up program.
#include "lib/system/ems_handles.h"

#include <cmath>
#include <cstdlib>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "platform/ems/ems.h"

namespace lib::system {
namespace {

constexpr int16_t kSysFieldEmsPages = 99;
constexpr int16_t kDefaultReservePages = 12;
constexpr int16_t kMaxTaxPages = 256;

// The series prefix, the workstation id cut or filled to 2, the number.
std::string handle_name(std::string_view prefix, int16_t n) {
  std::string ws = WorkstationId().substr(0, 2);
  ws.resize(2, ' ');
  std::string name(prefix);
  name += ws;
  name += static_cast<char>(static_cast<uint16_t>(n) & 0xFF);
  return name;
}

// How many of a series were freed: from 0 up to the first missing or
// refused handle, so a gap ends the freeing.
int16_t free_series(std::string (*name_of)(int16_t)) {
  int16_t n = 0;
  while (n < 255) {
    const int16_t handle = EmsFindHandle(name_of(n));
    if (handle == -1 || EmsFreeHandle(handle) == -1) break;
    ++n;
  }
  return n;
}

// A driver status in AH, as AX read as a 16-bit integer.
int16_t status_word(int status) {
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<unsigned>(status) & 0xFF) << 8));
}

// The driver's free pages (function 42h); a driver error leaves none.
int16_t free_pages_or_none() {
  uint16_t free_count = 0;
  uint16_t total = 0;
  if (platform::ems::page_counts(free_count, total) != platform::ems::kOk) return 0;
  return static_cast<int16_t>(free_count > 32767 ? 32767 : free_count);
}

// Kilobytes to pages: the reserve rounded up, the least down; a negative
// or absurd number counts as 0 or is held at a sane bound.
int16_t to_pages(double kilobytes, bool round_up) {
  double pages = kilobytes / 16.0;
  pages = round_up ? std::ceil(pages) : std::floor(pages);
  if (!(pages > 0.0)) return 0;
  return pages > 32767.0 ? 32767 : static_cast<int16_t>(pages);
}

void rtovexp(int16_t& reserve, int16_t& least) {
  reserve = kDefaultReservePages;
  least = 0;
  const char* v = std::getenv("RTOVEXP");
  if (v == nullptr || *v == '\0') return;
  const std::string_view s(v);
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) {
    reserve = to_pages(NumericValue(s), true);
  } else {
    reserve = to_pages(NumericValue(s.substr(0, comma)), true);
    least = to_pages(NumericValue(s.substr(comma + 1)), false);
  }
}

}  // namespace

std::string SDFHandleName(int16_t n) {
  return handle_name("TXSDF", n);
}

std::string BEWHandleName(int16_t n) {
  return handle_name("TXBEW", n);
}

int16_t EmsFindHandle(std::string_view name) noexcept {
  uint16_t handle = 0;
  if (platform::ems::search_handle_name(name, handle) != platform::ems::kOk) return -1;
  return static_cast<int16_t>(handle);
}

int16_t EmsFreeHandle(int16_t handle) noexcept {
  return platform::ems::deallocate(static_cast<uint16_t>(handle)) == platform::ems::kOk ? 0 : -1;
}

int16_t EmsVersion() noexcept {
  uint8_t bcd = 0;
  const int rc = platform::ems::version(bcd);
  if (rc != platform::ems::kOk) return status_word(rc);
  return static_cast<int16_t>(((bcd >> 4) * 10 + (bcd & 0x0F)) * 10);
}

int16_t FreeSDFHandles() noexcept {
  try {
    return free_series(SDFHandleName);
  } catch (...) {
    return 0;
  }
}

int16_t FreeBEWHandles() noexcept {
  try {
    return free_series(BEWHandleName);
  } catch (...) {
    return 0;
  }
}

int16_t CalcEmsPages() noexcept {
  try {
    int16_t pages = NumericValue16(GetSysField(kSysFieldEmsPages));
    if (pages < 0) return 0;
    // Without a driver the count starts from field 99 itself, so each
    // sign-on on such a machine takes the reserve off once more.
    if (platform::ems::present()) pages = EmsVersion() >= 400 ? free_pages_or_none() : 0;
    int16_t reserve = 0;
    int16_t least = 0;
    rtovexp(reserve, least);
    if (int32_t{reserve} + least < pages) {
      pages = static_cast<int16_t>(pages - reserve);
    } else if (least < pages) {
      pages = least;
    }
    if (pages > kMaxTaxPages) pages = kMaxTaxPages;
    PutSysField(kSysFieldEmsPages, NumText(static_cast<long>(pages)), "");
    return pages;
  } catch (...) {
    return 0;
  }
}

}  // namespace lib::system
